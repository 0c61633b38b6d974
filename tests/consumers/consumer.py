#!/usr/bin/env python3
"""An outside Python program on the installed shared library, through ctypes:
converts each script named on the command line from memory and compares the
bytes with the .qz file the quorvex program wrote beside it.

    consumer.py LIBRARY SCRIPT...   (LIBRARY: the path of libquorvex.so.1)
"""
import ctypes
import os
import sys


def load(path):
    lib = ctypes.CDLL(path)
    lib.qz_convert.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_uint,
                               ctypes.POINTER(ctypes.c_void_p)]
    lib.qz_convert.restype = ctypes.c_int
    lib.qz_result_output.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_size_t)]
    lib.qz_result_output.restype = ctypes.POINTER(ctypes.c_ubyte)
    lib.qz_result_status.argtypes = [ctypes.c_void_p]
    lib.qz_result_diagnostic_count.argtypes = [ctypes.c_void_p]
    lib.qz_result_diagnostic_count.restype = ctypes.c_size_t
    lib.qz_result_diagnostic.argtypes = [ctypes.c_void_p, ctypes.c_size_t]
    lib.qz_result_diagnostic.restype = ctypes.c_char_p
    lib.qz_result_free.argtypes = [ctypes.c_void_p]
    lib.qz_strerror.restype = ctypes.c_char_p
    lib.qz_version.restype = ctypes.c_char_p
    return lib


def convert(lib, data, extension, flags=0):
    """The .qz bytes, the reader's status and the warning lines."""
    result = ctypes.c_void_p()
    code = lib.qz_convert(data, len(data), extension.encode(), flags, ctypes.byref(result))
    if code != 0:
        raise ValueError(lib.qz_strerror(code).decode())
    try:
        size = ctypes.c_size_t()
        output = ctypes.string_at(lib.qz_result_output(result, ctypes.byref(size)), size.value)
        warnings = [lib.qz_result_diagnostic(result, i).decode(errors="replace")
                    for i in range(lib.qz_result_diagnostic_count(result))]
        return output, lib.qz_result_status(result), warnings
    finally:
        lib.qz_result_free(result)


def main():
    lib = load(sys.argv[1])
    print("libquorvex", lib.qz_version().decode())
    differ = 0
    for script in sys.argv[2:]:
        stem, extension = os.path.splitext(script)
        with open(script, "rb") as f:
            data = f.read()
        with open(stem + ".qz", "rb") as f:
            expected = f.read()
        output, status, warnings = convert(lib, data, extension[1:])
        if output != expected:
            print(f"consumer.py: {script}: not the program's {stem}.qz", file=sys.stderr)
            differ = 1
            continue
        for w in warnings:
            print(f"{script}:{w}")
        print(f"{script}: {len(output)} bytes, status {status}, the same as the program's")
    return differ


if __name__ == "__main__":
    sys.exit(main())
