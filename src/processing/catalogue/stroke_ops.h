// The catalogue's seeded media on RGB24 images: stipple dots, a crackle of
// cell borders and scribbled strokes. Randomness comes from FilterRandom with
// the call's seed (one stream per row, or one stream for the strokes), so a
// seed repeats bit for bit whatever the thread count. False for invalid sizes
// or pointers (the output is then left alone); src and dst must not overlap.
#pragma once

#include <cstdint>

namespace crv::processing::catalogue {

// Dots on white paper: a pixel starts a dot with chance density / 100 (held
// to 0..100) times its darkness (255 - grey) / 255; a dot is a disc of radius
// `size` (held to 0..3; 0 is one pixel) in black, or with option 1 in the
// colour of the pixel that started it (the first dot in row order wins).
bool StippleDots(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst, int32_t density,
                 int32_t option, int32_t size, int32_t seed);

// Crackle: one random point in each square cell of side `cell` (held to
// 4..1000); a pixel whose nearest two points are closer in distance than
// 1 + option pixels (option held to 0..3) lies on a crack and is darkened to
// 35 % (with light set, lifted 65 % of the way to white); the rest is copied.
bool CrackleCells(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst, int32_t option,
                  int32_t cell, bool light, int32_t seed);

// Scribble on white paper: width * height * density / 800 strokes (density
// held to 0..100) of kStrokeLength pixels, each at a random place kept with
// chance darkness / 256 there; the direction is one of kDirections over half
// a turn, at random for option 0, else 1 horizontal, 2 vertical, 3 diagonal
// (other options: random). Ink is black, or with colourInk the colour under
// the stroke's centre.
constexpr int32_t kStrokeLength = 9;
constexpr int32_t kDirections = 64;
bool ScribbleStrokes(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                     int32_t option, bool colourInk, int32_t density, int32_t seed);

}  // namespace crv::processing::catalogue
