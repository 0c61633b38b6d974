/* An outside C program on the installed library (pkg-config quorvex):
 * converts each script named on the command line from memory and compares
 * the bytes with the .qz file the quorvex program wrote beside it.
 *   consumer [--crlf] SCRIPT...   exit status 0 when every one is the same
 * (--crlf: the program ends its lines with CR LF, as on Windows) */
#include <quorvex/quorvex.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned char *read_all(const char *path, size_t *size) {
  FILE *f = fopen(path, "rb");
  unsigned char *bytes = NULL;
  size_t used = 0, room = 0, n;
  if (!f) return NULL;
  do {
    if (used == room) {
      unsigned char *more = realloc(bytes, room = room * 2 + 4096);
      if (!more) {
        free(bytes);
        fclose(f);
        return NULL;
      }
      bytes = more;
    }
    n = fread(bytes + used, 1, room - used, f);
    used += n;
  } while (n > 0);
  fclose(f);
  *size = used;
  return bytes;
}

int main(int argc, char **argv) {
  int i = 1, differ = 0;
  unsigned flags = 0;
  printf("libquorvex %s\n", qz_version());
  if (argc > 1 && strcmp(argv[1], "--crlf") == 0) {
    flags = QZ_CRLF;
    ++i;
  }
  for (; i < argc; ++i) {
    const char *dot = strrchr(argv[i], '.');
    size_t size = 0, qz_size = 0, out_size = 0, k;
    unsigned char *input, *expected;
    char qz_name[4096];
    qz_result *result = NULL;
    const unsigned char *output;
    int code;
    if (!dot || (size_t)(dot - argv[i]) + 4 > sizeof qz_name) return 2;
    memcpy(qz_name, argv[i], (size_t)(dot - argv[i]));
    strcpy(qz_name + (dot - argv[i]), ".qz");
    input = read_all(argv[i], &size);
    expected = read_all(qz_name, &qz_size);
    if (!input || !expected) {
      fprintf(stderr, "consumer: cannot read %s or %s\n", argv[i], qz_name);
      return 2;
    }
    code = qz_convert(input, size, dot + 1, flags, &result);
    if (code != QZ_OK) {
      fprintf(stderr, "consumer: %s: %s\n", argv[i], qz_strerror(code));
      return 2;
    }
    output = qz_result_output(result, &out_size);
    if (out_size != qz_size || memcmp(output, expected, qz_size) != 0) {
      fprintf(stderr, "consumer: %s: not the program's %s\n", argv[i], qz_name);
      differ = 1;
    } else {
      for (k = 0; k < qz_result_diagnostic_count(result); ++k)
        printf("%s:%s\n", argv[i], qz_result_diagnostic(result, k));
      printf("%s: %zu bytes, status %d, the same as the program's\n", argv[i], out_size, qz_result_status(result));
    }
    qz_result_free(result);
    free(input);
    free(expected);
  }
  return differ;
}
