// The value slots of the drawn and relief effects, for the registry.
// Counts are capped at kMaxShapes; sizes in tenths of a pixel unless noted.
#pragma once

#include <climits>

#include "platform/effects/drawn.h"
#include "platform/effects/effects.h"
#include "platform/effects/kernels.h"

namespace crv::platform::effects::drawn_slots {

// Declares, for each drawn or relief effect, which numbered value slots it accepts, with their
// defaults and clamping ranges. Small constexpr helpers build the entries that recur, and the
// tables combine them with literal {index, default, min, max} entries. An entry is identified by
// its index field, not its array position: kLines[1] describes slot 4. Gaps in the numbering are
// slots the effect does not have, so setting one through EffectChain returns false.
constexpr ValueSlot kSeed = {3, 0, INT32_MIN, INT32_MAX};
constexpr int32_t kCount = 100;
constexpr ValueSlot Count(int32_t index) { return {index, kCount, 0, kMaxShapes}; }
constexpr ValueSlot Ink(int32_t index) { return {index, 255, 0, 255}; }
// The range is left open because a style outside the list replaces; clamping to 0..17 would turn
// -1 into kStyleNormal instead.
constexpr ValueSlot Style(int32_t index) { return {index, kStyleNormal, INT32_MIN, INT32_MAX}; }
constexpr ValueSlot Flag(int32_t index) { return {index, 0, 0, 1}; }
constexpr ValueSlot Soft(int32_t index) { return {index, 5, 0, 25}; }
constexpr ValueSlot Percent(int32_t index, int32_t def) { return {index, def, 0, 100}; }

constexpr ValueSlot kLines[] = {
    kSeed,   Count(4),  {5, 200, 0, 1000}, {6, 0, 0, 360}, Soft(7),        Ink(8),          Ink(9),
    Ink(10), Style(14), Flag(15),          Flag(16),       Percent(17, 0), {18, 10, 0, 100}};
constexpr ValueSlot kCircles[] = {kSeed,    Count(4), {5, 100, 0, 1000}, Soft(7),
                                  Ink(8),   Ink(9),   Ink(10),           Style(14),
                                  Flag(15), Flag(16), Percent(17, 0),    {18, 10, 0, 100}};
constexpr ValueSlot kRectangles[] = {
    kSeed,    Count(4),       {5, 200, 0, 1000}, {6, 200, 0, 1000}, Soft(7),
    Ink(8),   Ink(9),         Ink(10),           Style(14),         Flag(15),
    Flag(16), Percent(17, 0), {18, 10, 0, 100}};
// Numbering skips 6 here, so softness, ink and style each sit one slot higher than in kLines.
constexpr ValueSlot kSplines[] = {kSeed,     Count(4), {5, 3, 0, 64},  {7, 400, 0, 1000},
                                  Soft(8),   Ink(9),   Ink(10),        Ink(11),
                                  Style(15), Flag(16), Percent(17, 0), {18, 10, 0, 100}};
constexpr ValueSlot kBlobs[] = {kSeed,  Count(4), {5, 200, 0, 1000}, Ink(7),
                                Ink(8), Ink(9),   Style(13),         Flag(14)};
constexpr ValueSlot kWorms[] = {
    kSeed,  Count(4), {5, 300, 0, 1000}, {6, 150, 0, 1000}, Soft(7),        Ink(8),
    Ink(9), Ink(10),  Style(14),         Flag(15),          Percent(16, 50)};
constexpr ValueSlot kPoints[] = {kSeed,  Count(4),  {5, 3, 0, 25}, Ink(6),        Ink(7),
                                 Ink(8), Style(12), Flag(13),      Percent(14, 0)};
constexpr ValueSlot kTrees[] = {kSeed,     Count(4), {5, 200, 0, 1000}, {6, 4, 0, 10},
                                Soft(8),   Ink(9),   Ink(10),           Ink(11),
                                Style(15), Flag(16), Percent(17, 0),    {19, 30, 0, 100}};
// Slot 4 is spelled out rather than built with Count: it defaults to 20 and is clamped to 1000,
// not to kMaxShapes.
constexpr ValueSlot kFibers[] = {
    kSeed,  {4, 20, 0, 1000}, {5, 200, 0, 1000}, {6, 5, 0, 25},   Soft(7),  Ink(8),
    Ink(9), Ink(10),          Percent(11, 10),   Percent(12, 20), Style(16)};
// There is no seed here: slot 3 is an ordinary value clamped to 0..1000, so a seed of 5000 written
// to it is stored as 1000.
constexpr ValueSlot kSinePlasma[] = {
    {3, 10, 0, 1000}, {4, 10, 0, 1000}, {5, 0, 0, 250}, {6, 0, 0, 250},
    Ink(7),           Ink(8),           Ink(9),         {13, kStyleReplace, INT32_MIN, INT32_MAX}};
constexpr ValueSlot kFractalPlasma[] = {
    kSeed, Ink(4), Ink(5), Ink(6), {10, kStyleReplace, INT32_MIN, INT32_MAX}, Flag(11)};
// Slots 3 and 4 have a minimum of 1, so a requested 0 is stored as 1.
constexpr ValueSlot kPattern[] = {{3, 16, 1, 1000},
                                  {4, 16, 1, 1000},
                                  Soft(5),
                                  {6, 0, INT32_MIN, INT32_MAX},
                                  {10, kStyleReplace, INT32_MIN, INT32_MAX},
                                  Percent(11, 0),
                                  Percent(12, 50),
                                  Flag(13)};
constexpr ValueSlot kEdge[] = {{3, 64, 0, 255}, Percent(4, 0), Percent(5, 0)};
constexpr ValueSlot kEmboss[] = {{3, 32, 1, 256}, {4, 135, 0, 360}, {5, 45, 0, 180}, Percent(7, 0)};
// Slot 5 is signed: -40 is stored as -25, and the default 0 sits mid-range.
constexpr ValueSlot kBump[] = {{3, 32, 1, 256}, {4, 19, 1, 51}, {5, 0, -25, 25}};

}  // namespace crv::platform::effects::drawn_slots
