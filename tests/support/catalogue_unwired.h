// The catalogue names whose recipes belong to filter families not built yet.
// A family that wires its names removes them here.
#pragma once

namespace crv::test {

// clang-format off
inline constexpr const char* kUnwiredCatalogueNames[] = {
    "Color Pencil 2",
    "Bevel",
    "Emboss",
    "Edge",
    "Bump",
    "Emboss2",
    "Emboss3",
    "Lines",
    "Points",
    "Circles",
    "Rectangles",
    "Splines",
    "Worms",
    "Fibers",
    "Trees",
    "Blobs",
    "Sine Plasma",
    "Fractal Plasma",
    "Pattern",
    "Clip Fill",
    "Backgrounds Material",
    "Backgrounds Nature",
    "Backgrounds Surface",
    "Backgrounds Other",
    "Backgrounds Utility",
    "Texturize Emboss Material",
    "Texturize Emboss Nature",
    "Texturize Emboss Surface",
    "Texturize Emboss Other",
    "Texturize Emboss Utility",
    "Texturize Bump Material",
    "Texturize Bump Nature",
    "Texturize Bump Surface",
    "Texturize Bump Other",
    "Texturize Bump Utility",
};
// clang-format on

}  // namespace crv::test
