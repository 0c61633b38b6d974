/* Quorvex from C (and from Python's ctypes, Rust and the like): converts a
 * script held in memory into the Quenza script that the quorvex program
 * writes for it, byte for byte.
 *
 *   qz_result *r;
 *   int code = qz_convert(bytes, size, "ssa", 0, &r);
 *   if (code != 0) { fprintf(stderr, "%s\n", qz_strerror(code)); return 1; }
 *   size_t n;
 *   const unsigned char *qz = qz_result_output(r, &n);
 *   for (size_t i = 0; i < qz_result_diagnostic_count(r); ++i)
 *     fprintf(stderr, "talk.ssa:%s\n", qz_result_diagnostic(r, i));
 *   qz_result_free(r);
 *
 * The only types are opaque: a result is made by qz_convert and read through
 * functions, so that it may grow without breaking a caller. Every pointer
 * argument is checked: a NULL where a pointer is wanted gives an error code
 * (or NULL, or 0), never a crash. No function keeps state between calls:
 * conversions may run in several threads at once. Link with -lquorvex
 * (pkg-config quorvex). */
#ifndef QUORVEX_QUORVEX_H
#define QUORVEX_QUORVEX_H

#include <stddef.h>

#if defined(_WIN32) || defined(__CYGWIN__)
#define QZ_API
#elif defined(__GNUC__)
#define QZ_API __attribute__((visibility("default")))
#else
#define QZ_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Flags of qz_convert. */
#define QZ_CRLF 1u /* end the output's lines with CR LF instead of LF */

/* The error codes. They lie below every reader status (-32768 to 32767), so
 * that no function's error is taken for a status. */
#define QZ_OK 0
#define QZ_ERR_ARGUMENT (-65537)  /* a NULL pointer where one is wanted, or an unknown flag */
#define QZ_ERR_EXTENSION (-65538) /* the extension names no format */
#define QZ_ERR_MEMORY (-65539)    /* out of memory */

/* The outcome of one conversion. */
typedef struct qz_result qz_result;

/* Converts `size` bytes at `input` (which may be NULL only when `size` is 0)
 * as the format of `extension`: the extension without its dot, compared as
 * the program compares it, without regard to ASCII case ("ssa", "SSA",
 * "tt"). `flags` is 0 or QZ_CRLF. Returns QZ_OK and sets *result to a new
 * result, to be freed with qz_result_free; or returns a negative error code
 * and sets *result to NULL (when `result` itself is not NULL). */
QZ_API int qz_convert(const unsigned char *input, size_t size, const char *extension, unsigned flags,
                      qz_result **result);

/* The bytes of the .qz file, header included, exactly what the program
 * writes to the file; their number in *size. The bytes are followed by a NUL
 * byte that *size does not count. They live as long as the result. NULL
 * (and *size 0 where `size` is not NULL) when `result` or `size` is NULL. */
QZ_API const unsigned char *qz_result_output(const qz_result *result, size_t *size);

/* The reader's status, as the program takes it: 0 when the script converted
 * without a fault; positive when the program counts the file as failed
 * ("Error in file!"); negative when it prints "Error in file!" but does not
 * count the file as failed (no reader returns that today). The output is
 * complete in every case. QZ_ERR_ARGUMENT when `result` is NULL. */
QZ_API int qz_result_status(const qz_result *result);

/* The warnings about the input, as finished lines without a file name and
 * without a line end, in the order the program writes them to standard
 * error after "NAME:":
 *   "12: warning: timed line without a double quote: kept as a comment"
 *   "warning: no byte order mark: read as UTF-16 little-endian"  (the file)
 *   "warning: 41 more lines: timed line without a double quote: kept as a comment"
 * A kind of warning is given for its first three lines, then counted.
 * qz_result_diagnostic_count gives 0 for a NULL result; qz_result_diagnostic
 * gives NULL for a NULL result or an index past the last. The texts live as
 * long as the result. */
QZ_API size_t qz_result_diagnostic_count(const qz_result *result);
QZ_API const char *qz_result_diagnostic(const qz_result *result, size_t index);

/* Frees a result; NULL is fine. */
QZ_API void qz_result_free(qz_result *result);

/* A short English text for an error code (never NULL). */
QZ_API const char *qz_strerror(int code);

/* The version of the conversion, "2.6c": the program's version. */
QZ_API const char *qz_version(void);

#ifdef __cplusplus
}
#endif

#endif /* QUORVEX_QUORVEX_H */
