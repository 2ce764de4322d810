"""The generated declarations stay in step with the header and the library."""
import os
import pathlib
import re
import subprocess
import sys

import corvane
from corvane._declarations import DECLARATIONS
from conftest import PYTHON_DIR, SOURCE_DIR


def test_generated_declarations_match_the_header():
    r = subprocess.run([sys.executable, str(PYTHON_DIR / "gen_declarations.py"), "--check"],
                       capture_output=True, text=True)
    assert r.returncode == 0, r.stderr


def test_every_listed_export_is_declared_and_resolves():
    listed = set()
    for line in (SOURCE_DIR / "src" / "exports" / "exports.list").read_text().splitlines():
        line = line.split("#")[0].strip()
        if line:
            listed.add(line)
    declared = [d[0] for d in DECLARATIONS]
    assert len(declared) == len(set(declared))
    assert set(declared) == listed
    assert corvane._lib.missing_exports == []


def test_a_declared_signature_reaches_the_engine():
    # CRV_Floor takes and returns a float: a wrong declaration would garble it.
    assert corvane.lib.CRV_Floor(-0.5) == -1.0
    assert corvane.lib.CRV_Floor(2.7) == 2.0
    header = (SOURCE_DIR / "include" / "corvane.h").read_text()
    want = tuple(int(re.search(rf"CORVANE_VERSION_{k} (\d+)", header).group(1))
                 for k in ("MAJOR", "MINOR", "PATCH"))
    assert corvane.version() == want


def test_the_library_is_the_one_asked_for():
    want = os.environ.get("CORVANE_LIBRARY")
    if want:
        assert pathlib.Path(corvane.library_path).resolve() == pathlib.Path(want).resolve()


def test_callback_types_carry_python_functions(page, tmp_path):
    from corvane._declarations import CRV_LuaDebugCallback
    script = tmp_path / "hello.lua"
    script.write_text('print("page " .. width .. " x " .. height)\n')
    seen = []
    callback = CRV_LuaDebugCallback(lambda text, user: seen.append(text.decode()))
    corvane.lib.CRV_SetLuaDebugCallback(callback, None)
    try:
        corvane.lib.CRV_IPLAllocSrcBuffer32()
        corvane.lib.CRV_IPLAllocDstBuffer32()
        corvane.lib.CRV_LuaFilterRun(str(script).encode(), *[0] * 15)
    finally:
        corvane.lib.CRV_SetLuaDebugCallback(CRV_LuaDebugCallback(), None)  # the null callback
    assert [t.strip() for t in seen] == ["page 64 x 48"]
