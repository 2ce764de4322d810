"""Shared by the package's tests: the package from this tree, a page per test."""
import pathlib
import sys

import pytest

PYTHON_DIR = pathlib.Path(__file__).resolve().parent.parent
SOURCE_DIR = PYTHON_DIR.parent
sys.path.insert(0, str(PYTHON_DIR))

import corvane  # noqa: E402


def built(name: str) -> pathlib.Path:
    """A file of the build tree the library was loaded from."""
    return pathlib.Path(corvane.library_path).resolve().parent / name


@pytest.fixture
def page():
    with corvane.Page(64, 48) as p:
        corvane.seed(1)
        yield p
