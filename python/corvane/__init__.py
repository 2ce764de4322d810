"""corvane for Python: the painting engine over ctypes, NumPy arrays in and out.

    import corvane
    with corvane.Page(640, 480) as page:
        ink = page.layers.add()
        page.brush(size=16, colour=(200, 40, 40)).stroke([(20, 20), (600, 400)])
        page.save("out.png")

Every failure raises corvane.Error. ``corvane.lib`` is the raw library with
every export declared (generated from include/corvane.h).
"""
from __future__ import annotations

from ._errors import Error
from ._lib import lib
from ._lib import path as library_path
from ._page import Layer, Layers, Page, blend_modes
from ._brush import Brush
from ._files import read, write
from ._filters import filters


def filter_arguments(name: str) -> dict[str, str]:
    """The keyword names a filter takes besides s1..s6, f1..f6 and the rest, and what they set."""
    from ._filters import KEYWORDS, arguments
    arguments(name, (), {})
    return dict(KEYWORDS.get(name, {}))

__all__ = ["Error", "Page", "Layer", "Layers", "Brush", "blend_modes", "read", "write",
           "filters", "filter_arguments", "seed", "version", "lib", "library_path"]


def version() -> tuple[int, int, int]:
    """The loaded library's (major, minor, patch)."""
    v = lib.CRV_GetVersion()
    return v // 10000, v // 100 % 100, v % 100


def seed(value: int) -> None:
    """Seeds the engine's random generator (grit, colour variation, filters)."""
    from ._checks import integer
    lib.CRV_SetRandomSeed(integer(value, "seed", -2**31, 2**31 - 1))
