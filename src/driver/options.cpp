/*
 * Turns the arguments after the -v switch into an Options value and a list of file names.
 * parse_command looks an option up in kOptions, whose kind decides whether a value is read, then
 * has apply_flag or apply_value set the field. The first fault stops the parse and comes back as
 * text in `error`; nothing is printed here. A new option needs a table entry, a branch in one of
 * the two apply functions and a line in options_text.
 */
#include "driver/options.h"

#include <charconv>
#include <string_view>

#include "driver/quote.h"

namespace quorvex {

namespace {

enum class Kind { kFlag, kValue };

struct OptionSpec {
  std::string_view name;  // with its "--"
  Kind kind;
};

constexpr OptionSpec kOptions[] = {
    {"--help", Kind::kFlag},        {"--version", Kind::kFlag},   {"--verbose", Kind::kFlag},
    {"--output-dir", Kind::kValue}, {"--recursive", Kind::kFlag}, {"--jobs", Kind::kValue},
    {"--no-clobber", Kind::kFlag},  {"--quiet", Kind::kFlag},     {"--crlf", Kind::kFlag},
    {"--from", Kind::kValue},
};

// Names match whole and by exact case: "--verb" is not taken for "--verbose".
const OptionSpec* find_option(std::string_view name) {
  for (const OptionSpec& o : kOptions)
    if (o.name == name) return &o;
  return nullptr;
}

// The text of an argument inside a message: in single quotes, or quoted as
// a name when it holds control characters.
std::string quoted(std::string_view arg) {
  if (has_control(arg)) return shown_name(arg);
  std::string text;
  text.reserve(arg.size() + 2);
  text += '\'';
  text += arg;
  text += '\'';
  return text;
}

std::string known_extensions() {
  std::string text;
  for (const Format& f : formats) {
    text += " .";
    text += f.extension;
  }
  return text;
}

// Sets the option `name` to `value`; the fault, if the value is bad.
std::string apply_value(Options& o, std::string_view name, const std::string& value) {
  if (name == "--output-dir") {
    if (value.empty()) return "--output-dir: needs a folder name";
    o.output_dir = value;
  } else if (name == "--jobs") {
    unsigned n = 0;
    // Parses digits only, with no sign or leading space, and stops at the first other character.
    // "4x" leaves `end` short of the value's end, and a number too big for unsigned sets `ec`;
    // both are refused before o.jobs changes.
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (value.empty() || ec != std::errc() || end != value.data() + value.size())
      return "--jobs: " + quoted(value) + " is not a number of jobs (0: one per core)";
    o.jobs = n;
  } else if (name == "--from") {
    std::string_view ext = value;
    // One leading dot is optional, as in ".EXT" for "EXT".
    if (ext.starts_with('.')) ext.remove_prefix(1);
    o.from = find_format(ext);
    if (!o.from) return "--from: " + quoted(value) + " is not a known extension; known:" + known_extensions();
  }
  return {};
}

// A flag in kOptions without a branch here would be accepted and do nothing.
void apply_flag(Options& o, std::string_view name) {
  if (name == "--help") o.help = true;
  else if (name == "--version") o.version = true;
  else if (name == "--verbose") o.verbose = true;
  else if (name == "--recursive") o.recursive = true;
  else if (name == "--no-clobber") o.no_clobber = true;
  else if (name == "--quiet") o.quiet = true;
  else if (name == "--crlf") o.crlf = true;
}

}  // namespace

ParsedCommand parse_command(const std::vector<std::string>& args, size_t first) {
  ParsedCommand cmd;
  size_t i = first;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      ++i;
      break;
    }
    // A lone "-" also stops here, so it reaches `files` as a name. After "--quiet a", a following
    // "--crlf" is a file name too.
    if (!arg.starts_with("--")) break;
    cmd.options.any = true;
    const size_t eq = arg.find('=');
    // Without "=", `eq` is npos and substr takes the whole argument.
    const std::string_view name = std::string_view(arg).substr(0, eq);
    const OptionSpec* spec = find_option(name);
    if (!spec) {
      cmd.error = "unknown option " + quoted(eq == std::string::npos ? arg : std::string(name));
      return cmd;
    }
    if (spec->kind == Kind::kFlag) {
      if (eq != std::string::npos) {
        cmd.error = std::string(name) + ": takes no value";
        return cmd;
      }
      apply_flag(cmd.options, name);
      continue;
    }
    std::string value;
    if (eq != std::string::npos) {
      // Split at the first "=": "--output-dir=a=b" gives "a=b", and "--jobs=" an empty value,
      // which apply_value refuses.
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is the value even if it looks like an option: "--output-dir --quiet"
      // names a folder "--quiet".
      value = args[++i];
    } else {
      cmd.error = std::string(name) + ": needs a value";
      return cmd;
    }
    cmd.error = apply_value(cmd.options, name, value);
    if (!cmd.error.empty()) return cmd;
  }
  // `i` is at the first file name, just past "--", or at the end, which leaves `files` empty.
  // `first` must not exceed args.size(), or this range is invalid.
  cmd.files.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return cmd;
}

std::string options_text() {
  return "\n"
         "Options (after the switch, before the first file):\n"
         "  --output-dir=DIR  write the outputs under DIR instead of beside their inputs\n"
         "  --recursive       convert every script beneath each folder named\n"
         "  --jobs=N          convert N files at once (0: one per core; default 1)\n"
         "  --no-clobber      leave an existing output alone; its input fails\n"
         "  --quiet           no console line per file (reasons and summary stay)\n"
         "  --crlf            end the output lines with CR LF\n"
         "  --from=EXT        the format of \"-\", standard input, converted to standard output\n"
         "  --verbose         the long form of the -v switch\n"
         "  --help, --version this text; the version\n"
         "  --                every later argument is a file name\n"
         "\n"
         "@FILE stands for the names in FILE, and a name with * or ? for the files\n"
         "it matches, sorted; a pattern that matches nothing stays as it is.\n";
}

std::string licence_line() { return "Free software under the MIT licence; copyright (c) 2026 The Quorvex maintainers.\n"; }

}  // namespace quorvex
