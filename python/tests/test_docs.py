"""The guide's example runs as written."""
import os
import re
import subprocess
import sys

import corvane
from conftest import PYTHON_DIR, SOURCE_DIR


def test_the_example_runs_and_paints(tmp_path):
    guide = (SOURCE_DIR / "docs" / "python.md").read_text()
    example = re.search(r"## Example\n\n```python\n(.*?)```", guide, re.S).group(1)
    env = dict(os.environ, PYTHONPATH=str(PYTHON_DIR))
    r = subprocess.run([sys.executable, "-c", example], cwd=tmp_path, env=env,
                       capture_output=True, text=True, timeout=120)
    assert r.returncode == 0, r.stderr
    img = corvane.read(tmp_path / "painting.png")
    assert img.shape == (480, 640, 4)
    # Blue paint, and the orange band multiplied over it, both landed.
    assert (img[..., 2] > 150).any() and (img[..., 2] < img[..., 0]).any()
    assert len(set(map(tuple, img[::16, ::16, :3].reshape(-1, 3)))) > 20
