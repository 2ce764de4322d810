// Every filter name the native dispatcher knows, for tests that run them all.
#pragma once

namespace crv::test {

// Holds 28 display names as plain string literals, in no sorted order. The array has no null
// terminator, so walk it with a range-for or std::size, not by looking for a null entry at the
// end. Being inline constexpr, it is one shared object however many test sources include the
// header, and it needs no initialisation at run time. The strings are keys, so spelling, spaces
// and capitals count: "Noise Reduction" and "Noise Reduction RGB" are separate entries. A filter
// left out of this list is passed over silently by any test that loops over it.
inline constexpr const char* kNativeFilterNames[] = {"Anti Alias",
                                                     "Adaptive Blur",
                                                     "Line Art Cleaner",
                                                     "Basic Threshold",
                                                     "Alpha Edge Color",
                                                     "Adjust Lab",
                                                     "Detail Blur",
                                                     "Value Blur",
                                                     "Noise Reduction",
                                                     "Noise Reduction RGB",
                                                     "Hyper Contrast",
                                                     "Bas Relief",
                                                     "Grayscale",
                                                     "Invert",
                                                     "Vignette",
                                                     "Channel",
                                                     "Reflection",
                                                     "Mirror",
                                                     "Gallery Wrap Mirror Auto",
                                                     "Auto Tile",
                                                     "Auto Mirror",
                                                     "Fader",
                                                     "Adjust RGBA",
                                                     "Borderize",
                                                     "Clamp",
                                                     "Mask Detail",
                                                     "Mask High Low",
                                                     "Box Blur"};

}  // namespace crv::test
