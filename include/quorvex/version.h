/* The version of Quorvex: written here once. The build reads it from this
 * file (CMakeLists.txt), so that the program's usage text and --version,
 * qz_version(), the packages and these macros all tell the same.
 * Included by <quorvex/quorvex.h>. */
#ifndef QUORVEX_VERSION_H
#define QUORVEX_VERSION_H

#define QZ_VERSION_MAJOR 2
#define QZ_VERSION_MINOR 6
#define QZ_VERSION_LETTER "c" /* the letter as text */

/* "2.6c", made of the three above. */
#define QZ_VERSION_STRINGIZE_(x) #x
#define QZ_VERSION_STRING_(x) QZ_VERSION_STRINGIZE_(x)
#define QZ_VERSION_TEXT QZ_VERSION_STRING_(QZ_VERSION_MAJOR) "." QZ_VERSION_STRING_(QZ_VERSION_MINOR) QZ_VERSION_LETTER

#endif /* QUORVEX_VERSION_H */
