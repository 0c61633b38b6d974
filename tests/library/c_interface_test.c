/* The C interface compiled as C, as a C program includes it: every
 * function and macro used, NULL where the header allows it, and one
 * conversion. */
#include <quorvex/quorvex.h>
#include <stdio.h>
#include <string.h>

/* Calls the C interface from plain C and counts the checks that fail. main() first tries the
   version, the format table and calls with bad or NULL arguments; then one real conversion gives
   the result that the remaining checks read. A failed check raises failures and the run goes on,
   and main() turns the count into the exit status. */
static int failures = 0;

/* Prints the name of a failed check and returns, so one run can report several failures. The
   caller evaluates ok, so a && there has to guard a pointer before it is read. */
static void check(int ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "c_interface_test: %s\n", what);
    ++failures;
  }
}

int main(void) {
  static const char script[] = "10,20,\"hello\"\n30,40,no quote\n";
  qz_result *result = NULL;
  size_t size = 0;
  const unsigned char *bytes;
  const char *line;

  check(strcmp(qz_version(), "2.6c") == 0, "qz_version");
  check(strcmp(qz_version(), QZ_VERSION_TEXT) == 0 && QZ_VERSION_MAJOR == 2 && QZ_VERSION_MINOR == 6 &&
            strcmp(QZ_VERSION_LETTER, "c") == 0,
        "the version macros");
  check(qz_format_count() == 10 && strcmp(qz_format_extension(8), "ssa") == 0 &&
            strcmp(qz_format_description(8), "SubStation Alpha") == 0,
        "the format table");
  check(qz_format_extension(10) == NULL && qz_format_description(10) == NULL, "past the table");
  check(qz_format_find(".SSA") == 8 && qz_format_find(".") == QZ_ERR_EXTENSION &&
            qz_format_find(NULL) == QZ_ERR_ARGUMENT,
        "qz_format_find");
  check(qz_convert((const unsigned char *)script, strlen(script), "PJS", 0, NULL) == QZ_ERR_ARGUMENT,
        "a NULL result pointer");
  /* result starts as NULL and must still be NULL after a refused call. */
  check(qz_convert(NULL, 5, "pjs", 0, &result) == QZ_ERR_ARGUMENT && result == NULL, "NULL input of 5 bytes");
  check(qz_convert((const unsigned char *)script, 1, NULL, 0, &result) == QZ_ERR_ARGUMENT && result == NULL,
        "a NULL extension");
  check(qz_convert((const unsigned char *)script, 1, "txt", 0, &result) == QZ_ERR_EXTENSION && result == NULL,
        "an unknown extension");
  check(qz_convert((const unsigned char *)script, 1, "pjs", 4u, &result) == QZ_ERR_ARGUMENT && result == NULL,
        "an unknown flag");
  check(qz_result_status(NULL) == QZ_ERR_ARGUMENT, "status of NULL");
  check(qz_result_diagnostic_count(NULL) == 0 && qz_result_diagnostic(NULL, 0) == NULL, "diagnostics of NULL");
  check(qz_result_output(NULL, &size) == NULL && size == 0, "output of NULL");
  check(qz_result_console(NULL, &size) == NULL && size == 0, "console of NULL");
  check(qz_result_diagnostic_line(NULL, 0) == -1 && qz_result_diagnostic_what(NULL, 0) == NULL &&
            qz_result_diagnostic_more(NULL, 0) == 0,
        "warning parts of NULL");
  qz_result_free(NULL);
  check(strlen(qz_strerror(QZ_ERR_MEMORY)) > 0, "qz_strerror");

  /* The checks below read result, so a failed conversion ends the run here rather than being
     counted. */
  if (qz_convert((const unsigned char *)script, strlen(script), ".pjs", QZ_CRLF | QZ_CONSOLE, &result) != QZ_OK ||
      !result) {
    fprintf(stderr, "c_interface_test: the conversion failed\n");
    return 1;
  }
  bytes = qz_result_output(result, &size);
  /* The NUL stands at bytes[size], outside the counted bytes, and lets strstr() search the output
     below. */
  check(bytes != NULL && size > 2 && bytes[size] == '\0', "output bytes");
  check(memcmp(bytes, "# Quenza script file\r\n", 22) == 0, "CR LF line ends");
  check(strstr((const char *)bytes, "hello\r\n") != NULL, "the event");
  check(qz_result_status(result) == 0, "status");
  check(qz_result_diagnostic_count(result) == 1, "one warning");
  line = qz_result_diagnostic(result, 0);
  /* The prefix "2: warning: " is 12 characters long, so line + 12 below is the bare message that
     qz_result_diagnostic_what() must give. */
  check(line != NULL && strncmp(line, "2: warning: ", 12) == 0 && strchr(line, '\n') == NULL, "the warning's line");
  check(qz_result_diagnostic(result, 1) == NULL, "no second warning");
  check(qz_result_diagnostic_line(result, 0) == 2 && qz_result_diagnostic_more(result, 0) == 0 &&
            strcmp(qz_result_diagnostic_what(result, 0), line + 12) == 0,
        "the warning's parts");
  check(qz_result_diagnostic_line(result, 1) == -1, "no second warning's line");
  check(strstr(qz_result_console(result, &size), "hello\r\n") != NULL, "the console text");
  qz_result_free(result);
  return failures == 0 ? 0 : 1;
}
