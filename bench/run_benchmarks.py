#!/usr/bin/env python3
"""Whole-process benchmarks of quorvex against plain copies of the same bytes.

For each of the ten extensions it generates a realistic, well-formed script of
about 64 MB (and prefixes of it of about 8 and 32 MB) from a fixed seed, then
times `quorvex FILE` against `dd if=FILE of=OUT bs=64K`, a block copy through
user space, in the same run (`cat FILE > OUT` is shown beside it) and prints
the time, the throughput, the multiple of dd and the peak memory. With
--baseline it times a second build in the same runs and prints its throughput
and multiple of dd beside the first one's.

Targets (for the build under --quorvex): the large script within 6x dd (the
goal, 3x, is shown but not held to), doubling the input at most 2.3x the time,
peak memory flat in the input size (the SubSonic reader may keep an index of
at most 16 bytes a line), the -v echo costing no more than the bytes it adds,
and one run over 10,000 small scripts at most 2x `cp -r` of their folder.

Every figure is the best of several runs: other work on the machine only ever
slows a run down.

Usage: bench/run_benchmarks.py [--quorvex PATH] [--baseline PATH] [--runs N] [--size-mb M] ...
Exit status: 0 when every target holds, 2 when some target missed, 1 when the
build under test was killed by a signal (or the harness itself failed).
Standard library only. Temporary data goes under --workdir (default: a fresh
folder under the system's temporary folder) and is removed at the end.
"""

import argparse
import errno
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

MB = 1 << 20

WORDS = (
    "the a you I we it what this that is are was be not no yes here there now then come go "
    "look wait stop run where why how who never always again tonight tomorrow captain ship "
    "sword dragon ball power energy planet master friend enemy father mother brother sister "
    "fight protect believe remember promise forget listen hurry quiet strong weak alone "
    "together everyone nobody something nothing anything really maybe please thank sorry "
    "right left behind above below inside outside village forest mountain river castle"
).split()
NAMES = ["Goku", "Vegeta", "Bulma", "Krillin", "Piccolo", "Gohan", "Kagome", "Miroku", "Sango", "Shippo"]
STYLES = ["Main", "Top", "Sign", "Song", "Narr"]


class Gen:
    """Deterministic text pieces shared by the format generators."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        r = self.rng
        self.texts = []
        for _ in range(4096):
            words = [r.choice(WORDS) for _ in range(r.randint(3, 10))]
            words[0] = words[0].capitalize()
            t = " ".join(words) + r.choice([".", "!", "?", "...", ",", ""])
            k = r.random()
            if k < 0.04:
                t = "[" + t + "]"
            elif k < 0.07:
                t = "..." + t
            self.texts.append(t)

    def text(self):
        return self.texts[self.rng.randrange(4096)]

    def name(self):
        return NAMES[self.rng.randrange(len(NAMES))]


def hms(cs):
    """Hundredths as H:MM:SS.FF (one hour digit while below ten hours)."""
    s, f = divmod(cs, 100)
    return "%d:%02d:%02d.%02d" % (s // 3600, s // 60 % 60, s % 60, f)


# Each generator yields (text, boundary) pieces; a prefix may be cut after a
# piece whose boundary flag is true, so that every prefix stays well-formed.
# Times restart every "episode" so that they stay in the usual range.

def episodes(g, per=400):
    ep = 0
    while True:
        ep += 1
        t = g.rng.randint(200, 3000)
        for i in range(per):
            start = t
            dur = g.rng.randint(80, 450)
            t += dur + g.rng.randint(0, 250)
            yield ep, i, start, start + dur


def gen_tts(g, old):
    yield "# TurboTitle script\n# generated for timing\n\n", True
    for ep, i, s, e in episodes(g):
        if i == 0:
            yield "\n# Episode %d\n" % ep, True
        if g.rng.random() < 0.05:
            e += 300  # runs into the next event: the held line gets cut
        text = g.text()
        if old:
            yield "%s,%s,%s\n" % (hms(s), hms(e), text), True
        else:
            yield "%s,%s,%s %s\n" % (hms(s), hms(e), g.name(), text), True
        if g.rng.random() < 0.03:
            yield "\n", True


def gen_pjs(g):
    yield "Phoenix Japanimation Society script\n\n", True
    for ep, i, s, e in episodes(g):
        if i == 0:
            yield "# Part %d\n" % ep, True
        yield '%d,%d,"%s"\n' % (s // 10, e // 10, g.text()), True


def gen_pan(g):
    yield "/f 1\n/s 2\n", True
    for ep, i, s, e in episodes(g):
        sec, cs = divmod(s, 100)
        yield "/d %d %d\n" % (sec, cs), False
        yield g.text() + "\n", False
        if g.rng.random() < 0.4:
            yield g.text() + "\n", False
        sec, cs = divmod(e, 100)
        yield "/d %d %d\n" % (sec, cs), False
        k = g.rng.random()
        if k < 0.05:
            yield "/c\n", False
        elif k < 0.1:
            yield "/f 2\n", False
        yield "\n", True


def gen_sb(g):
    n = 0
    for ep, i, s, e in episodes(g):
        n += 1
        s //= 100
        e //= 100
        lines = [str(n), "0", "1", "", str(s // 3600), str(s // 60 % 60), str(s % 60),
                 str(e // 3600), str(e // 60 % 60), str(e % 60), g.text(),
                 g.text() if g.rng.random() < 0.5 else "", "", "", ""]
        yield "\r\n".join(lines) + "\r\n", True


def gen_zeg(g):
    yield "; ZeroG script\n", True
    for n in range(16):
        yield "C%d (%d %d %d)\n" % (n, g.rng.randrange(256), g.rng.randrange(256), g.rng.randrange(256)), True
    for font in ("Arial", "Times", "Helvetica"):
        yield "F %s %s 24\n" % (font, font), True
    for k, st in enumerate(STYLES):
        yield "S %s %s 0 64 576 %d 460 %d %d 15 0 0 10 10 1.50 0\n" % (
            st, ("Arial", "Times", "Helvetica")[k % 3], 380 + k * 10, k % 5, k % 4), True
    yield "\n", True
    for ep, i, s, e in episodes(g):
        st = STYLES[g.rng.randrange(len(STYLES))] if g.rng.random() < 0.7 else "DEFAULT"
        yield "E %d %s %s %s %s %s\n" % (i + 1, hms(s), hms(e), st, g.name(), g.text()), True


def gen_scr(g):
    yield "]font Geneva\n]size 18\n", True
    for ep, i, s, e in episodes(g):
        if i == 0 and ep > 1:
            yield "]reel %d\n" % ep, True
        yield "/%d\n" % (s // 10), True
        yield g.text() + "\n", True
        if g.rng.random() < 0.4:
            yield g.text() + "\n", True
        yield "/%d\n" % (e // 10), True
        if g.rng.random() < 0.05:
            yield "/x\n", True


def gen_ssa(g):
    head = [
        "[Script Info]",
        "; Script generated for timing",
        "Title: Generated",
        "Original Script: quorvex bench",
        "ScriptType: v4.00",
        "Collisions: Normal",
        "PlayResY: 480",
        "Timer: 100.0000",
        "",
        "[V4 Styles]",
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, TertiaryColour, BackColour, "
        "Bold, Italic, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, AlphaLevel, Encoding",
        "Style: *Default,Arial,28,16777215,65535,65535,-2147483640,-1,0,1,2,2,2,30,30,20,0,0",
    ]
    for k, st in enumerate(STYLES):
        head.append("Style: %s,Times New Roman,%d,65535,65535,65535,0,0,%d,1,2,0,%d,%d,%d,%d,0,0"
                    % (st, 20 + k, k % 2, k % 4, 10 * k, 20, 15 + k))
    head += ["", "[Events]",
             "Format: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text"]
    yield "\r\n".join(head) + "\r\n", True
    for ep, i, s, e in episodes(g):
        st = "*Default" if g.rng.random() < 0.6 else STYLES[g.rng.randrange(len(STYLES))]
        kind = "Dialogue" if g.rng.random() < 0.97 else "Comment"
        margin = "0000" if g.rng.random() < 0.8 else "0032"
        yield "%s: Marked=0,%s,%s,%s,%s,%s,0000,0000,,%s\r\n" % (
            kind, hms(s), hms(e), st, g.name(), margin, g.text()), True


def gen_sub(g, stops=True):
    n = 0
    pending = []  # stop lines not yet written
    for ep, i, s, e in episodes(g):
        n += 1
        text = g.text()
        k = g.rng.random()
        if k < 0.05:
            text = "\\i\\" + text
        elif k < 0.07:
            text = text + " \\b\\"
        yield "%d %d.%02d %s\n" % (n, s // 100, s % 100, text), not stops
        if not stops:
            continue
        pending.append("%d %d.%02d\n" % (n, e // 100, e % 100))
        # Usually the stop line follows; sometimes the next start comes first.
        if g.rng.random() < 0.8 or len(pending) > 2:
            while pending:
                yield pending.pop(0), not pending


GENERATORS = {
    "tts": lambda g: gen_tts(g, False),
    "tt": lambda g: gen_tts(g, True),
    "pjs": gen_pjs,
    "tim": gen_pjs,
    "pan": gen_pan,
    "sb": gen_sb,
    "zeg": gen_zeg,
    "scr": gen_scr,
    "ssa": gen_ssa,
    "sub": gen_sub,
    "sub-nostop": lambda g: gen_sub(g, False),
}


def generate(kind, sizes, seed):
    """The script bytes and, for each size, the length of its prefix."""
    g = Gen(seed)
    parts, total, cuts = [], 0, {}
    want = sorted(sizes)
    for piece, boundary in GENERATORS[kind](g):
        parts.append(piece)
        total += len(piece)
        if boundary:
            while want and total >= want[0]:
                cuts[want.pop(0)] = total
            if not want:
                break
    return "".join(parts).encode("latin-1"), cuts


# "cpu": user + system time of the child, which leaves out the time it
# waited for a processor on a busy machine; "wall": elapsed time.
CLOCK = "cpu"


def run(cmd, stdout=subprocess.DEVNULL, cwd=None):
    """Time (by CLOCK), peak resident memory (KiB; includes the forking
    parent's) and exit code of one child."""
    t0 = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=stdout, stderr=subprocess.DEVNULL, cwd=cwd)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t0
    p.returncode = os.waitstatus_to_exitcode(status)
    spent = usage.ru_utime + usage.ru_stime if CLOCK == "cpu" else wall
    return spent, usage.ru_maxrss, p.returncode


def peak_memory(quorvex, script, folder):
    """Peak resident memory (KiB) of converting `script`, read while the
    process is still alive.

    The rusage of a child counts the memory of the process it was forked
    from, so instead a FIFO with the same extension is passed as a second
    file: quorvex blocks opening it once the first file is done, its
    high-water mark is read then, and closing the FIFO lets it finish.
    """
    fifo = os.path.join(folder, "peak" + script[script.rfind("."):])
    try:
        return peak_at_fifo([quorvex, script, fifo], fifo) // 1024
    finally:
        out = fifo[: fifo.rfind(".")] + ".qz"
        if os.path.exists(out):
            os.unlink(out)


def peak_at_fifo(cmd, fifo):
    """VmHWM (bytes) of `cmd`, read when it opens `fifo`, a FIFO made here
    that it names as its last file."""
    os.mkfifo(fifo)
    try:
        p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Opened without blocking, and again until the program opens its end,
        # so that a run which ends before it gets there is noticed, not waited for.
        while True:
            try:
                fd = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
                break
            except OSError as e:
                if e.errno != errno.ENXIO:
                    raise
            if p.poll() is not None:
                raise RuntimeError("%s ended (exit %d) before it opened %s"
                                   % (" ".join(os.path.basename(c) for c in cmd[:2]), p.returncode,
                                      os.path.basename(fifo)))
            time.sleep(0.001)
        try:
            with open("/proc/%d/status" % p.pid) as f:
                hwm = [int(l.split()[1]) for l in f if l.startswith("VmHWM:")][0] * 1024
        finally:
            os.close(fd)
        p.wait()
        return hwm
    finally:
        os.unlink(fifo)


def best(runs, cmd, stdout_path=None, cwd=None, before=None):
    times, rss, rc = [], [], 0
    for _ in range(runs):
        if before:
            before()
        if stdout_path:
            with open(stdout_path, "wb") as out:
                w, m, rc = run(cmd, out, cwd)
        else:
            w, m, rc = run(cmd, cwd=cwd)
        times.append(w)
        rss.append(m)
    return min(times), min(rss), rc


def count_lines(data):
    # Line ends as quorvex counts them: CR, LF or CR LF.
    return data.count(b"\n") + data.count(b"\r") - data.count(b"\r\n")


# Targets for the build under test.
FLOOR = 6.0        # the large script at most this many times dd
GOAL = 3.0         # where it should be; shown, not held to
DOUBLING = 2.3     # time(full size) / time(half size) at most
INDEX_BYTES = 16   # SubSonic's index, bytes per input line at most
FLAT_KIB = 4096    # other readers: peak memory grows less than this from 1/8 to full size
SMALL_FILES = 2.0  # the small-file batch at most this many times cp -r


def check(results, name, ok, detail):
    results.append((name, ok, detail))


def crashed(code):
    """A child killed by a signal (a negative code from waitstatus_to_exitcode)."""
    return code < 0


def bench_format(kind, args, wd, results):
    """Times one kind of script; returns its row of figures."""
    ext = "sub" if kind.startswith("sub") else kind
    big = args.size_mb * MB
    sizes = [big // 8, big // 2, big]
    data, cuts = generate(kind, sizes, args.seed)
    folder = os.path.join(wd, kind)
    os.makedirs(folder, exist_ok=True)
    files = {}
    for sz in sizes:
        path = os.path.join(folder, "s%d.%s" % (sz // MB, ext))
        with open(path, "wb") as f:
            f.write(data[:cuts[sz]])
        files[sz] = path
    lines = {sz: count_lines(data[:cuts[sz]]) for sz in sizes}
    del data
    q, r = args.quorvex, args.runs
    f_big, f_half, f_small = files[big], files[big // 2], files[big // 8]
    out_big = f_big[: f_big.rfind(".")] + ".qz"
    copy = os.path.join(folder, "copy")

    m_big = peak_memory(q, f_big, folder)
    m_small = peak_memory(q, f_small, folder)
    _, _, rc = best(1, [q, f_big])  # the output the echo runs and the baseline are compared with
    with open(out_big, "rb") as f:
        plain = f.read()
    out_bytes = len(plain)
    # The baseline reads the same bytes under a name of its own, so that it
    # writes (and the run before it removes) an output file of its own, as
    # the build under test does.
    f_base = os.path.join(folder, "base." + ext)
    out_base = os.path.join(folder, "base.qz")
    os.link(f_big, f_base)

    # The runs of one figure alternate with those of the others, so that a
    # busy moment of the machine slows all of them alike. The -v runs are the
    # last ones to write the output, which is checked against `plain` below.
    console = os.path.join(folder, "console.txt")
    plan = {
        # A block copy through user space: read() and write() of 64 KiB.
        "dd": (["dd", "if=" + f_big, "of=" + copy, "bs=64K", "status=none"], None),
        "cat": (["cat", f_big], copy),
        "big": ([q, f_big], None),
        "base": ([args.baseline, f_base], None),
        "half": ([q, f_half], None),
        "vfile": ([q, "-v", f_big], console),  # echo to a file
        "vnull": ([q, "-v", f_big], None),     # echo to /dev/null
    }
    if not args.baseline:
        del plan["base"]
    if args.line_copy:
        plan["frame"] = ([args.line_copy, f_big, copy], None)
    # Every timed run writes a new file: the copy and the output of the run
    # before are removed first, so that neither program pays for dropping
    # an old file (the shell's truncation for cat, the rename for quorvex).
    olds = {"dd": copy, "cat": copy, "big": out_big, "half": f_half[: f_half.rfind(".")] + ".qz",
            "vfile": out_big, "vnull": out_big, "base": out_base, "frame": copy}

    def remove(path):
        return lambda: os.path.exists(path) and os.unlink(path)

    t = {k: float("inf") for k in plan}
    for _ in range(r):
        for k, (cmd, out) in plan.items():
            w, _, code = best(1, cmd, out, before=remove(olds[k]))
            t[k] = min(t[k], w)
            if k in ("big", "half", "vfile", "vnull") and (rc == 0 or crashed(code)):
                rc = code
    con_bytes = os.path.getsize(console)
    # The -v runs wrote the output last: the echo must not change it.
    with open(out_big, "rb") as f:
        same = f.read() == plain
    base_same = None
    if args.baseline:
        base_same = os.path.getsize(out_base) == out_bytes
        if base_same:
            with open(out_base, "rb") as f:
                base_same = f.read() == plain
    del plain

    in_bytes = os.path.getsize(f_big)
    nan = float("nan")
    row = {
        "kind": kind, "mb": in_bytes / MB, "dd": t["dd"], "cat": t["cat"] / t["dd"],
        "frame": t.get("frame", nan) / t["dd"], "qvx": t["big"], "mbs": in_bytes / MB / t["big"],
        "ratio": t["big"] / t["dd"], "dbl": t["big"] / t["half"], "m_small": m_small, "m_big": m_big,
        "vnull": t["vnull"] / t["big"], "vfile": t["vfile"] / t["big"],
        "vbytes": (out_bytes + con_bytes) / out_bytes, "exit": rc,
        "base_mbs": in_bytes / MB / t["base"] if "base" in t else nan,
        "base_ratio": t["base"] / t["dd"] if "base" in t else nan,
        "base_same": base_same,
    }

    # SubSonic start lines without their stop lines make the reader index the
    # whole file and read it twice: a shape to watch, not one of the formats.
    if not kind.endswith("nostop"):
        check(results, "%s: %d MB within %gx dd" % (kind, args.size_mb, FLOOR), row["ratio"] <= FLOOR,
              "%.2fx (goal %gx: %s)" % (row["ratio"], GOAL, "met" if row["ratio"] <= GOAL else "not yet"))
    check(results, "%s: doubling at most %gx time" % (kind, DOUBLING), row["dbl"] <= DOUBLING, "%.2fx" % row["dbl"])
    if kind.startswith("sub"):
        per_line = (m_big - m_small) * 1024 / max(1, lines[big] - lines[big // 8])
        check(results, "%s: index at most %d B/line" % (kind, INDEX_BYTES), per_line <= INDEX_BYTES,
              "%.1f B/line (%d -> %d KiB)" % (per_line, m_small, m_big))
    else:
        check(results, "%s: memory flat (grows < %d MiB)" % (kind, FLAT_KIB // 1024), m_big - m_small < FLAT_KIB,
              "%d -> %d KiB" % (m_small, m_big))
    allowed = row["vbytes"]
    check(results, "%s: -v costs no more than its bytes" % kind, row["vfile"] <= allowed and same,
          "%.2fx time for %.2fx bytes%s" % (row["vfile"], allowed, "" if same else ", OUTPUT DIFFERS"))
    shutil.rmtree(folder)
    return row


def bench_small(args, wd, results):
    """Times one run over many small scripts; returns the exit code of the build under test."""
    folder = os.path.join(wd, "small")
    src = os.path.join(folder, "in")
    os.makedirs(src)
    exts = ["tts", "tt", "pjs", "tim", "pan", "sb", "zeg", "scr", "ssa", "sub"]
    names = []
    for k, ext in enumerate(exts):
        data, cuts = generate(ext, [2048], args.seed + 1 + k)
        base = data[:cuts[2048]]
        for i in range(args.small_files // len(exts)):
            name = "s%05d_%d.%s" % (i, k, ext)
            with open(os.path.join(src, name), "wb") as f:
                f.write(base)
            names.append(name)
    names.sort()
    total = sum(os.path.getsize(os.path.join(src, n)) for n in names)
    dst = os.path.join(folder, "copy")

    def clear_copy():
        shutil.rmtree(dst, ignore_errors=True)

    def clear_outputs():
        for n in os.listdir(src):
            if n.endswith(".qz"):
                os.unlink(os.path.join(src, n))

    console = os.path.join(folder, "console.txt")
    # As for the large scripts, the runs of the figures alternate.
    progs = [("quorvex", args.quorvex)] + ([("baseline", args.baseline)] if args.baseline else [])
    t_cp, t, rcs = float("inf"), {p: float("inf") for p, _ in progs}, {}
    for _ in range(args.runs):
        w, _, _ = best(1, ["cp", "-r", src, dst], before=clear_copy)
        t_cp = min(t_cp, w)
        for p, path in progs:
            w, _, rcs[p] = best(1, [path] + names, console, cwd=src, before=clear_outputs)
            t[p] = min(t[p], w)
    print("\n%d small files (%.1f KB each, ten extensions mixed), one run:" % (len(names), total / len(names) / 1000))
    print("  cp -r    %8.3f s" % t_cp)
    for p, _ in progs:
        print("  %-8s %8.3f s   %.2fx cp -r   exit %d" % (p, t[p], t[p] / t_cp, rcs[p]))
    ratio = t["quorvex"] / t_cp
    check(results, "%s small files at most %gx cp -r" % (format(len(names), ","), SMALL_FILES), ratio <= SMALL_FILES,
          "%.2fx" % ratio)
    shutil.rmtree(folder)
    return rcs["quorvex"]


def print_rows(args, rows):
    n, half, small = args.size_mb, args.size_mb / 2, args.size_mb / 8
    print("\nLarge scripts (%g MB), times as multiples of dd, a 64 KiB block copy through user space:" % n)
    print("(cat = cat FILE > OUT, frame = line_copy, the shared line input and output alone;")
    print(" dbl = time(%g MB) / time(%g MB)%s)" % (
        n, half, "; base = the --baseline build, same = its output is the same" if args.baseline else ""))
    head = "%-10s %6s %7s %5s %6s %7s %6s %6s %5s" % ("format", "MB", "dd s", "cat", "frame", "qvx s", "MB/s",
                                                         "x dd", "dbl")
    if args.baseline:
        head += " %9s %7s %8s %4s" % ("base MB/s", "base x", "new/base", "same")
    print(head + " %4s" % "exit")
    for w in rows:
        frame = "%6.2f" % w["frame"] if w["frame"] == w["frame"] else "%6s" % "-"  # nan: no line_copy
        line = "%-10s %6.1f %7.3f %5.2f %s %7.3f %6.0f %6.2f %5.2f" % (
            w["kind"], w["mb"], w["dd"], w["cat"], frame, w["qvx"], w["mbs"], w["ratio"], w["dbl"])
        if args.baseline:
            line += " %9.0f %7.2f %8.2f %4s" % (w["base_mbs"], w["base_ratio"], w["ratio"] / w["base_ratio"],
                                                "yes" if w["base_same"] else "NO")
        print(line + " %4d" % w["exit"])
    print("\nPeak memory of the %g and %g MB runs, and the -v echo (-v null / -v file = time with the echo to"
          % (small, n))
    print("/dev/null / to a file, over the time without; bytes = (file + console bytes) / file bytes):")
    print("%-10s %17s %7s %7s %6s" % ("format", "peak KiB", "-v null", "-v file", "bytes"))
    for w in rows:
        print("%-10s %8d/%8d %7.2f %7.2f %6.2f" % (w["kind"], w["m_small"], w["m_big"], w["vnull"], w["vfile"],
                                                 w["vbytes"]))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    default_q = os.path.join(root, "build", "bench", "quorvex")
    if not os.path.exists(default_q):
        default_q = os.path.join(root, "build", "release", "quorvex")
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--quorvex", default=default_q, help="the program to time (default: %(default)s)")
    ap.add_argument("--baseline", help="a second build, timed in the same runs and shown beside the first")
    ap.add_argument("--line-copy", help="the line_copy program (default: beside the benchmarks of the build)")
    ap.add_argument("--clock", choices=["cpu", "wall"], default="cpu",
                    help="cpu: user + system time of each run (steadier on a shared machine); wall: elapsed")
    ap.add_argument("--runs", type=int, default=5, help="runs per figure; the best counts")
    ap.add_argument("--size-mb", type=int, default=64, help="size of the large scripts")
    ap.add_argument("--seed", type=int, default=20261220, help="seed of the generated scripts")
    ap.add_argument("--formats", default=",".join(GENERATORS), help="comma-separated list")
    ap.add_argument("--small-files", type=int, default=10000)
    ap.add_argument("--no-small", action="store_true", help="skip the many-small-files batch")
    ap.add_argument("--workdir", help="folder for the temporary data (default: a new temporary folder)")
    args = ap.parse_args()
    args.quorvex = os.path.abspath(args.quorvex)
    global CLOCK
    CLOCK = args.clock
    if args.line_copy is None:
        guess = os.path.join(os.path.dirname(args.quorvex), "bench", "line_copy")
        args.line_copy = guess if os.access(guess, os.X_OK) else None
    if not os.access(args.quorvex, os.X_OK):
        sys.exit("no program at %s (build it with: cmake --workflow --preset bench)" % args.quorvex)
    if args.baseline:
        args.baseline = os.path.abspath(args.baseline)
        if not os.access(args.baseline, os.X_OK):
            sys.exit("no baseline program at %s" % args.baseline)
    if not shutil.which("dd"):
        sys.exit("dd is needed: every figure is measured against it")
    unknown = [k for k in args.formats.split(",") if k not in GENERATORS]
    if unknown:
        sys.exit("unknown format %s (known: %s)" % (", ".join(unknown), ", ".join(GENERATORS)))

    wd = tempfile.mkdtemp(prefix="quorvex-bench-", dir=args.workdir)
    results, rows, crash = [], [], False
    try:
        print("quorvex: %s   best of %d runs   seed %d   %s time" % (
            args.quorvex, args.runs, args.seed, "user + system" if CLOCK == "cpu" else "elapsed"))
        if args.baseline:
            print("baseline: %s" % args.baseline)
        for kind in args.formats.split(","):
            w = bench_format(kind, args, wd, results)
            rows.append(w)
            crash = crash or crashed(w["exit"])
            print("  %-10s done: %.2fx dd%s, doubling %.2fx" % (
                kind, w["ratio"], " (baseline %.2fx)" % w["base_ratio"] if args.baseline else "", w["dbl"]),
                file=sys.stderr)
        print_rows(args, rows)
        if not args.no_small:
            crash = crashed(bench_small(args, wd, results)) or crash
        print("\nTargets (the goal, %gx dd, is shown beside the floor and is not held to):" % GOAL)
        for name, ok, detail in results:
            print("  %-4s %-48s %s" % ("ok" if ok else "MISS", name, detail))
        missed = sum(1 for _, ok, _ in results if not ok)
        print("\n%d of %d targets hold." % (len(results) - missed, len(results)))
        if crash:
            print("quorvex was killed by a signal in some run (a negative exit above).")
            return 1
        return 2 if missed else 0
    finally:
        shutil.rmtree(wd, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
