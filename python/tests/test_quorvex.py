"""The Python module against the quorvex program: every bundled example and
every end-to-end input converts from memory to the bytes, warnings and -v
console text that the program gives for it as a file; CR LF; errors; and
conversions in several threads at once.

QUORVEX_PROGRAM names the program to compare with (else build/release/quorvex
of the source tree; without either, the comparisons skip and say so).
QUORVEX_LIBRARY, if set, names the library the module loads."""

import os
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest
from pathlib import Path

import quorvex

SOURCE = Path(__file__).resolve().parents[2]


def _program():
    named = os.environ.get("QUORVEX_PROGRAM")
    if named:
        return Path(named)
    built = SOURCE / "build" / "release" / "quorvex"
    return built if built.is_file() else None


PROGRAM = _program()
NO_PROGRAM = "no quorvex program to compare with (set QUORVEX_PROGRAM to its path)"
EXTENSIONS = {extension for extension, _ in quorvex.formats()}


def scripts():
    """Every script the project holds with an extension of a format."""
    found = [p for p in (SOURCE / "examples").iterdir() if p.is_file()]
    found += [p for p in (SOURCE / "tests" / "e2e").rglob("*") if p.is_file() and p.parent.name == "in"]
    return sorted(p for p in found if p.suffix[1:].lower() in EXTENSIONS)


class ProgramRun:
    """What the program gives for one script as a file."""

    def __init__(self, script, echo):
        name = "script" + script.suffix
        with tempfile.TemporaryDirectory() as folder:
            shutil.copyfile(script, os.path.join(folder, name))
            run = subprocess.run([str(PROGRAM)] + (["-v"] if echo else []) + [name], cwd=folder,
                                 capture_output=True, check=False)
            with open(os.path.join(folder, "script.qz"), "rb") as f:
                self.qz = f.read()
        self.console = run.stdout
        self.warnings = []  # standard error's lines about the file, without "NAME:"
        for line in run.stderr.decode("utf-8", "replace").splitlines():
            if line.startswith(name + ": "):
                self.warnings.append(line[len(name) + 2:])
            elif line.startswith(name + ":"):
                self.warnings.append(line[len(name) + 1:])


def finished(warning):
    """The program's line for a (line, text) pair."""
    return f"{warning.line}: warning: {warning.text}" if warning.line else f"warning: {warning.text}"


class Formats(unittest.TestCase):
    def test_table_as_the_program_has_it(self):
        table = quorvex.formats()
        self.assertEqual([e for e, _ in table], ["tts", "tt", "pjs", "tim", "pan", "sb", "zeg", "scr", "ssa", "sub"])
        self.assertEqual(table[8], ("ssa", "SubStation Alpha"))
        self.assertEqual(table[1], ("tt", "Old-TurboTitle"))

    def test_find_format_with_or_without_the_dot_in_any_case(self):
        cases = [("ssa", "ssa"), (".ssa", "ssa"), ("SSA", "ssa"), (".Ssa", "ssa"), ("TT", "tt"),
                 ("", None), (".", None), ("..ssa", None), ("ssa ", None), ("txt", None), ("qz", None),
                 ("ss\0a", None), ("ssä", None)]
        for extension, found in cases:
            with self.subTest(extension=extension):
                pair = quorvex.find_format(extension)
                self.assertEqual(pair[0] if pair else None, found)

    def test_version(self):
        self.assertRegex(quorvex.version, r"^[0-9]+\.[0-9]+[a-z]*$")
        # The installed distribution's version carries the letter as a number.
        try:
            from importlib.metadata import PackageNotFoundError, version
            installed = version("quorvex")
        except (ImportError, PackageNotFoundError):
            self.skipTest("the module is not installed as a distribution (run from PYTHONPATH)")
        major_minor = quorvex.version.rstrip("abcdefghijklmnopqrstuvwxyz")
        letter = quorvex.version[len(major_minor):]
        number = ord(letter) - ord("a") + 1 if letter else 0
        self.assertEqual(installed, f"{major_minor}.{number}")


@unittest.skipIf(PROGRAM is None, NO_PROGRAM)
class AsTheProgram(unittest.TestCase):
    def test_every_script_as_the_program_converts_it(self):
        all_scripts = scripts()
        self.assertGreaterEqual(len(all_scripts), 60)
        for script in all_scripts:
            with self.subTest(script=str(script.relative_to(SOURCE))):
                data = script.read_bytes()
                quiet = ProgramRun(script, echo=False)
                echoed = ProgramRun(script, echo=True)
                r = quorvex.convert(data, script.suffix, console=True)
                self.assertEqual(r.output, quiet.qz)
                self.assertEqual(r.lines, quiet.warnings)
                self.assertEqual([finished(w) for w in r.warnings], quiet.warnings)
                description = quorvex.find_format(script.suffix)[1]
                converting = f"\nConverting {description} script script{script.suffix}\n".encode()
                verdict = b"Error in file!\n" if r.status != 0 else b""
                last = b"\nSome file(s) may have failed to convert properly.\n" if r.failed else b""
                self.assertEqual(converting + r.console + verdict + last, echoed.console)
                self.assertEqual(converting + verdict + last, quiet.console)
                # Without the dot, without the console text: the same.
                plain = quorvex.convert(data, script.suffix[1:])
                self.assertEqual((plain.output, plain.status, plain.warnings, plain.console),
                                 (r.output, r.status, r.warnings, b""))

    def test_status_and_warning_parts(self):
        # Five timed lines without a double quote: three named, two counted.
        data = b"".join(b"%d,%d,text\n" % (i * 10, i * 10 + 5) for i in range(1, 6))
        r = quorvex.convert(data, "pjs")
        self.assertEqual([w.line for w in r.warnings], [1, 2, 3, 0])
        what = r.warnings[0].text
        self.assertEqual([w.text for w in r.warnings[:3]], [what] * 3)
        self.assertEqual(r.warnings[3], (0, "2 more lines: " + what))
        self.assertEqual(r.lines[3], "warning: 2 more lines: " + what)
        self.assertEqual((r.status, r.failed), (0, False))
        # A status the program counts as failed.
        bad = quorvex.convert(b"1:00,x\n2:00\n0:00:01.00,0:00:02.00,x hi\n", "tts")
        self.assertEqual((bad.status, bad.failed), (2, True))
        # UTF-16 without a mark: a warning about the whole file.
        utf16 = quorvex.convert('10,20,"hi"\n'.encode("utf-16-le"), "PJS")
        self.assertEqual(utf16.warnings[0], (0, "no byte order mark: read as UTF-16 little-endian"))
        self.assertIn(b"hi", utf16.output)


class CrLf(unittest.TestCase):
    def test_crlf_ends_every_line_of_the_output_and_the_console(self):
        for script in scripts():
            with self.subTest(script=str(script.relative_to(SOURCE))):
                data = script.read_bytes()
                lf = quorvex.convert(data, script.suffix, console=True)
                crlf = quorvex.convert(data, script.suffix, crlf=True, console=True)
                self.assertEqual(crlf.output, lf.output.replace(b"\n", b"\r\n"))
                self.assertEqual(crlf.console, lf.console.replace(b"\n", b"\r\n"))
                self.assertEqual(crlf.warnings, lf.warnings)


class Errors(unittest.TestCase):
    def test_unknown_extensions_raise_quorvex_error(self):
        for extension in ["txt", "", ".", "..pjs", "qz", "pjs\0", "pjš"]:
            with self.subTest(extension=extension):
                with self.assertRaises(quorvex.QuorvexError) as caught:
                    quorvex.convert(b'10,20,"x"\n', extension)
                self.assertEqual(caught.exception.code, -65538)
                self.assertEqual(str(caught.exception), "unknown extension: no format has it")

    def test_arguments_of_the_wrong_type(self):
        for data, extension in [("10,20\n", "pjs"), (None, "pjs"), (b"", None), (b"", b"pjs"), (5, "pjs")]:
            with self.subTest(data=data, extension=extension):
                with self.assertRaises(TypeError):
                    quorvex.convert(data, extension)

    def test_any_bytes_convert(self):
        empty = quorvex.convert(b"", "ssa")
        self.assertTrue(empty.output.startswith(b"# Quenza script file\n"))
        self.assertEqual((empty.status, empty.warnings), (0, []))
        source = b'10,20,"a\0b"\n\xff\xfe\n'
        for same in (bytearray(source), memoryview(source)):
            self.assertEqual(quorvex.convert(same, "pjs"), quorvex.convert(source, "pjs"))


def loaded_library():
    """The path of the libquorvex this process loaded, where the system tells it."""
    try:
        with open("/proc/self/maps", encoding="utf-8") as maps:
            for line in maps:
                if "/libquorvex.so" in line:
                    return line.split(None, 5)[5].strip()
    except OSError:
        pass
    return None


class Loading(unittest.TestCase):
    def run_python(self, library):
        env = dict(os.environ, QUORVEX_LIBRARY=library)
        return subprocess.run([sys.executable, "-c", "import quorvex; print(quorvex.version)"], env=env,
                              capture_output=True, text=True, check=False)

    def test_quorvex_library_names_the_library(self):
        path = loaded_library()
        if path is None:
            self.skipTest("the loaded library's path is not known here (no /proc/self/maps)")
        # From a folder the loader does not search, by its path alone.
        with tempfile.TemporaryDirectory() as folder:
            copy = os.path.join(folder, "libquorvex-copy.so")
            shutil.copyfile(path, copy)
            env_without = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}
            env_without["QUORVEX_LIBRARY"] = copy
            run = subprocess.run([sys.executable, "-c", "import quorvex, sys; print(quorvex.version)"],
                                 env=env_without, capture_output=True, text=True, check=False)
        self.assertEqual((run.returncode, run.stdout.strip()), (0, quorvex.version), run.stderr)

    def test_a_library_that_is_not_there_fails_the_import_saying_what_to_set(self):
        run = self.run_python("/nonexistent/libquorvex.so.1")
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("ImportError: quorvex: cannot load libquorvex.so.1", run.stderr)
        self.assertIn("/nonexistent/libquorvex.so.1", run.stderr)
        self.assertIn("QUORVEX_LIBRARY", run.stderr)


class Threads(unittest.TestCase):
    def test_eight_threads_give_the_bytes_of_one_at_a_time(self):
        jobs = [(p.read_bytes(), p.suffix) for p in scripts()]
        alone = [quorvex.convert(data, extension, console=True) for data, extension in jobs]
        # A large script too, so that conversions overlap for certain.
        big = b"".join(b'%d,%d,"line %d"\n' % (i * 10, i * 10 + 5, i) for i in range(20000))
        jobs.append((big, "pjs"))
        alone.append(quorvex.convert(big, "pjs", console=True))
        mismatches = []
        start = threading.Barrier(8)

        def work(t):
            start.wait()
            for round_ in range(3):
                for i in range(t, len(jobs) * 2, 8):
                    k = (i + round_) % len(jobs)
                    if quorvex.convert(jobs[k][0], jobs[k][1], console=True) != alone[k]:
                        mismatches.append((t, k))

        threads = [threading.Thread(target=work, args=(t,)) for t in range(8)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(mismatches, [])


if __name__ == "__main__":
    unittest.main()
