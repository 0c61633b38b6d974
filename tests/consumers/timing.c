/* Times qz_convert on whole scripts held in memory, to set beside the
 * program's time on the same files (bench/run_benchmarks.py, or
 * `time quorvex FILE`): the best of RUNS conversions in processor time
 * (user and system, as the benchmarks time the program) and in elapsed
 * time, and MB/s of the first.
 *   timing [--crlf] [--runs N] SCRIPT... */
#define _POSIX_C_SOURCE 200809L
#include <quorvex/quorvex.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char **argv) {
  unsigned flags = 0;
  int runs = 5, i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (strcmp(argv[i], "--crlf") == 0) flags = QZ_CRLF;
    else if (strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = atoi(argv[++i]);
  }
  for (; i < argc; ++i) {
    FILE *f = fopen(argv[i], "rb");
    const char *dot = strrchr(argv[i], '.');
    long size;
    unsigned char *bytes;
    double best = 1e9, best_wall = 1e9;
    int r;
    if (!f || !dot || fseek(f, 0, SEEK_END) != 0 || (size = ftell(f)) < 0 || fseek(f, 0, SEEK_SET) != 0) return 2;
    bytes = malloc((size_t)size + 1);
    if (!bytes || fread(bytes, 1, (size_t)size, f) != (size_t)size) return 2;
    fclose(f);
    for (r = 0; r < runs; ++r) {
      qz_result *result;
      const double start = now(CLOCK_PROCESS_CPUTIME_ID), start_wall = now(CLOCK_MONOTONIC);
      const int code = qz_convert(bytes, (size_t)size, dot + 1, flags, &result);
      const double took = now(CLOCK_PROCESS_CPUTIME_ID) - start, took_wall = now(CLOCK_MONOTONIC) - start_wall;
      if (code != QZ_OK) {
        fprintf(stderr, "timing: %s: %s\n", argv[i], qz_strerror(code));
        return 1;
      }
      qz_result_free(result);
      if (took < best) best = took;
      if (took_wall < best_wall) best_wall = took_wall;
    }
    printf("%-24s %7.3f s (elapsed %.3f s)  %6.0f MB/s\n", argv[i], best, best_wall, (double)size / 1e6 / best);
    free(bytes);
  }
  return 0;
}
