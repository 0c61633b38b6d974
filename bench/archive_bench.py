#!/usr/bin/env python3
"""Scale benchmark: a whole archive converted into another folder.

Generates an archive of --files scripts (default 100,000) of the usual sizes
(2 to 60 KB, all ten extensions, three folders deep, from a fixed seed),
then times, in the same run and alternating, `cp -r TREE OUT2` against

    quorvex --quiet --recursive --output-dir=OUT --jobs=N TREE

for N = 1, 2, 4, 8 and 0 (one per core), in elapsed time (threads run
side by side). Peak memory is read from /proc while the program is still
alive: a pipe named as the last file holds it when everything else is done.
The outputs of --jobs=0 must equal those of --jobs=1 byte for byte.

Targets (on a machine of 4 or more cores): --jobs=0 at most 0.5x cp -r,
--jobs=1 at most 1x, peak memory at most 64 MiB, and the outputs equal.

Usage: bench/archive_bench.py [--quorvex PATH] [--files N] [--runs R] [--workdir DIR]
Exit status: 0 when every target holds, 2 when some target missed, 1 when
the program failed or the outputs differ. Standard library only. The
archive goes under --workdir (default: a fresh folder under the system's
temporary folder) and is removed at the end.
"""

import argparse
import errno
import hashlib
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_benchmarks import generate  # noqa: E402  (the same well-formed scripts)

EXTS = ["tts", "tt", "pjs", "tim", "pan", "sb", "zeg", "scr", "ssa", "sub"]
KB = 1000
MIB = 1 << 20


def make_archive(root, files, seed):
    """Writes the archive; returns the number of bytes."""
    rng = random.Random(seed)
    # One script per extension, long enough for the largest file, with a
    # boundary every kilobyte or so to cut it at.
    sources = {}
    for k, ext in enumerate(EXTS):
        sizes = list(range(2 * KB, 61 * KB, KB))
        data, cuts = generate(ext, sizes, seed + k)
        sources[ext] = (data, cuts)
    total = 0
    for i in range(files):
        ext = EXTS[i % len(EXTS)]
        data, cuts = sources[ext]
        size = cuts[rng.randrange(2, 61) * KB]
        a, b, c = (i // 100) % 10, (i // 1000) % 10, (i // 10000) % 10
        folder = os.path.join(root, "d%d" % c, "e%d" % b, "f%d" % a)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "s%06d.%s" % (i, ext)), "wb") as f:
            f.write(data[:size])
        total += size
    return total


def timed(cmd, cwd=None):
    t0 = time.perf_counter()
    p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return time.perf_counter() - t0, p.returncode, p.stderr


def peak_memory(cmd, fifo):
    """VmHWM (bytes) of `cmd`, read when it opens `fifo`, its last file."""
    os.mkfifo(fifo)
    try:
        p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while True:
            try:
                fd = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
                break
            except OSError as e:
                if e.errno != errno.ENXIO:
                    raise
            if p.poll() is not None:
                raise RuntimeError("quorvex ended (exit %d) before it opened its last file" % p.returncode)
            time.sleep(0.005)
        try:
            with open("/proc/%d/status" % p.pid) as f:
                hwm = [int(l.split()[1]) for l in f if l.startswith("VmHWM:")][0] * 1024
        finally:
            os.close(fd)
        p.wait()
        return hwm
    finally:
        os.unlink(fifo)


def digest(root):
    h = hashlib.sha256()
    for folder, dirs, names in os.walk(root):
        dirs.sort()
        for n in sorted(names):
            p = os.path.join(folder, n)
            h.update(os.path.relpath(p, root).encode())
            with open(p, "rb") as f:
                h.update(f.read())
    return h.hexdigest()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--quorvex", default=os.path.join(here, "..", "build", "bench", "quorvex"))
    ap.add_argument("--files", type=int, default=100000)
    ap.add_argument("--runs", type=int, default=3, help="timed runs of each; the best counts")
    ap.add_argument("--jobs", default="1,2,4,8,0")
    ap.add_argument("--seed", type=int, default=24)
    ap.add_argument("--workdir")
    args = ap.parse_args()
    quorvex = os.path.abspath(args.quorvex)
    jobs = [int(j) for j in args.jobs.split(",")]

    wd = tempfile.mkdtemp(prefix="quorvex-archive-", dir=args.workdir)
    try:
        tree = os.path.join(wd, "tree")
        t0 = time.perf_counter()
        total = make_archive(tree, args.files, args.seed)
        folders = sum(1 for _, dirs, _ in os.walk(tree) if not dirs)
        print("archive: %s scripts, %.1f MB (%.1f KB each), %s folders three deep; made in %.1f s"
              % (format(args.files, ","), total / 1e6, total / args.files / KB, format(folders, ","),
                 time.perf_counter() - t0))
        print("machine: %d cores" % os.cpu_count())

        def out(n):
            return os.path.join(wd, "out%d" % n)

        best = {"cp": float("inf")}
        best.update({j: float("inf") for j in jobs})
        failed = False
        for _ in range(args.runs):
            shutil.rmtree(os.path.join(wd, "copy"), ignore_errors=True)
            t, rc, _ = timed(["cp", "-r", tree, os.path.join(wd, "copy")])
            best["cp"] = min(best["cp"], t)
            for j in jobs:
                shutil.rmtree(out(j), ignore_errors=True)
                t, rc, err = timed([quorvex, "--quiet", "--recursive", "--output-dir=" + out(j), "--jobs=%d" % j, tree])
                if rc != 0:
                    print("quorvex --jobs=%d: exit %d\n%s" % (j, rc, err.decode(errors="replace")[-2000:]))
                    failed = True
                best[j] = min(best[j], t)
        shutil.rmtree(os.path.join(wd, "copy"), ignore_errors=True)

        print("\n| run | time | x cp -r |")
        print("|---|---|---|")
        print("| cp -r | %.2f s | 1.00 |" % best["cp"])
        for j in jobs:
            print("| --jobs=%d | %.2f s | %.2f |" % (j, best[j], best[j] / best["cp"]))

        same = 1 in jobs and 0 in jobs and digest(out(0)) == digest(out(1))
        for j in jobs:
            shutil.rmtree(out(j), ignore_errors=True)
        fifo = os.path.join(wd, "zz-last.pjs")
        hwm = {}
        for j in sorted({1, 0} & set(jobs)):
            hwm[j] = peak_memory([quorvex, "--quiet", "--recursive", "--output-dir=" + out(9), "--jobs=%d" % j,
                                  tree, fifo], fifo)
            shutil.rmtree(out(9), ignore_errors=True)
        for j, m in hwm.items():
            print("peak memory --jobs=%d: %.1f MiB" % (j, m / MIB))

        misses = []
        if os.cpu_count() >= 4 and 0 in jobs and best[0] > 0.5 * best["cp"]:
            misses.append("--jobs=0 over 0.5x cp -r")
        if 1 in jobs and best[1] > 1.0 * best["cp"]:
            misses.append("--jobs=1 over 1x cp -r")
        if any(m > 64 * MIB for m in hwm.values()):
            misses.append("peak memory over 64 MiB")
        print("outputs of --jobs=0 and --jobs=1: %s" % ("byte-identical" if same else "DIFFERENT"))
        for m in misses:
            print("missed: " + m)
        if failed or not same:
            return 1
        return 2 if misses else 0
    finally:
        shutil.rmtree(wd, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
