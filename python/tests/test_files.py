"""Image files: NumPy in and out, the page saved, refusals."""
import os

import numpy as np
import pytest

import corvane


def gradient(channels):
    y, x = np.mgrid[0:30, 0:40]
    img = np.zeros((30, 40, channels), np.uint8)
    img[..., 0], img[..., 1], img[..., 2] = x * 6, y * 8, 255 - x * 6
    if channels == 4:
        img[..., 3] = (x + y) * 3
    return img


@pytest.mark.parametrize("name, channels", [
    ("a.png", 4), ("a.tga", 4), ("a.tif", 4), ("a.png", 3), ("a.bmp", 3), ("a.pcx", 3),
])
def test_lossless_files_round_trip(tmp_path, name, channels):
    img = gradient(channels)
    corvane.write(tmp_path / name, img)
    back = corvane.read(tmp_path / name)
    assert back.shape == (30, 40, 4)
    assert np.array_equal(back[..., :channels], img)
    if channels == 3:
        assert (back[..., 3] == 255).all()


def test_jpeg_is_close(tmp_path):
    img = gradient(3)
    corvane.write(tmp_path / "a.jpg", img, dpi=300)
    back = corvane.read(tmp_path / "a.jpg")[..., :3].astype(int)
    assert np.abs(back - img).max() < 16  # quality 97
    assert corvane.lib.CRV_GetDPIFromFile(str(tmp_path / "a.jpg").encode()) == 300


def test_page_save_writes_the_composite(page, tmp_path):
    top = page.layers.add(mode="Multiply")
    top.load_rgba8(gradient(4))
    want = (page.composite() >> 8).astype(np.uint8)
    page.save(tmp_path / "page.png")
    assert np.array_equal(corvane.read(tmp_path / "page.png"), want)
    page.save(tmp_path / "page.bmp")
    assert np.array_equal(corvane.read(tmp_path / "page.bmp")[..., :3], want[..., :3])
    page.save(tmp_path / "page.gif")  # through the quantizer: the size is what can be checked
    assert corvane.read(tmp_path / "page.gif").shape == (48, 64, 4)


def test_failed_writes_leave_the_old_file(tmp_path):
    target = tmp_path / "keep.png"
    target.write_bytes(b"old")
    with pytest.raises(corvane.Error, match="cannot write RGBA images as '.jpg'"):
        corvane.write(tmp_path / "keep.jpg", gradient(4))
    with pytest.raises(corvane.Error, match="'.xyz'"):
        corvane.write(tmp_path / "keep.xyz", gradient(3))
    with pytest.raises(corvane.Error, match="no such directory"):
        corvane.write(tmp_path / "missing" / "a.png", gradient(3))
    assert target.read_bytes() == b"old"
    assert sorted(os.listdir(tmp_path)) == ["keep.png"]  # no temporary left behind


@pytest.mark.parametrize("make, text", [
    (lambda d: d / "missing.png", "no such file"),
    (lambda d: d, "no such file"),
    (lambda d: (d / "junk.png").write_bytes(b"not an image") and d / "junk.png", "cannot read"),
])
def test_unreadable_files_raise(tmp_path, make, text):
    with pytest.raises(corvane.Error, match=text):
        corvane.read(make(tmp_path))


@pytest.mark.parametrize("array, text", [
    (np.zeros((30, 40, 4), np.uint16), "dtype uint8"),
    (np.zeros((30, 40), np.uint8), "shape"),
    (np.zeros((30, 40, 2), np.uint8), "shape"),
    (np.zeros((0, 40, 3), np.uint8), "no pixels"),
    (np.zeros((30, 80, 3), np.uint8)[:, ::2], "packed"),
    (np.zeros((40, 30, 3), np.uint8).transpose(1, 0, 2), "packed"),
    ([[1, 2, 3]], "numpy array"),
])
def test_bad_images_are_refused(tmp_path, array, text):
    with pytest.raises(corvane.Error, match=text):
        corvane.write(tmp_path / "a.png", array)
    assert not (tmp_path / "a.png").exists()
