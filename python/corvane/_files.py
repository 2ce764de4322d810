"""Image files: read into NumPy, write from NumPy, save the page."""
from __future__ import annotations

import os
import tempfile

import numpy as np

from . import _checks as check
from . import _lib
from ._errors import Error

lib = _lib.lib

# Extension -> the name the engine's writers take; which channel counts it keeps.
_RGBA_FILES = {".png": ".png", ".tga": ".tga", ".tif": ".tif", ".tiff": ".tif"}
_RGB_FILES = {".png": ".png", ".bmp": ".bmp", ".jpg": ".jpg", ".jpeg": ".jpg", ".gif": ".gif",
              ".pcx": ".pcx", ".psd": ".psd", ".emf": ".emf", ".wmf": ".wmf"}
# The page savers stream composited rows; the other formats go through pixels.
_PAGE_RGBA = {".png", ".tga", ".tif", ".tiff"}
_PAGE_RGB = {".bmp", ".jpg", ".jpeg"}


def read(path: str | os.PathLike) -> np.ndarray:
    """Reads an image file as numpy.uint8 RGBA of shape (height, width, 4)."""
    p = check.existing_file(path, "path")
    raw = _lib.encode(p, "path")
    _lib.clear_error()
    if not lib.CRV_ReadFromFile(raw) and not lib.CRV_ImportFromFile(raw):
        raise _lib.fail(f"cannot read {p} as an image")
    w, h = lib.CRV_GetNewRGBAWidth(), lib.CRV_GetNewRGBAHeight()
    try:
        if w <= 0 or h <= 0:
            raise Error(f"{p} holds no pixels")
        out = np.empty((h, w, 4), np.uint8)
        lib.CRV_GetNewRGBA32(out.ctypes.data)
        return out
    finally:
        lib.CRV_DeleteNewRGBA()


def _extension(path: str) -> str:
    return os.path.splitext(path)[1].lower()


def _target(path) -> str:
    try:
        p = os.fspath(path)
    except TypeError:
        raise Error(f"path must be a path, not {type(path).__name__}") from None
    p = os.fsdecode(p) if isinstance(p, bytes) else p
    if not os.path.isdir(os.path.dirname(os.path.abspath(p))):
        raise Error(f"cannot write {p}: no such directory")
    return p


def _replace_when_done(path: str, write) -> None:
    """Writes through a temporary file beside path, renamed over it only when complete."""
    folder = os.path.dirname(os.path.abspath(path))
    fd, tmp = tempfile.mkstemp(prefix=".corvane-", dir=folder)
    os.close(fd)
    os.unlink(tmp)  # the engine's writers create the file themselves
    try:
        _lib.clear_error()
        ok = write(_lib.encode(tmp, "path"))
        if not ok or not os.path.isfile(tmp) or os.path.getsize(tmp) == 0:
            raise _lib.fail(f"cannot write {path}")
        os.replace(tmp, path)
    finally:
        if os.path.exists(tmp):
            os.unlink(tmp)


def write(path: str | os.PathLike, array: np.ndarray, dpi: int = 72) -> None:
    """Writes a numpy.uint8 image by the file's extension.

    RGBA (h, w, 4): .png .tga .tif. RGB (h, w, 3): .png .bmp .jpg .gif .pcx
    .psd .emf. An existing file is replaced only once the new one is complete.
    """
    p = _target(path)
    ext = _extension(p)
    dpi = check.integer(dpi, "dpi", 1, 100000)
    addr, stride, h, w = check.image(array, "image", np.uint8, channels=(3, 4))
    channels = array.shape[2]
    table = _RGBA_FILES if channels == 4 else _RGB_FILES
    if ext not in table:
        kinds = " ".join(sorted(table))
        raise Error(f"cannot write {'RGBA' if channels == 4 else 'RGB'} images as '{ext}' "
                    f"(known: {kinds})")
    if stride != w * channels:
        raise Error("image must be C-contiguous (pass numpy.ascontiguousarray(a))")
    fn = lib.CRV_WriteToFileRGBA32 if channels == 4 else lib.CRV_WriteToFileRGB24
    engine_ext = table[ext].encode()
    _replace_when_done(p, lambda tmp: fn(addr, w, h, tmp, engine_ext, dpi))


def save_page(page, path, dpi: int = 72) -> None:
    p = _target(path)
    ext = _extension(p)
    dpi = check.integer(dpi, "dpi", 1, 100000)
    if ext in _PAGE_RGBA:
        engine_ext = _RGBA_FILES[ext].encode()
        _replace_when_done(p, lambda tmp: lib.CRV_SavePageToFileRGB32(tmp, engine_ext, dpi) or 1)
    elif ext in _PAGE_RGB:
        engine_ext = _RGB_FILES[ext].encode()
        _replace_when_done(p, lambda tmp: lib.CRV_SavePageToFileRGB24(tmp, engine_ext, dpi) or 1)
    elif ext in _RGB_FILES:
        rgba = np.empty((page.height, page.width, 4), np.uint8)
        composite = page.composite()
        lib.CRV_GetRGBA32FromRGBA64(rgba.ctypes.data, page.width * 4, page.width, page.height,
                                    composite.ctypes.data, page.width * 8)
        write(p, np.ascontiguousarray(rgba[..., :3]), dpi)
    else:
        known = " ".join(sorted(_PAGE_RGBA | _RGB_FILES.keys()))
        raise Error(f"cannot write '{ext}' files (known: {known})")
