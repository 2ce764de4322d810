#!/usr/bin/env python3
"""What the Python package costs on top of the engine.

1. layer.pixels = a and back for a 4096 x 4096 layer (128 MB of uint16 RGBA)
   against numpy.copyto of the same bytes, timed in this process.
2. A 500-point stroke through brush.stroke() against the same stroke laid
   from C (BM_HostStroke500 of the benchmark binary, run just before).

    /usr/bin/python3 bench/python_bench.py [--build build] [--threads N]

Prints medians; figures and the machine they came from go in bench/NOTES.md.
"""
from __future__ import annotations

import argparse
import json
import math
import os
import pathlib
import statistics
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent


def median_seconds(fn, runs: int) -> float:
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t0)
    return statistics.median(times)


def pixel_transfer(corvane, np, runs: int) -> None:
    side = 4096
    with corvane.Page(side, side) as page:
        layer = page.layers.add()
        src = np.random.default_rng(1).integers(0, 65536, (side, side, 4), dtype=np.uint16)
        dst = np.empty_like(src)
        np.copyto(dst, src)  # both touched before timing
        ref = median_seconds(lambda: np.copyto(dst, src), runs)

        def set_():
            layer.pixels = src
        put = median_seconds(set_, runs)
        into = median_seconds(lambda: layer.get_pixels(dst), runs)
        fresh = median_seconds(lambda: layer.pixels, runs)
        assert np.array_equal(layer.get_pixels(dst), src)
    mb = src.nbytes / 2**20
    print(f"pixels, {side} x {side} ({mb:.0f} MB), medians of {runs}; "
          f"engine threads {corvane.lib.CRV_GetThreadCount()}")
    print(f"  numpy.copyto                 {ref * 1e3:8.1f} ms")
    for name, t in (("layer.pixels = a", put), ("layer.get_pixels(out)", into),
                    ("layer.pixels (new array)", fresh)):
        print(f"  {name:28} {t * 1e3:8.1f} ms  x{t / ref:.2f} copyto")


def path(n: int = 500) -> list[tuple[float, float]]:
    # The same path as bench/brush/host_stroke_bench.cpp.
    return [(100 + i * 3.6, 1024 + 600 * math.sin(i / 40.0)) for i in range(n)]


def c_stroke(build: pathlib.Path) -> dict | None:
    binary = build / "bench" / "corvane_bench"
    if not binary.exists():
        print(f"  (no {binary}: the C reference is skipped)")
        return None
    out = subprocess.run([str(binary), "--benchmark_filter=BM_HostStroke500",
                          "--benchmark_format=json", "--benchmark_repetitions=5",
                          "--benchmark_report_aggregates_only=true"],
                         capture_output=True, text=True, check=True).stdout
    rows = {b["aggregate_name"]: b for b in json.loads(out)["benchmarks"]
            if b.get("run_type") == "aggregate"}
    return rows["median"]


def stroke(corvane, runs: int, build: pathlib.Path) -> None:
    c = c_stroke(build)
    pts = path()
    corvane.seed(7)
    with corvane.Page(2048, 2048) as page:
        page.layers.add(2)
        corvane.lib.CRV_SetUndoMB(256)
        brush = page.brush(size=32, softness=60, colour=(30, 90, 200))
        dabs = brush.stroke(pts)  # the tool is set once, as in the C case
        py = median_seconds(lambda: brush.stroke(pts), runs)
    print(f"stroke, 500 points, 32 px soft tip, {dabs} dabs, 2048 x 2048, medians of {runs}")
    print(f"  brush.stroke (Python)        {py * 1e3:8.2f} ms")
    if c:
        c_ms = c["real_time"]
        assert int(c["dabs"]) == dabs, (c["dabs"], dabs)
        print(f"  the same stroke from C       {c_ms:8.2f} ms  (dab calls {c['dab_ms']:.2f} ms)")
        print(f"  Python overhead              {(py * 1e3 / c_ms - 1) * 100:+8.1f} %")


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", type=pathlib.Path, default=ROOT / "build")
    ap.add_argument("--runs", type=int, default=9)
    ap.add_argument("--threads", type=int, default=0, help="engine threads (0: all cores)")
    a = ap.parse_args()
    os.environ.setdefault("CORVANE_LIBRARY", str(a.build / "libcorvane.so"))
    sys.path.insert(0, str(ROOT / "python"))
    import numpy as np
    import corvane
    corvane.lib.CRV_SetThreadCount(a.threads)
    pixel_transfer(corvane, np, a.runs)
    stroke(corvane, a.runs * 3, a.build)
    return 0


if __name__ == "__main__":
    sys.exit(main())
