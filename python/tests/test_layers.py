"""Layers: pixels between NumPy and the engine, options, blend modes, composite."""
import ctypes

import numpy as np
import pytest

import corvane


def random_pixels(rng, h=48, w=64):
    return rng.integers(0, 65536, size=(h, w, 4), dtype=np.uint16)


def test_pixels_round_trip_unchanged(page):
    rng = np.random.default_rng(7)
    layer = page.layers.add()
    a = random_pixels(rng)
    layer.pixels = a
    assert np.array_equal(layer.pixels, a)
    # 8-bit reads are the high bytes of every channel.
    assert np.array_equal(layer.rgba8(), (a >> 8).astype(np.uint8))


def test_pixels_from_a_slice_of_a_wider_image(page):
    rng = np.random.default_rng(8)
    wide = random_pixels(rng, 48, 100)
    layer = page.layers.add()
    layer.pixels = wide[:, 10:74]  # rows lie 100 pixels apart
    assert np.array_equal(layer.pixels, wide[:, 10:74])


def test_load_rgba8_places_and_clips(page):
    layer = page.layers.add()
    img = np.zeros((10, 10, 4), np.uint8)
    img[...] = (10, 20, 30, 255)
    layer.load_rgba8(img, x=60, y=-5)
    got = layer.pixels
    # Only columns 60..63 and rows 0..4 lie on the page; 8-bit values enter as v << 8.
    assert (got[0:5, 60:64] == (2560, 5120, 7680, 65280)).all()
    assert got[5:, :].max() == 0 and got[:, :60].max() == 0
    assert layer.extents() == (60, 0, 63, 4)


def test_layer_table(page):
    assert list(page.layers) == [page.layers[1]]
    top = page.layers.add(7, mode="Screen", opacity=40, visible=False)
    assert page.current is top and 7 in page.layers and len(page.layers) == 2
    assert (top.mode, top.opacity, top.visible) == ("Screen", 40, False)
    assert np.array_equal(page.layers[1].pixels, np.full((48, 64, 4), 65535, np.uint16))
    assert top.extents() is None
    with pytest.raises(corvane.Error, match="already exists"):
        page.layers.add(7)
    with pytest.raises(corvane.Error, match="no layer 3"):
        page.layers[3]
    with pytest.raises(corvane.Error, match="current layer"):
        page.layers.remove(7)
    page.current = 1
    page.layers.remove(7)
    with pytest.raises(corvane.Error, match="was removed"):
        top.opacity = 10
    assert corvane.lib.CRV_GetLayerCount() == 1


def merge_pixel(dst, src, mode):
    d = [ctypes.c_int32(int(v)) for v in dst]
    corvane.lib.CRV_MergePixel(*d, *(int(v) for v in src), mode, 256, 0)
    return [v.value for v in d]


@pytest.mark.parametrize("mode", [m for m in range(64) if corvane.lib.CRV_GetMergeModeName(m)])
def test_every_blend_mode_name_composites_as_its_number(page, mode):
    name = corvane.lib.CRV_GetMergeModeName(mode).decode()
    base, top = page.layers[1], page.layers.add(mode=name)
    assert top.mode == name
    under = np.zeros((48, 64, 4), np.uint16)
    under[...] = (52000, 30000, 9000, 65535)
    base.pixels = under
    over = np.zeros((48, 64, 4), np.uint16)
    over[...] = (20000, 41000, 60000, 40000)
    top.pixels = over
    want = merge_pixel(under[0, 0], over[0, 0], mode)
    got = page.composite()
    assert (got == want).all(), f"{name}: {got[0, 0]} != {want}"


def test_blend_mode_names_are_exact(page):
    names = corvane.blend_modes()
    assert len(names) == 54 and names[0] == "Normal" and "Silhoulette" in names
    layer = page.layers.add()
    for bad in ("multiply", "Multiply ", "", 1):
        with pytest.raises(corvane.Error, match="blend mode"):
            layer.mode = bad
    assert layer.mode == "Normal"


def test_opacity_visibility_and_alpha_lock_reach_the_composite(page):
    top = page.layers.add()
    black = np.zeros((48, 64, 4), np.uint16)
    black[..., 3] = 65535
    top.pixels = black
    assert page.composite()[0, 0, 0] == 0
    top.opacity = 50
    # a = ((128 + 1) * 65535) >> 8 = 33023 of black over the 65535 white: the white
    # keeps (65535 - 33023) / 65535 of its 65535 / 65280 share of the full scale.
    assert abs(int(page.composite()[0, 0, 0]) - (65535 - 33023)) <= 1
    top.visible = False
    assert page.composite()[0, 0, 0] == 65535
    top.alpha_lock = True
    clear = np.zeros((8, 8, 4), np.uint8)
    top.load_rgba8(clear)  # alpha 0 would clear the pixels; the lock keeps the alpha
    assert top.pixels[0, 0, 3] == 65535


def test_get_pixels_into_an_array(page):
    layer = page.layers.add()
    layer.fill((1, 2, 3), 4)
    out = np.zeros((48, 64, 4), np.uint16)
    assert layer.get_pixels(out) is out and (out == (256, 512, 768, 1024)).all()
    with pytest.raises(corvane.Error, match="read-only"):
        out.flags.writeable = False
        layer.get_pixels(out)


def test_merge_into_blends_with_the_layer_mode(page):
    top = page.layers.add(mode="Multiply")
    grey = np.zeros((48, 64, 4), np.uint16)
    grey[...] = (32640, 32640, 32640, 65535)
    top.pixels = grey
    base = page.layers[1]
    base.fill((255, 255, 255))
    top.merge_into(base)
    # Multiply of 32640 grey over 65280 white gives 32640 (x 65280 / 65280).
    assert (base.pixels[..., :3] == 32640).all()


def test_swap_moves_pixels_and_options_together(page):
    a = page.layers.add(2, mode="Screen")
    a.fill((9, 9, 9))
    b = page.layers.add(3, opacity=30)
    page.layers.swap(2, 3)
    assert (a.index, b.index) == (3, 2) and page.layers[3] is a
    assert a.rgba8()[0, 0, 0] == 9 and b.rgba8()[0, 0, 3] == 0
    a.opacity = 50  # options still reach the slot the layer moved to
    top = np.zeros((48, 64, 4), np.uint16)
    top[...] = (0, 0, 0, 65535)
    a.pixels = top
    a.mode = "Normal"
    assert abs(int(page.composite()[0, 0, 0]) - (65535 - 33023)) <= 1
