"""Quorvex from Python: converts a timed subtitle script held in memory into
the Quenza script that the quorvex program writes for it, byte for byte.

    import sys
    import quorvex

    with open("talk.ssa", "rb") as f:
        result = quorvex.convert(f.read(), ".ssa")
    with open("talk.qz", "wb") as f:
        f.write(result.output)
    for line in result.lines:
        print(f"talk.ssa:{line}", file=sys.stderr)
    if result.failed:
        ...  # the program would say "Error in file!"

The module stands on the C interface of the shared library libquorvex.so.1
through ctypes: nothing is compiled when it is installed, and it converts
with the very library that the quorvex packages ship. It looks for the
library named by the environment variable QUORVEX_LIBRARY (a path), then
for libquorvex.so.1 where the system's loader finds it, then for whatever
ctypes.util.find_library("quorvex") names.

Conversions keep no state between calls and release the interpreter lock
while they run, so threads convert at once and each gets the bytes it gets
alone.
"""

from __future__ import annotations

import ctypes
import ctypes.util
import os
from dataclasses import dataclass, field
from typing import Callable, List, NamedTuple, Optional, Tuple

__all__ = [
    "Diagnostic",
    "QuorvexError",
    "Result",
    "convert",
    "find_format",
    "formats",
    "version",
]

# Codes and flags of <quorvex/quorvex.h>.
_QZ_OK = 0
_QZ_ERR_ARGUMENT = -65537
_QZ_ERR_EXTENSION = -65538
_QZ_ERR_MEMORY = -65539
_QZ_CRLF = 1
_QZ_CONSOLE = 2

_SONAME = "libquorvex.so.1"


class QuorvexError(Exception):
    """A conversion that could not be made: an extension that names no
    format, a memory shortage, or a bad argument.

    ``code`` is the C interface's error code (negative); ``str()`` gives its
    text as the library words it."""

    def __init__(self, code: int, message: str) -> None:
        super().__init__(message)
        self.code = code


class Diagnostic(NamedTuple):
    """A warning about the input: a (line, text) pair.

    ``line`` is the input line, counted from 1, or 0 for a warning about the
    whole file and for a count of a kind's further lines. ``text`` is the
    warning as the program writes it after ``"warning: "``: the warning
    itself (``"timed line without a double quote: kept as a comment"``), or
    for a count ``"41 more lines: "`` before it."""

    line: int
    text: str


@dataclass(frozen=True)
class Result:
    """The outcome of one conversion.

    ``output``  the .qz file, header included, as the program writes it.
    ``status``  the reader's status: 0 converted without a fault; above 0
                the program says "Error in file!" and counts the file as
                failed; below 0 it says "Error in file!" without counting it
                (no reader returns that today). The output is complete in
                every case.
    ``warnings`` the warnings as (line, text) pairs (see Diagnostic), in the
                order the program writes them.
    ``lines``   the same warnings as the finished lines the program writes
                to standard error after "NAME:", without a line end:
                "12: warning: ...", "warning: ..." about the whole file,
                "warning: 41 more lines: ...". A kind is given for its first
                three lines, then counted.
    ``console`` with ``console=True``, the text that the program's -v switch
                shows after its "Converting" line; else empty.
    """

    output: bytes
    status: int
    warnings: List[Diagnostic] = field(default_factory=list)
    lines: List[str] = field(default_factory=list)
    console: bytes = b""

    @property
    def failed(self) -> bool:
        """True where the program counts the file as failed (status above 0)."""
        return self.status > 0


class _Handle(ctypes.c_void_p):
    """An opaque qz_result pointer."""


def _bind(lib: ctypes.CDLL) -> ctypes.CDLL:
    c_size_p = ctypes.POINTER(ctypes.c_size_t)
    signatures = {
        "qz_version": ([], ctypes.c_char_p),
        "qz_strerror": ([ctypes.c_int], ctypes.c_char_p),
        "qz_format_count": ([], ctypes.c_size_t),
        "qz_format_extension": ([ctypes.c_size_t], ctypes.c_char_p),
        "qz_format_description": ([ctypes.c_size_t], ctypes.c_char_p),
        "qz_format_find": ([ctypes.c_char_p], ctypes.c_int),
        "qz_convert": ([ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_uint,
                        ctypes.POINTER(_Handle)], ctypes.c_int),
        "qz_result_output": ([_Handle, c_size_p], ctypes.c_void_p),
        "qz_result_console": ([_Handle, c_size_p], ctypes.c_void_p),
        "qz_result_status": ([_Handle], ctypes.c_int),
        "qz_result_diagnostic_count": ([_Handle], ctypes.c_size_t),
        "qz_result_diagnostic": ([_Handle, ctypes.c_size_t], ctypes.c_char_p),
        "qz_result_diagnostic_line": ([_Handle, ctypes.c_size_t], ctypes.c_longlong),
        "qz_result_free": ([_Handle], None),
    }
    for name, (argtypes, restype) in signatures.items():
        function = getattr(lib, name)
        function.argtypes = argtypes
        function.restype = restype
    return lib


def _load() -> ctypes.CDLL:
    named = os.environ.get("QUORVEX_LIBRARY")
    candidates: List[Optional[str]] = [named] if named else [_SONAME, ctypes.util.find_library("quorvex")]
    tried: List[str] = []
    for candidate in candidates:
        if not candidate:
            continue
        try:
            lib = ctypes.CDLL(candidate)
        except OSError as error:
            tried.append(f"{candidate}: {error}")
            continue
        try:
            return _bind(lib)
        except AttributeError as error:
            # A library older than this module's calls.
            tried.append(f"{candidate}: {error}")
    where = "; ".join(tried) or "ctypes.util.find_library found no quorvex library"
    raise ImportError(
        f"quorvex: cannot load {_SONAME} ({where}); install it, or set QUORVEX_LIBRARY to its path")


_lib = _load()

version: str = _lib.qz_version().decode("ascii")
"""The version of the conversion, the program's: "2.6c"."""


def _error(code: int) -> QuorvexError:
    return QuorvexError(code, _lib.qz_strerror(code).decode("ascii", "replace"))


def formats() -> List[Tuple[str, str]]:
    """Every format as an (extension, description) pair, in the order of the
    program's usage text: the extension lower case and without its dot
    ("ssa"), the description as the program's "Converting" line names the
    format ("SubStation Alpha")."""
    return [(_lib.qz_format_extension(i).decode("ascii"), _lib.qz_format_description(i).decode("ascii"))
            for i in range(_lib.qz_format_count())]


def _extension_bytes(extension: str) -> bytes:
    if not isinstance(extension, str):
        raise TypeError(f"extension must be str, not {type(extension).__name__}")
    if "\0" in extension:
        raise _error(_QZ_ERR_EXTENSION)
    try:
        return extension.encode("ascii")
    except UnicodeEncodeError:
        raise _error(_QZ_ERR_EXTENSION) from None


def find_format(extension: str) -> Optional[Tuple[str, str]]:
    """The (extension, description) pair of the format of ``extension``,
    compared as the program compares it, without regard to ASCII case and
    with or without a leading dot (".ssa", "SSA" and "ssa" are one, as
    os.path.splitext gives a name's extension); None when no format has it."""
    try:
        index = _lib.qz_format_find(_extension_bytes(extension))
    except QuorvexError:
        return None
    return formats()[index] if index >= 0 else None


def _read(getter: Callable[..., Optional[int]], handle: _Handle) -> bytes:
    size = ctypes.c_size_t()
    pointer = getter(handle, ctypes.byref(size))
    return ctypes.string_at(pointer, size.value) if pointer else b""


def convert(data: bytes, extension: str, *, crlf: bool = False, console: bool = False) -> Result:
    """Converts ``data`` (bytes, or anything that gives them such as a
    bytearray or a memoryview) as the format of ``extension`` (see
    find_format), exactly as the program converts a file of that name.

    ``crlf``: end the lines with CR LF instead of LF, as quorvex.exe does on
    Windows. ``console``: also give the -v console text in Result.console.

    Raises QuorvexError when no format has the extension, when memory runs
    out, or for a bad argument; TypeError for arguments of the wrong type.
    A script with faults is not an error: see Result.status."""
    if isinstance(data, (bytearray, memoryview)):
        data = bytes(data)
    if not isinstance(data, bytes):
        raise TypeError(f"data must be bytes, not {type(data).__name__}")
    name = _extension_bytes(extension)
    flags = (_QZ_CRLF if crlf else 0) | (_QZ_CONSOLE if console else 0)
    handle = _Handle()
    code = _lib.qz_convert(data, len(data), name, flags, ctypes.byref(handle))
    if code != _QZ_OK:
        raise _error(code)
    try:
        count = _lib.qz_result_diagnostic_count(handle)
        lines = [_lib.qz_result_diagnostic(handle, i).decode("utf-8", "replace") for i in range(count)]
        # The text after "warning: ", which the finished line puts after
        # its line number, if any: the library's own words for a count.
        warnings = [Diagnostic(_lib.qz_result_diagnostic_line(handle, i), line.split("warning: ", 1)[1])
                    for i, line in enumerate(lines)]
        return Result(
            output=_read(_lib.qz_result_output, handle),
            status=_lib.qz_result_status(handle),
            warnings=warnings,
            lines=lines,
            console=_read(_lib.qz_result_console, handle),
        )
    finally:
        _lib.qz_result_free(handle)
