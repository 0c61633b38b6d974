// libFuzzer target for the field scanner: split_fields and stripspc_fields
// must give what their plain, byte-by-byte forms give, for any line, any
// separator and any field count.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/plain.h"
#include "util/fields.h"

using namespace quorvex;
using test_support::split_fields_plain;
using test_support::stripspc_fields_plain;

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

constexpr size_t kMaxCount = 40;

struct Split {
  size_t found;
  std::vector<std::string_view> fields;
};

Split split_with(size_t (*split)(std::string_view, char, size_t, std::string_view*), std::string_view line,
                 char separator, size_t count) {
  std::string_view views[kMaxCount];
  const size_t found = split(line, separator, count, views);
  if (found > count) fail("split_fields found more fields than asked for");
  return {found, std::vector<std::string_view>(views, views + found)};
}

// Strips the fields of a copy of `line` and returns the copy, the fields as
// (offset, text) and the bytes of the line that lie in no field.
struct Strip {
  std::vector<std::pair<size_t, std::string>> fields;
  std::string outside;
};

Strip strip_with(void (*strip)(WritableText, std::string_view*, size_t), std::string_view line,
                 const std::vector<std::string_view>& at) {
  std::string copy(line);
  std::vector<std::string_view> views;
  for (const std::string_view v : at) views.emplace_back(copy.data() + (v.data() - line.data()), v.size());
  strip(WritableText(copy.data(), copy.size()), views.data(), views.size());
  Strip r;
  for (const std::string_view v : views) r.fields.emplace_back(static_cast<size_t>(v.data() - copy.data()), v);
  std::vector<bool> inside(copy.size(), false);
  for (const std::string_view v : at)
    for (size_t i = 0; i < v.size(); ++i) inside[static_cast<size_t>(v.data() - line.data()) + i] = true;
  for (size_t i = 0; i < copy.size(); ++i)
    if (!inside[i]) r.outside += copy[i];
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first byte picks the separator (mostly a comma), the second the
  // field count; the rest is the line.
  const char separator = data[0] < 128 ? ',' : static_cast<char>(data[0]);
  const size_t count = data[1] % kMaxCount;
  const std::string_view line(reinterpret_cast<const char*>(data) + 2, size - 2);

  const Split fast = split_with(split_fields, line, separator, count);
  const Split plain = split_with(split_fields_plain, line, separator, count);
  if (fast.found != plain.found) fail("split_fields: a different number of fields");
  for (size_t k = 0; k < fast.found; ++k)
    if (fast.fields[k].data() != plain.fields[k].data() || fast.fields[k].size() != plain.fields[k].size())
      fail("split_fields: a field differs");

  // Every field but the last, as a reader strips them.
  if (plain.found < 2) return 0;
  const std::vector<std::string_view> at(plain.fields.begin(), plain.fields.end() - 1);
  const Strip a = strip_with(stripspc_fields, line, at);
  const Strip b = strip_with(stripspc_fields_plain, line, at);
  if (a.fields != b.fields) fail("stripspc_fields: a field differs");
  if (a.outside != b.outside) fail("stripspc_fields: a byte outside the fields differs");
  const Strip untouched = strip_with([](WritableText, std::string_view*, size_t) {}, line, at);
  if (b.outside != untouched.outside) fail("stripspc_fields: a byte outside the fields changed");
  return 0;
}
