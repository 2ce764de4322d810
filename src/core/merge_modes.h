// The one list of blend modes: number, display name, script constant, kernel tag.
// Everything keyed by blend mode (enum, name lookup, script constants, dispatch
// tables, test sweeps) is generated from this list. Mode 31 does not exist;
// mode 30's display name is spelled "Silhoulette" on purpose. Alpha modes have
// no script constant (nullptr).
#pragma once

#include <cstdint>

// Expands a macro M, supplied by the user of the list, once per blend mode with its number,
// display name, script constant and tag. The enum below takes the number and tag, while the table
// behind MergeModeFromName and MergeModeName takes the number and name. A user defines M, expands
// the list and undefines M again. Numbers are written out in each row, so the order of rows does
// not set them. Every row but the last needs its closing backslash, and a line comment placed
// inside would swallow the rows after it.
#define CRV_MERGE_MODES(M)                                             \
  M(0, "Normal", "MERGE_NORMAL", NORMAL)                               \
  M(1, "Multiply", "MERGE_MULTIPLY", MULTIPLY)                         \
  M(2, "Screen", "MERGE_SCREEN", SCREEN)                               \
  M(3, "Darken", "MERGE_DARKEN", DARKEN)                               \
  M(4, "Lighten", "MERGE_LIGHTEN", LIGHTEN)                            \
  M(5, "Difference", "MERGE_DIFFERENCE", DIFFERENCE)                   \
  M(6, "Negation", "MERGE_NEGATION", NEGATION)                         \
  M(7, "Exclusion", "MERGE_EXCLUSION", EXCLUSION)                      \
  M(8, "AND", "MERGE_AND", AND)                                        \
  M(9, "OR", "MERGE_OR", OR)                                           \
  M(10, "XOR", "MERGE_XOR", XOR)                                       \
  M(11, "Overlay", "MERGE_OVERLAY", OVERLAY)                           \
  M(12, "Hard Light", "MERGE_HARD_LIGHT", HARD_LIGHT)                  \
  M(13, "Soft Light", "MERGE_SOFT_LIGHT", SOFT_LIGHT)                  \
  M(14, "Dodge", "MERGE_DODGE", DODGE)                                 \
  M(15, "Burn", "MERGE_BURN", BURN)                                    \
  M(16, "Reflect", "MERGE_REFLECT", REFLECT)                           \
  M(17, "Glow", "MERGE_GLOW", GLOW)                                    \
  M(18, "Add", "MERGE_ADD", ADD)                                       \
  M(19, "Subtract", "MERGE_SUBTRACT", SUBTRACT)                        \
  M(20, "Color", "MERGE_COLOR", COLOR)                                 \
  M(21, "Hard Color", "MERGE_HARD_COLOR", HARD_COLOR)                  \
  M(22, "Colorize", "MERGE_COLORIZE", COLORIZE)                        \
  M(23, "HSL Hue", "MERGE_HSL_HUE", HSL_HUE)                           \
  M(24, "HSL Sat", "MERGE_HSL_SAT", HSL_SAT)                           \
  M(25, "HSL Lum", "MERGE_HSL_LUM", HSL_LUM)                           \
  M(26, "HSL Color", "MERGE_HSL_COLOR", HSL_COLOR)                     \
  M(27, "Texturize", "MERGE_TEXTURIZE", TEXTURIZE)                     \
  M(28, "Texturize2", "MERGE_TEXTURIZE2", TEXTURIZE2)                  \
  M(29, "Texturize3", "MERGE_TEXTURIZE3", TEXTURIZE3)                  \
  M(30, "Silhoulette", "MERGE_SILHOUETTE", SILHOUETTE)                 \
  M(32, "Alpha Normal", nullptr, ALPHA_NORMAL)                         \
  M(33, "Alpha Filter", nullptr, ALPHA_FILTER)                         \
  M(34, "Alpha Black Outline", nullptr, ALPHA_BLACK_OUTLINE)           \
  M(35, "Alpha Outline Tint 1", nullptr, ALPHA_OUTLINE_TINT_1)         \
  M(36, "Alpha Outline Tint 2", nullptr, ALPHA_OUTLINE_TINT_2)         \
  M(37, "Alpha Invert", nullptr, ALPHA_INVERT)                         \
  M(38, "Alpha Shader", nullptr, ALPHA_SHADER)                         \
  M(39, "Alpha Shader Color", nullptr, ALPHA_SHADER_COLOR)             \
  M(40, "Alpha Lum Highlight", nullptr, ALPHA_LUM_HIGHLIGHT)           \
  M(41, "Alpha Shader Texture2", nullptr, ALPHA_SHADER_TEXTURE2)       \
  M(42, "Alpha Highlight Texture2", nullptr, ALPHA_HIGHLIGHT_TEXTURE2) \
  M(43, "Alpha Smooth", nullptr, ALPHA_SMOOTH)                         \
  M(44, "Alpha Smooth2", nullptr, ALPHA_SMOOTH2)                       \
  M(45, "Alpha Smooth Lum", nullptr, ALPHA_SMOOTH_LUM)                 \
  M(46, "Alpha Smooth Lum2", nullptr, ALPHA_SMOOTH_LUM2)               \
  M(47, "Alpha Smooth Lum3", nullptr, ALPHA_SMOOTH_LUM3)               \
  M(48, "Alpha Smooth Lum4", nullptr, ALPHA_SMOOTH_LUM4)               \
  M(49, "Alpha Smooth Lum5", nullptr, ALPHA_SMOOTH_LUM5)               \
  M(50, "Alpha Overlay Outline", nullptr, ALPHA_OVERLAY_OUTLINE)       \
  M(51, "Alpha Highlight", nullptr, ALPHA_HIGHLIGHT)                   \
  M(52, "Layer Mask", nullptr, LAYER_MASK)                             \
  M(53, "Luminance Alpha", nullptr, LUMINANCE_ALPHA)                   \
  M(54, "Luminance Alpha Invert", nullptr, LUMINANCE_ALPHA_INVERT)

namespace crv::core {

// The enum is unscoped, so its names land directly in crv::core and convert to int32_t without a
// cast; MergeModeFromName relies on that when it returns MERGE_NORMAL. No enumerator has the value
// 31.
enum MergeMode : int32_t {
// Pastes the tag onto MERGE_, so row 12 becomes MERGE_HARD_LIGHT = 12. The tag must therefore be a
// bare identifier and unique, or the enum does not compile. A repeated number would compile, but
// MergeModeName would then find only the first of the two rows.
#define CRV_MERGE_ENUM(n, name, constant, tag) MERGE_##tag = n,
  CRV_MERGE_MODES(CRV_MERGE_ENUM)
#undef CRV_MERGE_ENUM
};

// The number of rows: 31 for modes 0 to 30 plus 23 for modes 32 to 54. It must change together
// with the list.
constexpr int32_t kMergeModeCount = 54;
// The highest mode number, equal to the count only because numbering starts at 0 and skips one
// value. An array indexed directly by mode number needs kMaxMergeMode + 1 entries, 55 here, not
// kMergeModeCount.
constexpr int32_t kMaxMergeMode = 54;
// Splits the list in two: rows below this number carry a script constant, rows from it upward have
// nullptr there. A new row has to go on the matching side for that to stay true.
constexpr int32_t kFirstAlphaMode = 32;

// Exact, case-sensitive lookup of a display name; unknown or null gives Normal.
int32_t MergeModeFromName(const char* name);
// The display name of a mode number, or nullptr for 31 and numbers out of range.
const char* MergeModeName(int32_t mode);

}  // namespace crv::core
