"""Input checks: nothing reaches the engine before its size, type and layout are known good."""
from __future__ import annotations

import math
import numbers
import os

import numpy as np

from ._errors import Error

INT32_MAX = 2**31 - 1


def integer(value, name: str, lo: int, hi: int) -> int:
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise Error(f"{name} must be an integer, not {type(value).__name__}")
    v = int(value)
    if not lo <= v <= hi:
        raise Error(f"{name} must be in {lo}..{hi}, not {v}")
    return v


def number(value, name: str, lo: float, hi: float) -> float:
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise Error(f"{name} must be a number, not {type(value).__name__}")
    v = float(value)
    if not (math.isfinite(v) and lo <= v <= hi):
        raise Error(f"{name} must be in {lo:g}..{hi:g}, not {v:g}")
    return v


def flag(value, name: str) -> bool:
    if isinstance(value, (bool, np.bool_)):
        return bool(value)
    if isinstance(value, numbers.Integral) and int(value) in (0, 1):
        return bool(value)
    raise Error(f"{name} must be True or False, not {value!r}")


def colour(value, name: str = "colour") -> tuple[int, int, int]:
    """(r, g, b) with 0..255 channels, or '#rrggbb'."""
    if isinstance(value, str):
        text = value[1:] if value.startswith("#") else value
        if len(text) != 6 or any(c not in "0123456789abcdefABCDEF" for c in text):
            raise Error(f"{name} must be '#rrggbb', not {value!r}")
        return int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16)
    try:
        parts = tuple(value)
    except TypeError:
        raise Error(f"{name} must be (r, g, b) or '#rrggbb', not {value!r}") from None
    if len(parts) != 3:
        raise Error(f"{name} must have three channels, not {len(parts)}")
    r, g, b = (integer(c, f"{name} channel", 0, 255) for c in parts)
    return r, g, b


def existing_file(path, what: str) -> str:
    try:
        p = os.fspath(path)
    except TypeError:
        raise Error(f"{what} must be a path, not {type(path).__name__}") from None
    if isinstance(p, bytes):
        p = os.fsdecode(p)
    if not os.path.isfile(p):
        raise Error(f"cannot open {p}: no such file")
    return p


def image(a, what: str, dtype, height: int | None = None, width: int | None = None,
          channels: tuple[int, ...] = (4,), writable: bool = False) -> tuple[int, int, int, int]:
    """Checks an (h, w, c) array whose pixels are packed within each row.

    Rows may lie apart (a slice of a wider image); returns the data address,
    the row stride in bytes, the height and the width.
    """
    if not isinstance(a, np.ndarray):
        raise Error(f"{what} must be a numpy array, not {type(a).__name__}")
    if a.dtype != np.dtype(dtype):
        raise Error(f"{what} must have dtype {np.dtype(dtype).name}, not {a.dtype.name}")
    if a.ndim != 3 or a.shape[2] not in channels:
        want = " or ".join(f"(height, width, {c})" for c in channels)
        raise Error(f"{what} must have shape {want}, not {a.shape}")
    h, w, c = a.shape
    if (height is not None and h != height) or (width is not None and w != width):
        raise Error(f"{what} must be {height} x {width} pixels (height x width), not {h} x {w}")
    if h < 1 or w < 1:
        raise Error(f"{what} holds no pixels")
    item = a.dtype.itemsize
    if a.strides[2] != item or a.strides[1] != item * c or a.strides[0] < item * c * w:
        raise Error(f"{what} must hold its pixels packed row by row "
                    "(pass numpy.ascontiguousarray(a))")
    if a.strides[0] > INT32_MAX or h > INT32_MAX or w > INT32_MAX:
        raise Error(f"{what} is too large")
    if writable and not a.flags.writeable:
        raise Error(f"{what} is read-only")
    return a.ctypes.data, a.strides[0], h, w


def packed(a, what: str) -> None:
    if not a.flags.c_contiguous:
        raise Error(f"{what} must be C-contiguous (pass numpy.ascontiguousarray(a))")
