// Splitting a line into fields at a separator, as comma-separated formats
// need it, and removing the white space of fields where they stand.
#pragma once

#include <cstddef>
#include <string_view>

#include "util/lines.h"

namespace quorvex {

// Splits `line` into at most `count` fields at `separator`. Every field but
// the last ends at the next separator, which belongs to no field; the last
// field is the rest of the line, separators and all. Returns the number of
// fields found: `count` when the line holds at least count - 1 separators,
// else one more than the separators it holds (0 for a count of 0). Sets
// fields[0, found) and leaves the others as they were. Two separators in a
// row give an empty field.
//
//   split_fields("a,b,,c,d", ',', 4, f) == 4: "a", "b", "", "c,d"
//   split_fields("a,b", ',', 4, f) == 2:      "a", "b"
size_t split_fields(std::string_view line, char separator, size_t count, std::string_view* fields);

// Removes every white-space byte of each of fields[0, n), views into `line`,
// where it stands in the line: what remains of a field moves to its start,
// and its view is shortened to it. Each field stays within its own bytes,
// so fields that do not overlap leave each other alone.
//
//   line "a b,c\td", fields "a b" and "c\td": they become "ab" and "cd".
void stripspc_fields(WritableText line, std::string_view* fields, size_t n);

}  // namespace quorvex
