"""The page: one per process, composite, the view, the mask, refusals that never crash."""
import subprocess
import sys

import numpy as np
import pytest

import corvane
from conftest import PYTHON_DIR


def test_one_page_at_a_time():
    with corvane.Page(8, 8) as first:
        with pytest.raises(corvane.Error, match="already open"):
            corvane.Page(8, 8)
        assert first.composite().shape == (8, 8, 4)
    # Once closed, a new page may open; the old one refuses everything.
    with corvane.Page(4, 4) as second:
        assert second.composite().shape == (4, 4, 4)
    for call in (first.composite, lambda: first.layers.add(), lambda: first.layers[1].pixels,
                 lambda: second.render()):
        with pytest.raises(corvane.Error, match="closed"):
            call()


@pytest.mark.parametrize("args, text", [
    ((0, 10), "width"), ((10, 10001), "height"), ((10.5, 10), "integer"), (("10", 10), "integer"),
])
def test_page_sizes_are_checked(args, text):
    with pytest.raises(corvane.Error, match=text):
        corvane.Page(*args)
    with corvane.Page(2, 2):
        pass  # nothing was left open by the refusals


def test_render_zooms(page):
    top = page.layers.add()
    px = np.zeros((48, 64, 4), np.uint16)
    px[:, 32:] = (65280, 0, 0, 65535)  # the right half opaque red
    top.pixels = px
    view = page.render()
    assert view.shape == (48, 64, 3)
    assert (view[:, :32] == 255).all() and (view[:, 32:] == (255, 0, 0)).all()
    assert page.render(30, 0, 4, 2, zoom=3).shape == (6, 12, 3)
    big = page.render(30, 0, 4, 2, zoom=3)
    assert (big[:, :6] == 255).all() and (big[:, 6:] == (255, 0, 0)).all()
    half = page.render(zoom=0.5)
    assert half.shape == (24, 32, 3) and (half[:, 16:] == (255, 0, 0)).all()
    with pytest.raises(corvane.Error, match="whole factor"):
        page.render(zoom=1.5)
    with pytest.raises(corvane.Error, match="w must be"):
        page.render(60, 0, 10, 10)


def test_transparency_shows_the_checkerboard():
    with corvane.Page(64, 40, background=False) as page:
        page.layers.add(2)
        view = page.render()
        # Checker tones 0x9FFF and 0xFFFF in 32-pixel cells.
        assert (view[0, 0] == 0xFF).all() and (view[0, 32] == 0x9F).all()


def test_mask_round_trip_and_refusals(page):
    rng = np.random.default_rng(3)
    m = rng.integers(0, 65536, (48, 64), dtype=np.uint16)
    page.mask = m
    assert np.array_equal(page.mask, m)
    for bad in (m.astype(np.int32), m[:, :10], m.T, m[:, ::-1]):
        with pytest.raises(corvane.Error, match="mask"):
            page.mask = bad


@pytest.mark.parametrize("bad, text", [
    (np.zeros((48, 64, 4), np.uint8), "dtype uint16"),
    (np.zeros((48, 64, 4), np.float32), "dtype uint16"),
    (np.zeros((64, 48, 4), np.uint16), "48 x 64"),
    (np.zeros((48, 64, 3), np.uint16), "shape"),
    (np.zeros((48, 64), np.uint16), "shape"),
    (np.zeros((48, 128, 4), np.uint16)[:, ::2], "packed"),
    (np.zeros((48, 64, 4), np.uint16)[::-1], "packed"),
    (np.zeros((48, 64, 8), np.uint16)[..., :4], "packed"),
    ("pixels", "numpy array"),
])
def test_bad_pixels_are_refused_and_the_layer_kept(page, bad, text):
    layer = page.layers.add()
    before = layer.pixels
    with pytest.raises(corvane.Error, match=text):
        layer.pixels = bad
    assert np.array_equal(layer.pixels, before)


def test_refusals_never_crash_the_process():
    # Every bad call in a fresh interpreter: it must end normally, each one refused.
    code = r'''
import sys; sys.path.insert(0, sys.argv[1])
import numpy as np, corvane
calls = [
    lambda p: p.layers.add(272), lambda p: p.layers.add(-1), lambda p: p.layers[300],
    lambda p: p.layers[1].load_rgba8(np.zeros((5, 5, 4), np.uint16)),
    lambda p: p.layers[1].load_rgba8(np.zeros((5, 5, 4), np.uint8), x=2**40),
    lambda p: p.layers[1].fill((1, 2)), lambda p: p.brush(size=10**12),
    lambda p: setattr(p.layers[1], "visible", np.array([1, 2])),
    lambda p: setattr(p.layers[1], "opacity", np.float64(5)),
    lambda p: p.layers[1].fill(np.zeros((3, 3))),
    lambda p: setattr(p, "current", "x"), lambda p: p.layers[1].merge_into("x"),
    lambda p: p.brush().stroke([[1e308, 0]]), lambda p: p.render(zoom=0),
    lambda p: p.filter("Box Blur", s1=-5), lambda p: p.save("/no/such/dir/x.png"),
    lambda p: p.save("x.unknown"), lambda p: corvane.read(b"\0"), lambda p: corvane.seed(2**40),
    lambda p: corvane.write("x.png", np.zeros((2**16, 2**16, 4), np.uint8)[:1, :1, :2]),
]
with corvane.Page(16, 16) as p:
    refused = 0
    for c in calls:
        try:
            c(p)
        except corvane.Error:
            refused += 1
print(refused, len(calls))
'''
    r = subprocess.run([sys.executable, "-c", code, str(PYTHON_DIR)], capture_output=True,
                       text=True, timeout=60)
    assert r.returncode == 0, r.stderr
    refused, total = map(int, r.stdout.split())
    assert refused == total
