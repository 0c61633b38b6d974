#!/usr/bin/env python3
"""Runs two builds of quorvex on the same inputs and compares everything they give.

For a refactor that must not change a byte: each input is converted by both
programs, with and without -v, under the same name in folders of their own,
and the output file, standard output, standard error and exit status are
compared byte for byte.

The inputs: every test fixture, example and regression input of the source
tree, the real scripts (--real, when the folder is there), the benchmark's
generated scripts (of --bench-kb KB each), and for every extension
--mutations hostile inputs made from those by seeded mutations: small ones,
and ones whose line ends, NUL bytes and long lines fall on and beside the
edges of the 16,384-byte line limit and the 65,536-byte input buffer, in
bytes and in UTF-16 of both byte orders.

Usage: bench/compare_outputs.py --baseline OLD --quorvex NEW [--mutations N] [--seed S] [--jobs J]
Exit status 0 when every input gave the same, 1 otherwise (the first
differences are listed, and the inputs kept under --keep).
Standard library only.
"""

import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import run_benchmarks  # noqa: E402  (its script generators)

EXTENSIONS = ["tts", "tt", "pjs", "tim", "pan", "sb", "zeg", "scr", "ssa", "sub"]
LINE_LIMIT = 16384
CHUNK = 65536

# Pieces that mean something to one reader or another.
TOKENS = [
    b"\r", b"\n", b"\r\n", b"\n\r", b"\0", b"\t", b" ", b"  ", b"\\", b"\\\\", b'"', b",", b",,", b":", b".",
    b";", b"-", b"+", b"{", b"}", b"[", b"]", b"(", b")", b"/", b"/d", b"/D", b"#", b"0", b"00", b"9", b"99",
    b"-1", b"4294967295", b"2147483648", b"99999999999999999999", b"0:00:00.00", b"9:59:59.99", b"10:00:00.00",
    b"1:2:3.4", b"\xef\xbb\xbf", b"\xff\xfe", b"\xfe\xff", b"\x80", b"\xff", b"Dialogue:", b"Style:",
    b"Comment:", b"[Events]", b"[V4 Styles]", b"[Script Info]", b"Format:", b"Marked=", b"sync", b"set",
    b"\\p\\", b"\\i\\", b"SYNC", b"@", b"~", b"%", b"%s", b"%d", b"font", b"style", b"palette", b"FONT",
]


def fixtures():
    """Every input of the source tree, by extension."""
    found = []
    for top in ("tests", "examples"):
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            for f in files:
                ext = f.rsplit(".", 1)[-1].lower() if "." in f else ""
                if ext in EXTENSIONS:
                    found.append(os.path.join(folder, f))
    return sorted(found)


def real_scripts(folder):
    if not folder or not os.path.isdir(folder):
        return []
    return sorted(os.path.join(folder, f) for f in os.listdir(folder)
                  if f.rsplit(".", 1)[-1].lower() in EXTENSIONS)


def ext_of(path):
    return path.rsplit(".", 1)[-1].lower()


def utf16(data, big):
    text = data.decode("latin-1")
    return (b"\xfe\xff" + text.encode("utf-16-be")) if big else (b"\xff\xfe" + text.encode("utf-16-le"))


def mutate(rng, data, pool):
    """One to eight edits of `data`: bytes changed, tokens put in, pieces cut,
    lines repeated or swapped, pieces of other inputs spliced in."""
    b = bytearray(data)
    for _ in range(rng.randint(1, 8)):
        k = rng.random()
        at = rng.randrange(len(b) + 1)
        if k < 0.15 and b:
            b[min(at, len(b) - 1)] = rng.randrange(256)
        elif k < 0.45:
            b[at:at] = rng.choice(TOKENS)
        elif k < 0.55 and b:
            b[at:at + rng.randint(1, 40)] = b""
        elif k < 0.65 and b:
            lines = bytes(b).split(b"\n")
            i = rng.randrange(len(lines))
            lines.insert(rng.randrange(len(lines) + 1), lines[i])
            b = bytearray(b"\n".join(lines))
        elif k < 0.72 and b:
            lines = bytes(b).split(b"\n")
            i, j = rng.randrange(len(lines)), rng.randrange(len(lines))
            lines[i], lines[j] = lines[j], lines[i]
            b = bytearray(b"\n".join(lines))
        elif k < 0.8:
            other = rng.choice(pool)
            s = rng.randrange(len(other) + 1)
            b[at:at] = other[s:s + rng.randint(1, 200)]
        elif k < 0.85:
            b[at:at] = bytes([rng.choice(b"0123456789")]) * rng.randint(1, 30)
        elif k < 0.9:
            b = b[:at]
        elif k < 0.95 and b:
            b = bytearray(bytes(b).replace(b"\n", rng.choice([b"\r", b"\r\n", b"\n\r", b"\0\n"])))
        else:
            b[at:at] = b" " * rng.randint(1, 20) + b"\t"
    return bytes(b)


def at_edges(rng, data, pool):
    """`data` grown past a buffer edge, with a line end, NUL or long line on it."""
    edge = rng.choice([LINE_LIMIT, CHUNK, 2 * CHUNK, CHUNK + LINE_LIMIT, 3 * CHUNK])
    body = bytearray(data or b"x\n")
    while len(body) < edge + 4096:
        body += rng.choice(pool) or b"\n"
    where = edge + rng.randint(-3, 3)
    k = rng.random()
    if k < 0.5:
        body[where:where] = rng.choice([b"\r", b"\n", b"\r\n", b"\0", b"\r\0", b"\\", b'"'])
    elif k < 0.8:
        # A line that ends at, just before or just past the line limit,
        # beginning so that it also crosses the edge.
        n = LINE_LIMIT + rng.randint(-2, 2)
        start = max(0, where - rng.randint(0, n))
        fill = rng.choice([b"a", b" ", b"0", b",", b"\\"])
        body[start:start] = b"\n" + fill * n + rng.choice([b"\n", b"\r", b"\r\n", b""])
    else:
        body = body[:where]
    return bytes(mutate(rng, bytes(body), pool) if rng.random() < 0.3 else body)


def hostile_inputs(ext, seeds, count, rng):
    small = [s for s in seeds if len(s) <= 200000] or [b""]
    pool = [s[:4096] for s in small]
    out = []
    for i in range(count):
        k = rng.random()
        base = rng.choice(small)
        if k < 0.75:
            data = mutate(rng, base[:rng.choice([256, 1024, 8192, 200000])], pool)
        else:
            data = at_edges(rng, base, pool)
        if rng.random() < 0.1:
            data = utf16(data, rng.random() < 0.5)
        out.append(("%s-mutated-%d" % (ext, i), ext, data))
    return out


def run_one(program, folder, name, data, verbose):
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    out_path = path.rsplit(".", 1)[0] + ".qz"
    if os.path.exists(out_path):
        os.remove(out_path)
    cmd = [program] + (["-v"] if verbose else []) + [name]
    try:
        p = subprocess.run(cmd, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        status = p.returncode
        stdout, stderr = p.stdout, p.stderr
    except subprocess.TimeoutExpired:
        status, stdout, stderr = "timeout", b"", b""
    output = None
    if os.path.exists(out_path):
        with open(out_path, "rb") as f:
            output = f.read()
        os.remove(out_path)
    os.remove(path)
    return status, stdout, stderr, output


def compare(args, work, case):
    label, ext, data = case
    name = "in." + ext
    slot = "w%d" % (hash(label) % 64)
    diffs = []
    for verbose in (False, True):
        base = run_one(args.baseline, os.path.join(work, "base", slot, label), name, data, verbose)
        new = run_one(args.quorvex, os.path.join(work, "new", slot, label), name, data, verbose)
        for what, a, b in zip(("exit status", "stdout", "stderr", "output file"), base, new):
            if a != b:
                diffs.append("%s%s" % (what, " (-v)" if verbose else ""))
    shutil.rmtree(os.path.join(work, "base", slot, label), ignore_errors=True)
    shutil.rmtree(os.path.join(work, "new", slot, label), ignore_errors=True)
    return label, ext, data, diffs


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--baseline", required=True, help="the program as it was")
    ap.add_argument("--quorvex", default=os.path.join(ROOT, "build", "release", "quorvex"), help="the program now")
    ap.add_argument("--real", default=os.path.join(ROOT, "..", "shared", "corpus", "real"), help="folder of real scripts")
    ap.add_argument("--mutations", type=int, default=2000, help="hostile inputs per extension")
    ap.add_argument("--bench-kb", type=int, default=1024, help="size of each generated script")
    ap.add_argument("--seed", type=int, default=26)
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("--keep", default="compare-failures", help="folder for the inputs that differ")
    args = ap.parse_args()
    args.baseline = os.path.abspath(args.baseline)
    args.quorvex = os.path.abspath(args.quorvex)

    cases = []
    seeds = {e: [] for e in EXTENSIONS}
    groups = {}
    for path in fixtures() + real_scripts(args.real):
        with open(path, "rb") as f:
            data = f.read()
        group = "real" if path.startswith(os.path.abspath(args.real)) else "fixture"
        cases.append((group + "-" + str(len(cases)), ext_of(path), data))
        seeds[ext_of(path)].append(data)
        groups[group] = groups.get(group, 0) + 1
    for kind in list(run_benchmarks.GENERATORS):
        size = args.bench_kb * 1024
        data, cuts = run_benchmarks.generate(kind, [size], args.seed)
        ext = kind.split("-")[0]
        cases.append(("bench-" + kind, ext, data[:cuts.get(size, len(data))]))
        seeds[ext].append(data[:8192])
        groups["bench"] = groups.get("bench", 0) + 1
    rng = random.Random(args.seed)
    for ext in EXTENSIONS:
        # Each extension's readers also meet the inputs of the others.
        pool = seeds[ext] + [s[:2048] for e in EXTENSIONS if e != ext for s in seeds[e][:3]]
        hostile = hostile_inputs(ext, pool, args.mutations, rng)
        cases += hostile
        groups["hostile"] = groups.get("hostile", 0) + len(hostile)

    work = tempfile.mkdtemp(prefix="quorvex-compare-")
    # Copies of the two programs, so that a build meanwhile changes neither.
    for attr in ("baseline", "quorvex"):
        copy = os.path.join(work, attr)
        shutil.copy2(getattr(args, attr), copy)
        setattr(args, attr, copy)
    failed = []
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for label, ext, data, diffs in pool.map(lambda c: compare(args, work, c), cases):
                if diffs:
                    failed.append((label, ext, data, diffs))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print("inputs compared: %d (%s), each with and without -v" %
          (len(cases), ", ".join("%s %d" % kv for kv in sorted(groups.items()))))
    if not failed:
        print("all identical: output files, standard output, standard error, exit status")
        return 0
    os.makedirs(args.keep, exist_ok=True)
    for label, ext, data, diffs in failed:
        with open(os.path.join(args.keep, label + "." + ext), "wb") as f:
            f.write(data)
    for label, ext, _, diffs in failed[:20]:
        print("DIFFERS %s.%s: %s" % (label, ext, ", ".join(diffs)))
    print("%d inputs differ; kept in %s" % (len(failed), args.keep))
    return 1


if __name__ == "__main__":
    sys.exit(main())
