"""The package installs with pip from the tree, offline, and works from the install."""
import os
import shutil
import subprocess
import sys

import pytest

import corvane
from conftest import PYTHON_DIR


def test_pip_installs_the_package(tmp_path):
    if subprocess.run([sys.executable, "-m", "pip", "--version"], capture_output=True).returncode:
        pytest.skip("pip is not installed")
    # A copy, so the build leaves nothing in the source tree.
    source = tmp_path / "src"
    shutil.copytree(PYTHON_DIR, source, ignore=shutil.ignore_patterns("tests", "__pycache__"))
    target = tmp_path / "site"
    r = subprocess.run([sys.executable, "-m", "pip", "install", "--quiet", "--no-index",
                        "--no-deps", "--no-build-isolation", "--target", str(target),
                        str(source)], capture_output=True, text=True, timeout=300,
                       env=dict(os.environ, PIP_DISABLE_PIP_VERSION_CHECK="1"))
    assert r.returncode == 0, r.stdout + r.stderr
    code = ("import corvane, sys\n"
            "assert corvane.__file__.startswith(sys.argv[1]), corvane.__file__\n"
            "with corvane.Page(8, 8) as p: print(p.composite()[0, 0, 3])")
    env = dict(os.environ, PYTHONPATH=str(target),
               CORVANE_LIBRARY=os.environ.get("CORVANE_LIBRARY", corvane.library_path))
    r = subprocess.run([sys.executable, "-c", code, str(target)], capture_output=True, text=True,
                       env=env, cwd=tmp_path, timeout=60)
    assert r.returncode == 0, r.stderr
    assert r.stdout.strip() == "65535"
