"""The filter catalogue: one call by name over the engine's row of filter arguments."""
from __future__ import annotations


from . import _checks as check
from . import _lib
from ._errors import Error

lib = _lib.lib

SLIDERS = ("s1", "s2", "s3", "s4", "s5", "s6")
FLAGS = ("f1", "f2", "f3", "f4", "f5", "f6")

# Names for the arguments a filter reads, where its recipe defines them.
# Sliders take the dialog position 0..1000, options an index, flags a bool.
_BUFFER = {"buffer": "option"}
_RADIUS = {"radius": "s1"}
KEYWORDS: dict[str, dict[str, str]] = {
    "Copy to Buffer": _BUFFER,
    "Swap with Buffer": _BUFFER,
    "Load from Buffer": _BUFFER,
    "Merge from Buffer": {"buffer": "option", "mode": "variant", "opacity": "s1"},
    "Blur": {"amount": "s1"},
    "Gaussian Blur": {"radius": "s1", "relative": "f1"},
    "Box Blur": {"radius": "s1", "wrap": "f1"},
    "Motion Blur": {"angle": "s1", "distance": "s2"},
    "Brightness and Contrast": {"brightness": "s1", "contrast": "s2"},
    "Gamma": {"gamma": "s1"},
    "Adjust HSL": {"hue": "s1", "saturation": "s2", "lightness": "s3"},
    "Adjust HSV": {"hue": "s1", "saturation": "s2", "value": "s3"},
    "Reduce Colors": {"colours": "option", "dither": "f1"},
    "Threshold": {"low": "s1", "high": "s2"},
    "Mosaic": {"block": "s1"},
    "Sharpen": {"amount": "s1"},
    "Emboss": {"azimuth": "s1", "elevation": "s2", "depth": "s3"},
    "High Pass": _RADIUS,
    "Geometric Mean": _RADIUS,
    "Harmonic Mean": _RADIUS,
    "Maximum2": _RADIUS,
    "Minimum2": _RADIUS,
    "Median": _RADIUS,
}


def _catalogue() -> list[str]:
    names = []
    while True:
        n = lib.CRV_GetFilterName(len(names))
        if not n:
            return names
        names.append(n.decode("utf-8"))


_NAMES: list[str] | None = None


def catalogue() -> list[str]:
    global _NAMES
    if _NAMES is None:
        _NAMES = _catalogue()
    return _NAMES


def filters(include_unavailable: bool = False) -> list[str]:
    """The filter names page.filter() runs, in catalogue order.

    With ``include_unavailable`` also the names this build lists but does
    not run yet (they change nothing).
    """
    names = catalogue()
    if include_unavailable:
        return list(names)
    return [n for n in names if lib.CRV_IsFilterAvailable(n.encode("utf-8"))]


def _mode_index(name) -> int:
    from ._page import check_mode
    check_mode(name)
    for mode in range(64):
        n = lib.CRV_GetMergeModeName(mode)
        if n and n.decode("utf-8") == name:
            return mode
    raise Error(f"unknown blend mode {name!r}")


def arguments(name: str, sliders: tuple, keywords: dict) -> dict:
    """The engine's argument row from positional sliders and keywords."""
    if not isinstance(name, str) or name not in catalogue():
        raise Error(f"unknown filter {name!r} (see corvane.filters(); names are case-sensitive)")
    if not lib.CRV_IsFilterAvailable(name.encode("utf-8")):
        raise Error(f"the filter {name!r} is not available in this build of the engine")
    if len(sliders) > 6:
        raise Error(f"a filter takes at most six sliders, not {len(sliders)}")
    row = {"seed": 0, "option": 0, "variant": 0, "colour": (0, 0, 0), "path": None}
    row.update({s: 0 for s in SLIDERS})
    row.update({f: False for f in FLAGS})
    for s, v in zip(SLIDERS, sliders):
        row[s] = v
    names = KEYWORDS.get(name, {})
    given = set()
    for key, value in keywords.items():
        target = names.get(key, key)
        if target not in row:
            known = sorted(set(row) | set(names))
            raise Error(f"{name!r} takes no argument {key!r} (known: {', '.join(known)})")
        if target in given or (target in SLIDERS[:len(sliders)]):
            raise Error(f"{name!r}: {key!r} sets {target}, which is already given")
        given.add(target)
        if target == "variant" and isinstance(value, str):
            value = _mode_index(value)
        row[target] = value
    return row


def run(page, name: str, sliders: tuple, keywords: dict, layer=None) -> None:
    layer = keywords.pop("layer", layer)
    row = arguments(name, sliders, keywords)
    values = [check.integer(row[s], s, 0, 1000) for s in SLIDERS]
    option = check.integer(row["option"], "option", -check.INT32_MAX, check.INT32_MAX)
    variant = check.integer(row["variant"], "variant", -check.INT32_MAX, check.INT32_MAX)
    flags = [int(check.flag(row[f], f)) for f in FLAGS]
    r, g, b = check.colour(row["colour"])
    seed = check.integer(row["seed"], "seed", 0, check.INT32_MAX)
    path = b"" if row["path"] is None else _lib.encode(
        check.existing_file(row["path"], "path"), "path")
    index = page._layer_index(layer)
    page._begin_edit(index)
    lib.CRV_IPLAllocSrcBuffer32()  # reads the layer as it is now
    lib.CRV_IPLAllocDstBuffer32()
    _lib.clear_error()
    ok = lib.CRV_IPLImageProcess(0, name.encode("utf-8"), seed, *values, option, variant, *flags,
                                 r, g, b, path)
    text = _lib.last_error()
    # The engine marked the whole page dirty: this records the filter as one step.
    lib.CRV_SaveUndoBuffer(1, 0)
    if not ok or text:
        raise Error(f"the filter {name!r} failed", text or "no processing buffers")
