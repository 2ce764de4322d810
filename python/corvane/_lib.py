"""The low layer: libcorvane.so loaded with ctypes, every export declared.

The library is looked up in this order: the ``CORVANE_LIBRARY`` environment
variable (a path), the build tree next to this package (``build/`` of the
source checkout), then the system's library search (``libcorvane.so.0``,
``/usr/local/lib``).
"""
from __future__ import annotations

import ctypes
import ctypes.util
import os
import pathlib

from ._declarations import DECLARATIONS
from ._errors import Error

_SONAME = "libcorvane.so.0"


def _candidates() -> list[str]:
    env = os.environ.get("CORVANE_LIBRARY")
    if env:
        return [env]  # an explicit choice is never second-guessed
    here = pathlib.Path(__file__).resolve().parent
    tree = here.parent.parent / "build" / "libcorvane.so"
    found = ctypes.util.find_library("corvane")
    names = [str(tree)] if tree.exists() else []
    names += [n for n in (found, _SONAME) if n]
    names += [str(pathlib.Path(d) / _SONAME) for d in ("/usr/local/lib", "/usr/lib")]
    return names


def _load() -> ctypes.CDLL:
    tried = []
    for name in _candidates():
        try:
            return ctypes.CDLL(name)
        except OSError as e:
            tried.append(f"{name}: {e}")
    raise ImportError("corvane: cannot load libcorvane.so (set CORVANE_LIBRARY to its path); tried "
                      + "; ".join(tried))


def _declare(lib: ctypes.CDLL) -> list[str]:
    missing = []
    for name, restype, params, _doc in DECLARATIONS:
        try:
            fn = getattr(lib, name)
        except AttributeError:
            missing.append(name)
            continue
        fn.restype = restype
        fn.argtypes = [t for _p, t in params]
    return missing


lib = _load()
#: Exports the header declares but the loaded library lacks (an older build).
missing_exports = _declare(lib)
path = getattr(lib, "_name", "")


def has(name: str) -> bool:
    return hasattr(lib, name) and name not in missing_exports


def last_error() -> str:
    text = lib.CRV_GetLastError()
    return text.decode("utf-8", "replace") if text else ""


def clear_error() -> None:
    lib.CRV_SetLastError(b"")


def fail(what: str) -> Error:
    """The Error for a failure value: what failed, and the engine's text if any."""
    return Error(what, last_error())


def encode(text: str | os.PathLike, what: str = "text") -> bytes:
    if isinstance(text, os.PathLike):
        text = os.fspath(text)
    if isinstance(text, bytes):
        raw = text
    elif isinstance(text, str):
        raw = text.encode("utf-8")
    else:
        raise Error(f"{what} must be a string, not {type(text).__name__}")
    if b"\0" in raw:
        raise Error(f"{what} must not contain a NUL character")
    return raw
