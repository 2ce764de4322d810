// Filters that move whole rows, columns or tiles: mirrors, tiling, the
// reflection and the border rings.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/engine_state.h"
#include "core/layers.h"
#include "processing/native_filters/filter_access.h"

namespace crv::processing::native {
namespace {

// The mirrored source row or column is held inside the image: at a slider's
// end (or extents off centre) the mirror line reflects one past the edge, and
// that edge would otherwise come out transparent black.
void CopyRow(Access& im, int32_t to, int32_t from) {
  from = std::clamp(from, 0, im.H() - 1);
  for (int32_t x = 0; x < im.W(); ++x) im.Write(x, to, im.Read(x, from));
}
void CopyColumn(Access& im, int32_t to, int32_t from) {
  from = std::clamp(from, 0, im.W() - 1);
  for (int32_t y = 0; y < im.H(); ++y) im.Write(to, y, im.Read(from, y));
}

// Rows below `line` mirror the rows above it: row y copies row 2 line - y.
// (Every loop stays inside the image whatever the slider gave.)
void MirrorBottom(Access& im, int32_t line) {
  for (int32_t y = im.H() - 1; y >= std::max(line + 1, 0); --y) CopyRow(im, y, 2 * line - y);
}
// Rows 0..n-1 copy rows 2n - y.
void MirrorTop(Access& im, int32_t n) {
  for (int32_t y = 0; y < std::min(n, im.H()); ++y) CopyRow(im, y, 2 * n - y);
}
void MirrorRight(Access& im, int32_t line) {
  for (int32_t x = im.W() - 1; x >= std::max(line + 1, 0); --x) CopyColumn(im, x, 2 * line - x);
}
void MirrorLeft(Access& im, int32_t n) {
  for (int32_t x = 0; x < std::min(n, im.W()); ++x) CopyColumn(im, x, 2 * n - x);
}

bool CurrentExtentsEX(core::Extents& e) {
  return core::FindDataExtentsLayerEX(Engine().core.currentLayerIndex, e);
}

}  // namespace

// Bottom, top, right, left mirrors, each when its slider is above 0; the
// first three commit after running.
void Mirror() {
  const FilterParams& p = Params();
  Access im;
  const int32_t w = im.W(), h = im.H();
  if (p.k1 > 0) {
    MirrorBottom(im, h - int32_t(p.k1 * (h / 2)));
    Commit();
  }
  if (p.k2 > 0) {
    MirrorTop(im, int32_t(p.k2 * (h / 2)));
    Commit();
  }
  if (p.k3 > 0) {
    MirrorRight(im, w - int32_t(p.k3 * (w / 2)));
    Commit();
  }
  if (p.k4 > 0) MirrorLeft(im, int32_t(p.k4 * (w / 2)));
}

// The same four mirrors about the current layer's data extents.
void GalleryWrapMirrorAuto() {
  core::Extents e;
  if (!CurrentExtentsEX(e)) return;
  Access im;
  MirrorBottom(im, e.bottom);
  Commit();
  MirrorTop(im, e.top);
  Commit();
  MirrorRight(im, e.right);
  Commit();
  MirrorLeft(im, e.left);
}

// Repeats the extents' tile over the page, phased so the tile stays in place:
// (x, y) reads (left + (x + tw - left % tw) % tw, top + (y + th - top % th) % th).
void AutoTile() {
  core::Extents e;
  if (!CurrentExtentsEX(e)) return;
  const int32_t tw = e.right - e.left + 1, th = e.bottom - e.top + 1;
  if (tw < 1 || th < 1) return;
  Access im;
  const int32_t phase = tw - e.left % tw;
  for (int32_t y = 0; y < im.H(); ++y)
    for (int32_t x = 0; x < im.W(); ++x)
      im.Write(x, y, im.Read(e.left + (x + phase) % tw, e.top + (y + th - e.top % th) % th));
  Commit();
}

// (x, y) reads (left + |(left - x) % tw|, top + |(top - y) % th|).
void AutoMirror() {
  core::Extents e;
  if (!CurrentExtentsEX(e)) return;
  const int32_t tw = e.right - e.left + 1, th = e.bottom - e.top + 1;
  if (tw < 1 || th < 1) return;
  Access im;
  for (int32_t y = 0; y < im.H(); ++y)
    for (int32_t x = 0; x < im.W(); ++x)
      im.Write(x, y,
               im.Read(e.left + std::abs((e.left - x) % tw), e.top + std::abs((e.top - y) % th)));
  Commit();
}

// Mirrors each column's bottom below its edge row e with fading alpha:
// opacity starts at k2 and drops by k2 k3 / (height / 16) per row (no fade
// on pages under 16 rows, where that divisor is 0); the source row starts at
// e - 1 and climbs k4 4 rows per row.
void Reflection() {
  const FilterParams& p = Params();
  Access im;
  const int32_t w = im.W(), h = im.H();
  const int32_t line = std::max(0, int32_t((1 - p.k1) * (h - 1)));
  const double fade = h / 16 > 0 ? p.k2 * p.k3 / (h / 16) : 0.0;
  const double climb = p.k4 * 4;
  int32_t common = 0;
  if (p.f1 == 1)
    for (int32_t x = 0; x < w; ++x)
      for (int32_t y = h - 1; y > common; --y)
        if (im.Read(x, y).a > 253) {
          common = y;
          break;
        }
  for (int32_t x = 0; x < w; ++x) {
    int32_t e = common;
    if (p.f1 != 1) {
      e = line - 1;
      if (p.f2 != 1 && line < h - 1)
        for (int32_t y = h - 1; y > line; --y)
          if (im.Read(x, y).a != 0) {
            e = y;
            break;
          }
    }
    e = std::max(e, 0);
    if (e >= h - 1) continue;
    double opacity = p.k2, source = e - 1;
    for (int32_t y = e; y < h; ++y, opacity -= fade, source -= climb) {
      Px c = im.Read(x, int32_t(source));
      c.a = int32_t(c.a * opacity);
      im.Write(x, y, c);
    }
  }
}

// n = trunc((min(w, h) / 2) k2) rings; ring i takes the colour found at the
// point k1 of the way round the page edge (clockwise from the top left).
void Borderize() {
  const FilterParams& p = Params();
  Access im;
  const int32_t w = im.W(), h = im.H();
  // Rings past the middle would draw nothing.
  const int32_t rings =
      int32_t(std::clamp((std::min(w, h) / 2) * p.k2, 0.0, std::max(w, h) / 2 + 1.0));
  const double k = p.k1;
  for (int32_t i = 0; i < rings; ++i) {
    int32_t sx, sy;
    if (k < 0.25) {
      sx = int32_t(4 * k * w), sy = i;
    } else if (k < 0.5) {
      sx = w - i - 1, sy = int32_t((k - 0.25) * 4 * h);
    } else if (k < 0.75) {
      sx = int32_t(w - w * (k - 0.5) * 4), sy = h - i - 1;
    } else {
      sx = i, sy = int32_t(h - h * (k - 0.75) * 4);
    }
    // At k1 = 0.5 and 0.75 the walk lands one past the edge: sample the edge.
    const Px c = im.Read(std::clamp(sx, 0, w - 1), std::clamp(sy, 0, h - 1));
    for (int32_t x = i; x <= w - i - 1; ++x) {
      im.WriteRGB(x, i, c.r, c.g, c.b);
      im.WriteRGB(x, h - i - 1, c.r, c.g, c.b);
    }
    for (int32_t y = i; y <= h - i - 1; ++y) {
      im.WriteRGB(i, y, c.r, c.g, c.b);
      im.WriteRGB(w - i - 1, y, c.r, c.g, c.b);
    }
  }
}

}  // namespace crv::processing::native
