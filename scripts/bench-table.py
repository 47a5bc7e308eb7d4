#!/usr/bin/env python3
"""Runs the peer benchmarks and prints one table: ours beside each peer.

    scripts/bench-table.py [--build DIR] [--core N] [--reps R] [--only NAME,...]

Every row runs in the same process run as its peer, pinned to one core (taskset),
one thread each unless the row says otherwise, R repetitions (default 3): the table
gives the min and median of ours and of the peer, the ratio peer / ours of the
medians (above 1: ours is faster) and what was compared (the answers, the error,
the output). Build the programs first with `./dev.sh bench`. Timings on a machine
that other work loads are noisy: read the min column, and re-run on a quiet one.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

# (program, benchmark filter, rows) where each row is
# (label, ours name, peer name or None, counters to show).
# Names are the benchmark names without their repetition, iteration and timing
# parts ("/iterations:1", "/repeats:3", "/real_time").
GROUPS = [
    ("bench_distance", "Dist1",
     [("distance, band points, vs Open3D", "BM_Dist1_Ours_Unsigned/grid:0",
       "BM_Dist1_Open3D_Unsigned/grid:0", ["differ", "max_diff"]),
      ("distance, grid nodes in order, vs Open3D", "BM_Dist1_Ours_Unsigned/grid:1",
       "BM_Dist1_Open3D_Unsigned/grid:1", ["differ", "max_diff"]),
      ("distance, band points, vs CGAL", "BM_Dist1_Ours_Unsigned/grid:0",
       "BM_Dist1_CGAL_Unsigned/grid:0", ["differ", "max_diff"]),
      ("distance, grid nodes, vs CGAL", "BM_Dist1_Ours_Unsigned/grid:1",
       "BM_Dist1_CGAL_Unsigned/grid:1", ["differ", "max_diff"]),
      ("distance, grid walk (hint), vs CGAL hinted", "BM_Dist1_Ours_UnsignedWalk/grid:1",
       "BM_Dist1_CGAL_UnsignedWalk/grid:1", ["differ", "max_diff"]),
      ("signed distance, band (vs our unsigned)", "BM_Dist1_Ours_Signed/grid:0",
       "BM_Dist1_Ours_Unsigned/grid:0", ["wrong_sign", "differ"]),
      ("signed distance, grid (vs our unsigned)", "BM_Dist1_Ours_Signed/grid:1",
       "BM_Dist1_Ours_Unsigned/grid:1", ["wrong_sign", "differ"]),
      ("signed distance, grid walk (vs our unsigned)", "BM_Dist1_Ours_SignedWalk/grid:1",
       "BM_Dist1_Ours_Unsigned/grid:1", ["wrong_sign", "differ"])]),
    ("bench_stl_read", "BM_MeshRead/threads:1/cold:0|BM_PlainReadReusedBuffer|BM_MemcpyFileBytes|"
     "BM_AssimpJoinIdenticalVerticesWithoutNormals/cold:0",
     [("STL read + weld 1M facets vs aligned read (floor)", "BM_MeshRead/threads:1/cold:0",
       "BM_PlainReadReusedBuffer", ["vertices", "floor_ms", "memcpy_ms", "x_floor"]),
      ("STL floor: aligned read vs memcpy of the bytes", "BM_PlainReadReusedBuffer", "BM_MemcpyFileBytes", []),
      ("STL read + weld vs Assimp (no normals, joined)", "BM_MeshRead/threads:1/cold:0",
       "BM_AssimpJoinIdenticalVerticesWithoutNormals/cold:0", ["vertices"])]),
    ("bench_decimate", "/input:0",
     [("decimate 1M->100k: queue quadric vs CGAL Lindstrom-Turk", "BM_MeshChangerQuadric/input:0/threads:1",
       "BM_CgalLindstromTurk/input:0", ["out_tris", "hausdorff"]),
      ("decimate 1M->100k: queue quadric vs CGAL Garland-Heckbert", "BM_MeshChangerQuadric/input:0/threads:1",
       "BM_CgalGarlandHeckbert/input:0", ["out_tris", "hausdorff"]),
      ("decimate 1M->100k: threshold sweep vs CGAL Lindstrom-Turk", "BM_Decimator/input:0/keep_border:0",
       "BM_CgalLindstromTurk/input:0", ["out_tris", "hausdorff"]),
      ("decimate 1M->100k: threshold sweep vs CGAL Garland-Heckbert", "BM_Decimator/input:0/keep_border:0",
       "BM_CgalGarlandHeckbert/input:0", ["out_tris", "hausdorff"])]),
    ("bench_kdtree", "",
     [("KD-tree build vs nanoflann", "BM_KDtreeBuild/threads:1/first:1", "BM_NanoflannBuild/threads:1/first:1", []),
      ("KD-tree nearest vs nanoflann", "BM_KDtreeNearest/1", "BM_NanoflannNearest/1", []),
      ("KD-tree 6 nearest vs nanoflann", "BM_KDtreeKNearest6/1", "BM_NanoflannKNearest6/1", []),
      ("KD-tree radius vs nanoflann", "BM_KDtreeRadius/1", "BM_NanoflannRadius/1", [])]),
    ("bench_builders", "BM_FullFramework/cell_x100:12/threads:(1|2)/",
     [("framework 300k arch at 0.12 mm: 2 threads vs 1", "BM_FullFramework/cell_x100:12/threads:2",
       "BM_FullFramework/cell_x100:12/threads:1", ["faces_out", "mesh_digest"])]),
]


def normalise(name):
    """A benchmark's name without its repetition, iteration and timing parts."""
    keep = [p for p in name.split("/") if not p.startswith(("repeats:", "iterations:", "min_time:"))
            and p not in ("real_time", "process_time", "manual_time")]
    return "/".join(keep)


def run(program, filt, core, reps, extra_cpus):
    out = tempfile.NamedTemporaryFile(suffix=".json", delete=False).name
    cpus = str(core) if not extra_cpus else ",".join(str(c) for c in range(core, core + 1 + extra_cpus))
    cmd = ["taskset", "-c", cpus, program, "--benchmark_out=" + out, "--benchmark_out_format=json",
           "--benchmark_repetitions=%d" % reps]
    if filt:
        cmd.append("--benchmark_filter=" + filt)
    print("running:", " ".join(cmd), file=sys.stderr, flush=True)
    subprocess.run(cmd, stdout=subprocess.DEVNULL, check=False)
    try:
        return parse(out)
    finally:
        os.unlink(out)


def parse(path):
    """The rows of a benchmark program's JSON output, by normalised name."""
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError):
        return {}
    rows = {}
    for b in data.get("benchmarks", []):
        name = normalise(b.get("run_name", b["name"]))
        r = rows.setdefault(name, {"times": [], "aggregates": {}, "counters": {}, "error": None,
                                   "unit": b.get("time_unit", "ns")})
        if b.get("error_occurred"):
            r["error"] = b.get("error_message", "error")
        if b.get("run_type") == "aggregate":
            # Rows that report their aggregates only: their min and median.
            r["aggregates"][b.get("aggregate_name", "")] = b.get("real_time", 0.0)
            if b.get("aggregate_name") == "median":
                for k, v in b.items():
                    if isinstance(v, (int, float)) and k not in ("real_time", "cpu_time", "iterations", "repetitions",
                                                                  "repetition_index", "threads", "family_index",
                                                                  "per_family_instance_index"):
                        r["counters"].setdefault(k, v)
            continue
        r["times"].append(b.get("real_time", 0.0))
        for k, v in b.items():
            if isinstance(v, (int, float)) and k not in ("real_time", "cpu_time", "iterations", "repetitions",
                                                          "repetition_index", "threads", "family_index",
                                                          "per_family_instance_index"):
                r["counters"][k] = v
    return rows


def ms(row):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[row["unit"]]
    t = sorted(x * scale for x in row["times"])
    if not t:
        agg = row.get("aggregates", {})
        if "median" not in agg:
            return None, None
        return agg.get("min", agg["median"]) * scale, agg["median"] * scale
    return t[0], t[len(t) // 2]


def fmt(v):
    if v is None:
        return "-"
    return "%.4g" % v


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build-bench"))
    ap.add_argument("--core", type=int, default=0)
    ap.add_argument("--reps", type=int, default=3)
    ap.add_argument("--only", default="", help="comma-separated program names (bench_distance, ...)")
    ap.add_argument("--json", action="append", default=[], metavar="PROGRAM=FILE",
                    help="take a program's rows from its --benchmark_out JSON instead of running it")
    args = ap.parse_args()
    only = set(x for x in args.only.split(",") if x)
    given = dict(j.split("=", 1) for j in args.json)
    lines = ["| row | ours min / median ms | peer min / median ms | ratio (medians) | compared |",
             "| --- | --- | --- | --- | --- |"]
    for program, filt, rows in GROUPS:
        if only and program not in only:
            continue
        path = os.path.join(args.build, "benchmarks", program)
        if program in given:
            results = parse(given[program])
        elif not os.access(path, os.X_OK):
            lines.append("| %s | not built | | | |" % program)
            continue
        else:
            # The framework's two-thread row needs a second core (--core and the next).
            results = run(path, filt, args.core, args.reps, 1 if program == "bench_builders" else 0)
        for label, ours, peer, keys in rows:
            o = results.get(ours)
            p = results.get(peer) if peer else None
            if not o:
                lines.append("| %s | missing | | | |" % label)
                continue
            omin, omed = ms(o)
            pmin, pmed = ms(p) if p else (None, None)
            ratio = pmed / omed if pmed and omed else None
            shown = []
            for side, row in (("ours", o), ("peer", p)):
                if not row:
                    continue
                if row["error"]:
                    shown.append("%s FAILED: %s" % (side, row["error"]))
                vals = ["%s=%s" % (k, fmt(row["counters"][k])) for k in keys if k in row["counters"]]
                if vals:
                    shown.append("%s: %s" % (side, " ".join(vals)))
            lines.append("| %s | %s / %s | %s / %s | %s | %s |" % (label, fmt(omin), fmt(omed), fmt(pmin), fmt(pmed),
                                                                   fmt(ratio), "; ".join(shown)))
    print("\n".join(lines))


if __name__ == "__main__":
    main()
