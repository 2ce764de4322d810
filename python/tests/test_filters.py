"""Filters by name: the catalogue, keywords, the result and its undo step."""
import numpy as np
import pytest

import corvane


def checkerboard(page):
    layer = page.layers.add()
    y, x = np.mgrid[0:48, 0:64]
    px = np.zeros((48, 64, 4), np.uint16)
    px[..., :3] = (((x + y) % 2) * 65280)[..., None]
    px[..., 3] = 65280
    layer.pixels = px
    return layer


def test_the_catalogue_lists_names():
    names = corvane.filters()
    every = corvane.filters(include_unavailable=True)
    assert "Box Blur" in names and set(names) <= set(every)
    assert every[:4] == ["Copy to Buffer", "Swap with Buffer", "Load from Buffer",
                         "Merge from Buffer"]
    assert corvane.filter_arguments("Box Blur") == {"radius": "s1", "wrap": "f1"}


def test_box_blur_evens_out_a_checkerboard_and_undoes(page):
    layer = checkerboard(page)
    before = layer.pixels
    page.filter("Box Blur", radius=100, wrap=True)
    grey = layer.rgba8()
    # Each pass averages an odd window of alternating 0 and 255: the page ends near grey.
    assert np.abs(grey[..., :3].astype(int) - 127).max() <= 8
    assert page.undo() and np.array_equal(layer.pixels, before)
    assert page.redo() and np.array_equal(layer.rgba8(), grey)


def test_keywords_and_positional_sliders_agree(page):
    layer = checkerboard(page)
    page.filter("Box Blur", 20)
    positional = layer.pixels
    page.undo()
    page.filter("Box Blur", radius=20)
    assert np.array_equal(layer.pixels, positional)
    page.undo()
    page.filter("Box Blur", s1=20)
    assert np.array_equal(layer.pixels, positional)


def test_work_buffers_by_keyword(page):
    layer = checkerboard(page)
    saved = layer.pixels
    page.filter("Copy to Buffer", buffer=2)
    layer.fill((0, 0, 255))
    page.filter("Load from Buffer", buffer=2)
    assert np.array_equal(layer.pixels, saved)


@pytest.mark.parametrize("call, text", [
    (lambda p: p.filter("box blur"), "unknown filter"),
    (lambda p: p.filter("Box Blur", radus=3), "no argument 'radus'"),
    (lambda p: p.filter("Box Blur", 20, radius=30), "already given"),
    (lambda p: p.filter("Box Blur", 1001), "s1 must be in 0..1000"),
    (lambda p: p.filter("Box Blur", 1, 2, 3, 4, 5, 6, 7), "at most six"),
    (lambda p: p.filter("Box Blur", wrap=2), "f1 must be True or False"),
    (lambda p: p.filter("Merge from Buffer", mode="Nope"), "blend mode"),
    (lambda p: p.filter("Box Blur", path="/no/such/file"), "no such file"),
])
def test_bad_filter_calls_raise(page, call, text):
    checkerboard(page)
    with pytest.raises(corvane.Error, match=text):
        call(page)


def test_a_name_the_build_does_not_run_raises(page):
    missing = sorted(set(corvane.filters(True)) - set(corvane.filters()))
    if not missing:
        pytest.skip("every catalogue filter runs in this build")
    checkerboard(page)
    with pytest.raises(corvane.Error, match="not available"):
        page.filter(missing[0])
