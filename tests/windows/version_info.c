/* Prints what Windows reads from a file's version resource, one
   "Name: value" line each, as Explorer shows them under Properties,
   Details:
     version_info FILE
   Exit status 1 when FILE has no version resource. Built with MinGW and
   run under Wine by .ci/steps/40-windows.sh. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
  static const char *const names[] = {"ProductName", "ProductVersion", "FileVersion", "FileDescription",
                                      "OriginalFilename", "LegalCopyright", "Comments"};
  DWORD ignored = 0, size;
  void *info;
  VS_FIXEDFILEINFO *fixed;
  UINT length;
  size_t i;
  if (argc != 2) {
    fprintf(stderr, "usage: version_info FILE\n");
    return 2;
  }
  size = GetFileVersionInfoSizeA(argv[1], &ignored);
  if (size == 0) {
    fprintf(stderr, "version_info: %s: no version resource\n", argv[1]);
    return 1;
  }
  info = malloc(size);
  if (info == NULL || !GetFileVersionInfoA(argv[1], 0, size, info)) {
    fprintf(stderr, "version_info: %s: the version resource cannot be read\n", argv[1]);
    return 1;
  }
  if (VerQueryValueA(info, "\\", (void **)&fixed, &length) && length >= sizeof *fixed)
    printf("Version: %lu.%lu.%lu.%lu\n", (unsigned long)HIWORD(fixed->dwFileVersionMS),
           (unsigned long)LOWORD(fixed->dwFileVersionMS), (unsigned long)HIWORD(fixed->dwFileVersionLS),
           (unsigned long)LOWORD(fixed->dwFileVersionLS));
  for (i = 0; i < sizeof names / sizeof names[0]; ++i) {
    char path[64];
    char *value;
    snprintf(path, sizeof path, "\\StringFileInfo\\040904B0\\%s", names[i]);
    if (VerQueryValueA(info, path, (void **)&value, &length) && length > 0) printf("%s: %s\n", names[i], value);
  }
  free(info);
  return 0;
}
