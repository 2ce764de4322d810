"""The page, its layers, the selection mask, the composite and the view."""
from __future__ import annotations

import os
from typing import TYPE_CHECKING, Iterator

import numpy as np

from . import _checks as check
from . import _lib
from ._errors import Error

if TYPE_CHECKING:
    from ._brush import Brush

lib = _lib.lib

MAX_SIDE = 10000      # the engine's page bound
SLOT_COUNT = 272      # slots 0 (the tracing image) .. 271
MAX_BRUSH = 1000

_imaging_started = False


def blend_modes() -> list[str]:
    """The blend-mode names layers accept, in the engine's numbering order."""
    names = []
    for mode in range(64):
        n = lib.CRV_GetMergeModeName(mode)
        if n:
            names.append(n.decode("utf-8"))
    return names


_MODES = None


def _mode_names() -> frozenset[str]:
    global _MODES
    if _MODES is None:
        _MODES = frozenset(blend_modes())
    return _MODES


def check_mode(mode: str) -> bytes:
    if not isinstance(mode, str) or mode not in _mode_names():
        raise Error(f"unknown blend mode {mode!r} (see corvane.blend_modes(); names are "
                    "case-sensitive)")
    return mode.encode("utf-8")


class Layer:
    """One slot of the page's layer table (a view: it holds no pixels itself)."""

    def __init__(self, page: "Page", index: int) -> None:
        self._page = page
        self.index = index
        self._visible = True
        self._opacity = 100
        self._mode = "Normal"
        self._alpha_lock = False

    def __repr__(self) -> str:
        return (f"<corvane.Layer {self.index} {self._mode!r} opacity={self._opacity}"
                f"{'' if self._visible else ' hidden'}>")

    def _live(self) -> int:
        self._page._open_check()
        if self._page.layers._slots.get(self.index) is not self:
            raise Error(f"layer {self.index} was removed")
        return self.index

    def _options(self) -> None:
        lib.CRV_SetLayerOptions(self._live(), int(self._visible), int(self._alpha_lock),
                                self._opacity, self._mode.encode("utf-8"))

    @property
    def visible(self) -> bool:
        return self._visible

    @visible.setter
    def visible(self, value: bool) -> None:
        self._visible = check.flag(value, "visible")
        self._options()

    @property
    def opacity(self) -> int:
        """Opacity in percent, 0..100."""
        return self._opacity

    @opacity.setter
    def opacity(self, value: int) -> None:
        self._opacity = check.integer(value, "opacity", 0, 100)
        self._options()

    @property
    def mode(self) -> str:
        """The blend mode by name, e.g. "Multiply" (corvane.blend_modes() lists them)."""
        return self._mode

    @mode.setter
    def mode(self, value: str) -> None:
        check_mode(value)
        self._mode = value
        self._options()

    @property
    def alpha_lock(self) -> bool:
        """When set, edits keep the layer's alpha."""
        return self._alpha_lock

    @alpha_lock.setter
    def alpha_lock(self, value: bool) -> None:
        self._alpha_lock = check.flag(value, "alpha_lock")
        self._options()

    @property
    def pixels(self) -> np.ndarray:
        """A copy of the layer as numpy.uint16 RGBA, shape (height, width, 4).

        Assigning an array of that shape and dtype writes it into the layer
        (not recorded in the undo history).
        """
        return self.get_pixels()

    def get_pixels(self, out: np.ndarray | None = None) -> np.ndarray:
        """The layer's pixels, into ``out`` (uint16, (height, width, 4)) when given."""
        index = self._live()
        p = self._page
        if out is None:
            out = np.empty((p.height, p.width, 4), np.uint16)
        addr, stride, _, _ = check.image(out, "out", np.uint16, p.height, p.width, writable=True)
        lib.CRV_GetRGBA64Layer(addr, stride, index)
        return out

    @pixels.setter
    def pixels(self, array: np.ndarray) -> None:
        index = self._live()
        p = self._page
        addr, stride, _, _ = check.image(array, "pixels", np.uint16, p.height, p.width)
        lib.CRV_SetRGBA64Layer(addr, stride, index)
        p._edited(index)

    def rgba8(self) -> np.ndarray:
        """The layer as numpy.uint8 RGBA (each channel's high byte), shape (height, width, 4)."""
        index = self._live()
        p = self._page
        out = np.empty((p.height, p.width, 4), np.uint8)
        lib.CRV_GetRGBA32Layer(out.ctypes.data, p.width * 4, index)
        return out

    def load_rgba8(self, array: np.ndarray, x: int = 0, y: int = 0,
                   respect_selection: bool = False) -> None:
        """Writes a uint8 RGBA image at (x, y), clipped to the layer.

        Pixels of alpha 0 clear the layer's pixel unless the layer is alpha
        locked; with ``respect_selection`` the selection mask limits the write.
        """
        index = self._live()
        addr, stride, h, w = check.image(array, "image", np.uint8)
        x = check.integer(x, "x", -check.INT32_MAX // 2, check.INT32_MAX // 2)
        y = check.integer(y, "y", -check.INT32_MAX // 2, check.INT32_MAX // 2)
        lib.CRV_LoadRGBA32Layer(addr, stride, index, x, y, w, h,
                                int(check.flag(respect_selection, "respect_selection")))
        self._page._edited(index)

    def fill(self, colour, alpha: int = 255) -> None:
        """Fills the whole layer with an 8-bit colour."""
        r, g, b = check.colour(colour)
        lib.CRV_ClearLayer(self._live(), r, g, b, check.integer(alpha, "alpha", 0, 255))
        self._page._edited(self.index)

    def extents(self) -> tuple[int, int, int, int] | None:
        """(left, top, right, bottom), inclusive, of the non-transparent pixels; None if empty."""
        index = self._live()
        v = [_lib.ctypes.c_int32() for _ in range(4)]
        lib.CRV_FindDataExtentsLayer(index, *v)
        left, top, right, bottom = (c.value for c in v)
        if right < left or bottom < top:
            return None
        return left, top, right, bottom

    def merge_into(self, target: "Layer | int") -> None:
        """Blends this layer into another with its mode and opacity."""
        index = self._live()
        other = self._page._layer_index(target)
        lib.CRV_MergeLayer(index, other)
        self._page._edited(other)


class Layers:
    """The page's layers by slot index: 1 is the background, 0 the tracing image."""

    def __init__(self, page: "Page") -> None:
        self._page = page
        self._slots: dict[int, Layer] = {}

    def __len__(self) -> int:
        return len(self._slots)

    def __iter__(self) -> Iterator[Layer]:
        return iter([self._slots[i] for i in sorted(self._slots)])

    def __contains__(self, index: object) -> bool:
        return index in self._slots

    def __getitem__(self, index: int) -> Layer:
        self._page._open_check()
        check.integer(index, "layer index", 0, SLOT_COUNT - 1)
        try:
            return self._slots[index]
        except KeyError:
            raise Error(f"the page has no layer {index}") from None

    def __delitem__(self, index: int) -> None:
        self.remove(index)

    def add(self, index: int | None = None, *, mode: str = "Normal", opacity: int = 100,
            visible: bool = True, alpha_lock: bool = False) -> Layer:
        """Creates a layer (slot 1 opaque white, others transparent), makes it the
        current layer (slot 0, the tracing image, excepted) and returns it.

        Without an index the lowest free slot from 1 up is taken.
        """
        p = self._page
        p._open_check()
        if index is None:
            index = next((i for i in range(1, SLOT_COUNT) if i not in self._slots), None)
            if index is None:
                raise Error("every layer slot is in use")
        index = check.integer(index, "layer index", 0, SLOT_COUNT - 1)
        if index in self._slots:
            raise Error(f"layer {index} already exists")
        check_mode(mode)
        opacity = check.integer(opacity, "opacity", 0, 100)
        _lib.clear_error()
        if not lib.CRV_CreateLayer(index, p.width, p.height):
            raise _lib.fail(f"cannot create layer {index}")
        layer = Layer(p, index)
        layer._mode, layer._opacity = mode, opacity
        layer._visible = check.flag(visible, "visible")
        layer._alpha_lock = check.flag(alpha_lock, "alpha_lock")
        self._slots[index] = layer
        layer._options()
        if index > 0:
            p.current = layer  # a new layer is the one a host paints on next
        return layer

    def remove(self, index: int) -> None:
        """Deletes a layer (not the current one); its Layer object then refuses every use."""
        self[index]
        p = self._page
        if p._current == index:
            raise Error(f"layer {index} is the current layer: select another first")
        lib.CRV_DeleteLayer(index)
        del self._slots[index]

    def swap(self, a: int, b: int) -> None:
        """Exchanges two layers' slots (pixels and options)."""
        la, lb = self[a], self[b]
        lib.CRV_SwapLayers(a, b)
        la.index, lb.index = b, a
        self._slots[a], self._slots[b] = lb, la
        self._page._stale = True


class Page:
    """The engine's one page: a context manager holding the layers.

    The engine keeps one page per process; opening a second while one is
    open raises Error. Slot 1 (an opaque white background) is created unless
    ``background`` is False.
    """

    _open: "Page | None" = None

    def __init__(self, width: int, height: int, *, max_brush: int = 512,
                 background: bool = True) -> None:
        self.width = check.integer(width, "width", 1, MAX_SIDE)
        self.height = check.integer(height, "height", 1, MAX_SIDE)
        self.max_brush = check.integer(max_brush, "max_brush", 1, MAX_BRUSH)
        if Page._open is not None:
            raise Error("a page is already open: the engine holds one page per process; "
                        "close it first (page.close() or leave its with block)")
        _start_imaging()
        _lib.clear_error()
        lib.CRV_CreateImage(None, self.width, self.height, self.max_brush, 0)
        if _lib.last_error():
            err = _lib.fail("cannot create the page")
            lib.CRV_DeleteImage()
            raise err
        Page._open = self
        self._closed = False
        self._current: int | None = None
        self._stale = True          # the undo back buffer may not mirror the current layer
        self._tool = None           # the brush tool settings the engine holds
        self._colour = None
        self._dab_size = 0
        self._mask_on = True        # every new page starts with the mask enabled
        self.layers = Layers(self)
        lib.CRV_SetUndoLevels(100)
        lib.CRV_SetUndoMB(0)        # the history follows free memory
        if background:
            self.layers.add(1)

    # -- lifecycle -------------------------------------------------------
    def close(self) -> None:
        """Frees the page and everything on it; later calls on it raise Error."""
        if self._closed:
            return
        self._closed = True
        lib.CRV_DeleteImage()
        if Page._open is self:
            Page._open = None

    def __enter__(self) -> "Page":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_closed", True) is False:
            self.close()

    def __repr__(self) -> str:
        state = "closed" if self._closed else f"{len(self.layers)} layers"
        return f"<corvane.Page {self.width}x{self.height} {state}>"

    def _open_check(self) -> None:
        if self._closed:
            raise Error("the page is closed")

    def _edited(self, index: int) -> None:
        # Direct writes are not in the history; the next recorded edit must
        # start from the layer as it is now.
        if index == self._current:
            self._stale = True

    def _begin_edit(self, index: int) -> None:
        """Selects the layer an undoable edit works on, back buffer refreshed."""
        self._open_check()
        self.layers[index]
        if self._stale or self._current != index:
            lib.CRV_SetLayer(index)
            self._current = index
            self._stale = False

    # -- the current layer -----------------------------------------------
    @property
    def current(self) -> Layer | None:
        """The layer edits and filters work on."""
        return None if self._current is None else self.layers[self._current]

    @current.setter
    def current(self, layer: Layer | int) -> None:
        self._open_check()
        if layer is None:
            raise Error("the current layer must be a layer or a slot index")
        index = self._layer_index(layer)
        lib.CRV_SetLayer(index)
        self._current = index
        self._stale = False

    def _layer_index(self, layer: "Layer | int | None") -> int:
        """The slot an edit goes to: the given layer of this page, else the current one."""
        if layer is None:
            return self._need_current()
        if isinstance(layer, Layer):
            if layer._page is not self:
                raise Error("the layer belongs to another page")
            return layer.index
        return self.layers[layer].index

    def _need_current(self) -> int:
        self._open_check()
        if self._current is None:
            raise Error("the page has no current layer: add one first")
        return self._current

    # -- composite, view -------------------------------------------------
    def composite(self) -> np.ndarray:
        """The visible layers blended, numpy.uint16 RGBA of shape (height, width, 4)."""
        self._open_check()
        out = np.empty((self.height, self.width, 4), np.uint16)
        lib.CRV_Merge(out.ctypes.data)
        return out

    def render(self, x: int = 0, y: int = 0, w: int | None = None, h: int | None = None,
               zoom: float = 1.0) -> np.ndarray:
        """The page area as the host's view shows it: RGB uint8 of shape (rows, columns, 3).

        Transparency shows as the checkerboard. ``zoom`` is 1, a whole
        enlargement factor (2, 3, ...) or a reduction below 1 (0.5 shows
        every second pixel).
        """
        self._need_current()
        x = check.integer(x, "x", 0, self.width - 1)
        y = check.integer(y, "y", 0, self.height - 1)
        w = self.width - x if w is None else check.integer(w, "w", 1, self.width - x)
        h = self.height - y if h is None else check.integer(h, "h", 1, self.height - y)
        zoom = check.number(zoom, "zoom", 1.0 / 64, 64.0)
        if zoom > 1:
            if zoom != int(zoom):
                raise Error(f"an enlarging zoom must be a whole factor, not {zoom:g}")
            factor = int(zoom)
            cols, rows = w * factor, h * factor
            lib.CRV_SetScale(factor, 1.0)
        elif zoom == 1:
            cols, rows = w, h
            lib.CRV_SetScale(1, 1.0)
        else:
            step = 1.0 / zoom
            cols, rows = max(1, int(w / step)), max(1, int(h / step))
            lib.CRV_SetScale(1, step)
        if cols * rows > 2**28:
            raise Error(f"the view of {cols} x {rows} pixels is too large")
        # The view size bounds what the engine writes: the buffer below holds it.
        lib.CRV_SetViewSize(cols, rows)
        bgr = np.zeros((rows, cols, 3), np.uint8)
        _lib.clear_error()
        lib.CRV_Render(bgr.ctypes.data, cols * 3, x, y, w, h)
        if _lib.last_error():
            raise _lib.fail("render failed")
        return bgr[..., ::-1].copy()

    # -- history ---------------------------------------------------------
    @property
    def can_undo(self) -> bool:
        self._open_check()
        return bool(lib.CRV_CanUndo())

    @property
    def can_redo(self) -> bool:
        self._open_check()
        return bool(lib.CRV_CanRedo())

    def undo(self) -> bool:
        """Undoes the last stroke or filter; False when there is nothing to undo."""
        if not self.can_undo:
            return False
        lib.CRV_Undo()
        self._current = lib.CRV_GetLayerNum()
        return True

    def redo(self) -> bool:
        """Redoes the last undone step; False when there is none."""
        if not self.can_redo:
            return False
        lib.CRV_Redo()
        self._current = lib.CRV_GetLayerNum()
        return True

    # -- selection mask ----------------------------------------------------
    @property
    def mask(self) -> np.ndarray:
        """The selection mask, numpy.uint16 of shape (height, width): 65535 selected, 0 protected."""
        self._open_check()
        out = np.empty((self.height, self.width), np.uint16)
        lib.CRV_GetMaskData16(out.ctypes.data)
        return out

    @mask.setter
    def mask(self, array: np.ndarray) -> None:
        self._open_check()
        if not isinstance(array, np.ndarray) or array.dtype != np.uint16 or \
                array.shape != (self.height, self.width):
            raise Error(f"mask must be a numpy.uint16 array of shape ({self.height}, "
                        f"{self.width})")
        check.packed(array, "mask")
        lib.CRV_SetMaskData16(array.ctypes.data)

    @property
    def mask_enabled(self) -> bool:
        """When set (the default), edits are limited by the selection mask."""
        self._open_check()
        return self._mask_on

    @mask_enabled.setter
    def mask_enabled(self, value: bool) -> None:
        self._open_check()
        self._mask_on = check.flag(value, "mask_enabled")
        lib.CRV_EnableMask(int(self._mask_on))

    # -- painting, files ---------------------------------------------------
    def brush(self, **settings) -> "Brush":
        """A brush on this page; see corvane.Brush for the settings."""
        from ._brush import Brush
        return Brush(self, **settings)

    def filter(self, name: str, *sliders: int, **arguments) -> None:
        """Runs a catalogue filter on the current layer (or ``layer=``) as one undo step.

        Sliders go positionally or as s1..s6 (dialog positions 0..1000, 0
        when left out); also option, variant, f1..f6, colour, path and seed,
        and the names corvane.filter_arguments(name) lists, e.g.
        ``page.filter("Box Blur", radius=40)``.
        """
        from ._filters import run
        self._open_check()
        run(self, name, sliders, arguments)

    def save(self, path: str | os.PathLike, dpi: int = 72) -> None:
        """Writes the composite by the file's extension (.png .tga .tif keep alpha;
        .bmp .jpg .gif .pcx .psd .emf are flattened).

        The file is replaced only once the new one is complete.
        """
        from ._files import save_page
        self._open_check()
        save_page(self, path, dpi)


def _start_imaging() -> None:
    global _imaging_started
    if not _imaging_started:
        lib.CRV_IPLInit(0)
        _imaging_started = True
