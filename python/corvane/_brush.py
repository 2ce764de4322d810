"""Brushes and strokes: a host's stroke loop over the engine's dabs."""
from __future__ import annotations

import math

import numpy as np

from . import _checks as check
from . import _lib
from ._errors import Error

lib = _lib.lib

# Grit thresholds used when only a cell size is given: a dry-brush break-up.
DEFAULT_GRIT_THRESHOLDS = (150, 170)


def _lround(v: float) -> int:
    # C's lround: halves go away from zero (exact: v - trunc(v) has no rounding error).
    if v >= 0:
        r = int(v)
        return r + 1 if v - r >= 0.5 else r
    r = int(-v)
    return -r - 1 if -v - r >= 0.5 else -r


# The dab export without declared argument types: the stroke loop passes
# checked Python ints, and ctypes' own int conversion is twice as fast.
_draw_dab = _lib.ctypes.CDLL(_lib.path).CRV_DrawDabGrit
_draw_dab.restype = None


class Brush:
    """A brush bound to a page.

    size       tip edge in pixels (1 .. the page's max_brush)
    colour     (r, g, b) 0..255 or '#rrggbb'
    opacity    stroke opacity in percent
    grit       0 for none, a grit cell size, or (cell size, cell threshold, dot threshold)
    tip        None for the round tip, or the path of a tip image or effect script
    softness   0 (hard) .. 100 (wide soft rim) of the round tip
    density    1..256: grit values at or above it are not painted (256 paints them all)
    colour_vary  span of the random grey offset of each dab (0 = off)
    spacing    distance between dabs as a fraction of the size (at least one pixel)
    mode       blend mode of the stroke onto its layer
    eraser     the stroke removes paint from its layer instead
    """

    def __init__(self, page, *, size: int = 24, colour=(0, 0, 0), opacity: int = 100,
                 grit=0, tip: str | None = None, softness: int = 0, density: int = 100,
                 colour_vary: int = 0, spacing: float = 0.15, mode: str = "Normal",
                 eraser: bool = False) -> None:
        from ._page import check_mode
        page._open_check()
        self._page = page
        self.size = check.integer(size, "size", 1, page.max_brush)
        self.colour = check.colour(colour)
        self.opacity = check.integer(opacity, "opacity", 0, 100)
        if isinstance(grit, tuple):
            if len(grit) != 3:
                raise Error("grit must be a cell size or (cell size, cell threshold, "
                            "dot threshold)")
            cell = check.integer(grit[0], "grit cell size", 0, 255)
            self.grit = (cell, check.integer(grit[1], "grit cell threshold", 0, 255),
                         check.integer(grit[2], "grit dot threshold", 0, 255))
        else:
            cell = check.integer(grit, "grit", 0, 255)
            self.grit = (cell, *DEFAULT_GRIT_THRESHOLDS) if cell else (0, 0, 0)
        self.tip = None if tip is None else check.existing_file(tip, "tip")
        self.softness = check.integer(softness, "softness", 0, 100)
        self.density = check.integer(density, "density", 1, 256)
        self.colour_vary = check.integer(colour_vary, "colour_vary", 0, 255)
        self.spacing = check.number(spacing, "spacing", 0.0, 100.0)
        check_mode(mode)
        self.mode = mode
        self.eraser = check.flag(eraser, "eraser")
        self._settings = dict(size=size, colour=colour, opacity=opacity, grit=grit, tip=tip,
                              softness=softness, density=density, colour_vary=colour_vary,
                              spacing=spacing, mode=mode, eraser=eraser)

    def __setattr__(self, name: str, value) -> None:
        # Settings are checked once, when the brush is made.
        if not name.startswith("_") and "_settings" in self.__dict__:
            raise Error(f"a brush's settings are fixed: use brush.replace({name}=...)")
        super().__setattr__(name, value)

    def replace(self, **changes) -> "Brush":
        """A new brush on the same page with some settings changed."""
        return Brush(self._page, **{**self._settings, **changes})

    def __repr__(self) -> str:
        return f"<corvane.Brush size={self.size} colour={self.colour} opacity={self.opacity}>"

    def _tool(self):
        return (self.size, self.grit, self.tip, self.softness, self.density, self.colour_vary)

    def _apply(self) -> None:
        """Hands the tool to the engine when the engine holds other settings.

        The whole tool (which draws fresh grit patterns) is set only when a
        tool setting changed, as a host does; colour and opacity are cheap.
        """
        p = self._page
        tool = self._tool()
        if p._tool != tool:
            cell, cell_threshold, dot_threshold = self.grit
            tip = self.tip.encode("utf-8") if self.tip else b""
            lib.CRV_SetSize(self.size)
            lib.CRV_SetTool(1.0, cell, cell_threshold, dot_threshold, self.softness,
                            self.colour_vary, 1000, 0, 0, 0, 0, 0, 0, b"", tip, 0)
            lib.CRV_SetDensity(self.density)
            lib.CRV_SetAlpha(100)
            lib.CRV_SetRotateBrushMode(0, 0)
            p._tool, p._dab_size, p._colour = tool, self.size, None
        if p._colour != self.colour:
            lib.CRV_SetColor(*self.colour)
            p._colour = self.colour

    def stroke(self, points, layer=None) -> int:
        """Paints one stroke through the points and records it as one undo step.

        ``points`` is a sequence or array of (x, y) or (x, y, pressure) rows in
        page pixels; pressure 0..1 scales the dab size (1 when left out). Dabs
        fall every ``spacing * size`` pixels along the path, carried across
        points. The stroke lands on ``layer`` (a Layer or slot index), else on
        the current layer. Returns the number of dabs.
        """
        p = self._page
        p._open_check()
        pts = _points(points)
        index = p._layer_index(layer)
        p._begin_edit(index)
        self._apply()
        if self.eraser:
            lib.CRV_DeletePaintLayer()
        else:
            lib.CRV_CreatePaintLayer(self.opacity, 100, self.mode.encode("utf-8"))
        try:
            dabs = self._lay_dabs(pts)
        finally:
            if not self.eraser:
                lib.CRV_MergePaintLayer(index)
            lib.CRV_SaveUndoBuffer(1, 0)
        return dabs

    def _lay_dabs(self, pts: np.ndarray) -> int:
        p = self._page
        size = self.size
        spacing = max(1.0, size * self.spacing)
        if p._dab_size != size:
            lib.CRV_SetScaleSize(size)
            p._dab_size = size
        if not self.eraser and (pts.shape[1] == 2 or bool((pts[:, 2] == 1.0).all())):
            return self._lay_plain_dabs(pts[:, :2].tolist(), spacing)
        dab = self._dab_function()
        rows = pts.tolist() if pts.shape[1] == 3 else [r + [1.0] for r in pts.tolist()]
        x0, y0, p0 = rows[0]
        dabs = dab(x0, y0, p0)
        carry = 0.0
        # Dabs at a fixed spacing along the path, carried across segments.
        for x, y, pr in rows[1:]:
            dx, dy = x - x0, y - y0
            length = math.sqrt(dx * dx + dy * dy)
            t = spacing - carry
            while t <= length:
                dabs += dab(x0 + dx * t / length, y0 + dy * t / length, p0 + (pr - p0) * t / length)
                t += spacing
            carry = length - (t - spacing)
            x0, y0, p0 = x, y, pr
        return dabs

    def _lay_plain_dabs(self, rows: list, spacing: float) -> int:
        """The common stroke (full pressure, no eraser): one engine call per dab, nothing more."""
        draw, lround, sqrt = _draw_dab, _lround, math.sqrt
        r, g, b = (c << 8 for c in self.colour)
        x0, y0 = rows[0]
        draw(lround(x0), lround(y0), r, g, b)
        dabs = 1
        carry = 0.0
        for x, y in rows[1:]:
            dx, dy = x - x0, y - y0
            length = sqrt(dx * dx + dy * dy)
            t = spacing - carry
            while t <= length:
                draw(lround(x0 + dx * t / length), lround(y0 + dy * t / length), r, g, b)
                dabs += 1
                t += spacing
            carry = length - (t - spacing)
            x0, y0 = x, y
        return dabs

    def _dab_function(self):
        """One dab at a point with pressure: returns 1 when a dab was laid."""
        r, g, b = (c << 8 for c in self.colour)
        p, size, eraser = self._page, self.size, self.eraser

        def dab(x: float, y: float, pressure: float) -> int:
            if pressure <= 0:
                return 0
            want = max(1, _lround(size * pressure))
            if want != p._dab_size:
                lib.CRV_SetScaleSize(want)
                p._dab_size = want
            if eraser:
                lib.CRV_SetEraseModeOn()
            _draw_dab(_lround(x), _lround(y), r, g, b)
            return 1
        return dab


def _points(points) -> np.ndarray:
    rows = points
    if not isinstance(points, np.ndarray):
        # Rows of two and three numbers may mix: a missing pressure is 1.
        try:
            rows = [tuple(r) for r in points]
        except TypeError:
            raise Error("points must be rows of (x, y) or (x, y, pressure)") from None
        if any(len(r) not in (2, 3) for r in rows):
            raise Error("points must be rows of (x, y) or (x, y, pressure)")
        if len({len(r) for r in rows}) > 1:
            rows = [r if len(r) == 3 else (*r, 1.0) for r in rows]
    try:
        pts = np.asarray(rows, dtype=np.float64)
    except (TypeError, ValueError):
        raise Error("points must be rows of numbers: (x, y) or (x, y, pressure)") from None
    if pts.ndim != 2 or pts.shape[1] not in (2, 3) or len(pts) == 0:
        raise Error(f"points must have shape (n, 2) or (n, 3) with n >= 1, not {pts.shape}")
    if not np.isfinite(pts).all():
        raise Error("points must be finite numbers")
    if (np.abs(pts[:, :2]) > 1e6).any():
        raise Error("point coordinates must lie within 1e6 pixels of the page")
    if pts.shape[1] == 3 and ((pts[:, 2] < 0) | (pts[:, 2] > 1)).any():
        raise Error("pressure must be in 0..1")
    return pts
