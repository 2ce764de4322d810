"""Strokes: the same dabs as the engine's own replay, pressure, undo, bad points."""
import hashlib
import os
import pathlib
import subprocess

import numpy as np
import pytest

import corvane
from conftest import built

# Three strokes of the program's built-in brushes ("soft", "grit", "eraser"),
# given as the program's paint script and as the same brushes here.
STROKES = [
    # preset, size, opacity, colour, path
    (1, 30, 70, (80, 140, 220), [(10, 40), (90, 60), (170, 45), (300, 200)]),
    (2, 20, 100, (200, 60, 30), [(20, 200), (160, 120), (310, 30)]),
    (6, 24, 100, (0, 0, 0), [(40, 10), (45, 230)]),
]
SEED = 7


def script(path: pathlib.Path) -> None:
    lines = ["1554", "RandomSeed", str(SEED)]
    for preset, size, opacity, colour, pts in STROKES:
        lines += ["SelectBrush", str(preset), "0", "0", "SetBrushSize", str(size),
                  "SetBrushOpacity", str(opacity), "SetColor", *map(str, colour)]
        (x0, y0), rest = pts[0], pts[1:]
        lines += ["DrawStart", str(x0), str(y0), "-1"]
        for x, y in rest:
            lines += ["SmoothPlot2", str(x), str(y), "1", "0", "0"]
        lines += ["DrawStop", "1"]
    lines.append("ScriptEnd")
    path.write_text("\n".join(lines) + "\n")


def brush(page, preset, size, opacity, colour):
    common = dict(size=size, opacity=opacity, colour=colour, density=100)
    if preset == 1:
        return page.brush(softness=90, **common)
    if preset == 2:
        return page.brush(softness=20, grit=(6, 150, 170), colour_vary=8, **common)
    return page.brush(softness=60, eraser=True, **common)


def cli_program() -> pathlib.Path:
    env = os.environ.get("CORVANE_CLI")
    if env:
        return pathlib.Path(env)
    program = built("tools/corvane")
    if not program.exists():
        pytest.skip("the command-line program is not built beside the library")
    return program


def test_strokes_match_the_engine_replay(tmp_path):
    program = cli_program()
    script(tmp_path / "strokes.srp")
    subprocess.run([str(program), "paint", "--quiet", str(tmp_path / "strokes.srp"),
                    str(tmp_path / "c.png"), "--size", "320x240"], check=True)
    corvane.seed(0)  # the program's page tables come from seed 0
    with corvane.Page(320, 240) as page:
        page.layers.add(2)
        corvane.seed(SEED)
        for preset, size, opacity, colour, pts in STROKES:
            assert brush(page, preset, size, opacity, colour).stroke(pts) > 0
        page.save(tmp_path / "py.png")
    c, py = corvane.read(tmp_path / "c.png"), corvane.read(tmp_path / "py.png")
    assert hashlib.sha256(py.tobytes()).hexdigest() == hashlib.sha256(c.tobytes()).hexdigest()
    assert (c[..., :3] != 255).sum() > 1000  # the strokes painted something


def test_dab_spacing_follows_the_size(page):
    page.layers.add()
    b = page.brush(size=20)  # a dab every max(1, 20 * 0.15) = 3 pixels, the first at the start
    assert b.stroke([(0, 10), (30, 10)]) == 11
    # Spacing carries across points: 10 + 20 pixels lay the same dabs as one 30-pixel segment.
    assert b.stroke([(0, 10), (10, 10), (30, 10)]) == 11
    assert page.brush(size=4).stroke([(5, 5), (5, 5)]) == 1


def test_a_tip_image_shapes_the_dab(page, tmp_path):
    # An opaque white ellipse three times as wide as tall, as a host hands over a tip.
    y, x = np.mgrid[0:96, 0:96]
    inside = ((x + 0.5 - 48) / 46) ** 2 + ((y + 0.5 - 48) / 15) ** 2 <= 1
    tip = np.zeros((96, 96, 4), np.uint8)
    tip[inside] = 255
    corvane.write(tmp_path / "flat.png", tip)
    layer = page.layers.add()
    page.brush(size=40, tip=tmp_path / "flat.png").stroke([(32, 24)])
    left, top, right, bottom = layer.extents()
    assert right - left > 2 * (bottom - top)
    page.undo()
    page.brush(size=40).stroke([(32, 24)])
    left, top, right, bottom = layer.extents()
    assert abs((right - left) - (bottom - top)) <= 1  # the round tip


def test_rows_may_leave_out_the_pressure(page):
    layer = page.layers.add()
    page.brush(size=10).stroke([(5, 5), (30, 30, 1.0), (60, 5)])
    mixed = layer.pixels
    page.undo()
    page.brush(size=10).stroke(np.array([(5, 5), (30, 30), (60, 5)]))
    assert np.array_equal(layer.pixels, mixed)


def test_pressure_scales_the_dab(page):
    layer = page.layers.add()
    page.brush(size=30).stroke([(32, 10, 1.0), (32, 38, 1.0)])
    full = (layer.pixels[..., 3] > 0).sum()
    page.undo()
    assert (layer.pixels[..., 3] > 0).sum() == 0
    page.brush(size=30).stroke([(32, 10, 0.3), (32, 38, 0.3)])
    light = (layer.pixels[..., 3] > 0).sum()
    assert 0 < light < full / 2


def test_a_stroke_is_one_undo_step_and_respects_the_mask(page):
    layer = page.layers.add()
    mask = np.full((48, 64), 65535, np.uint16)
    mask[:, :32] = 0  # the left half protected
    page.mask = mask
    assert np.array_equal(page.mask, mask)
    page.brush(size=12, colour="#ff0000").stroke([(4, 24), (60, 24)])
    a = layer.pixels[..., 3]
    assert a[:, :32].max() == 0 and a[:, 36:].max() > 0
    assert page.undo() and layer.pixels[..., 3].max() == 0
    assert page.redo() and np.array_equal(layer.pixels[..., 3], a)
    assert not page.redo()
    page.mask_enabled = False
    page.brush(size=12).stroke([(4, 24), (60, 24)])
    assert layer.pixels[24, :32, 3].max() > 0


@pytest.mark.parametrize("points, text", [
    ([], "shape"),
    ([(1, 2, 3, 4)], "rows of"),
    (np.zeros((3, 4)), "shape"),
    ([("a", 2)], "rows of numbers"),
    ([(1, float("nan"))], "finite"),
    ([(1, 2, 1.5)], "pressure"),
    ([(1e9, 2)], "within"),
    ("abc", "rows of"),
    (5, "rows of"),
])
def test_bad_points_are_refused(page, points, text):
    page.layers.add()
    with pytest.raises(corvane.Error, match=text):
        page.brush().stroke(points)
    assert not page.can_undo


@pytest.mark.parametrize("settings, text", [
    (dict(size=0), "size"),
    (dict(size=513), "size"),
    (dict(colour=(256, 0, 0)), "colour"),
    (dict(colour="#12345"), "colour"),
    (dict(opacity=101), "opacity"),
    (dict(tip="/no/such/tip.png"), "no such file"),
    (dict(mode="Mulitply"), "blend mode"),
    (dict(grit=(1, 2)), "grit"),
])
def test_bad_brush_settings_are_refused(page, settings, text):
    with pytest.raises(corvane.Error, match=text):
        page.brush(**settings)
    good = page.brush(size=8)
    with pytest.raises(corvane.Error, match=text):
        good.replace(**settings)


def test_brush_settings_change_through_replace(page):
    b = page.brush(size=8, colour="#102030")
    with pytest.raises(corvane.Error, match="replace"):
        b.size = 600
    bigger = b.replace(size=16)
    assert (bigger.size, bigger.colour, b.size) == (16, (16, 32, 48), 8)
    with pytest.raises(corvane.Error, match="no layer 9"):
        b.stroke([(1, 1)], layer=9)
