#include "tools/didovida/command_line.h"

#include <charconv>

namespace didovida {

namespace {

bool read_int(const std::string& text, int& value) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  int parsed = 0;
  auto [end, ec] = std::from_chars(first, last, parsed);
  if (ec != std::errc() || end != last || first == last) return false;
  value = parsed;
  return true;
}

// The main program quotes the path; a caller that went through a shell may leave the quotes in.
std::string unquote(std::string text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

EditorArgs parse_command_line(const std::vector<std::string>& argv) {
  EditorArgs args;
  if (argv.size() < 2) return args;
  auto arg = [&](std::size_t i) -> const std::string* { return i < argv.size() ? &argv[i] : nullptr; };
  int value = 0;
  if (auto* a = arg(10); a && read_int(*a, value)) args.language = value == 1 ? 1 : 0;
  args.path = unquote(argv[1]);
  if (args.path.empty()) return args;

  if (auto* a = arg(2); a && read_int(*a, value) && value != 0) args.line = value;
  if (auto* a = arg(4); a && read_int(*a, value)) args.run_mode = value;
  if (auto* a = arg(5); a && read_int(*a, value)) args.plain = value != 0;
  if (auto* a = arg(7); a && read_int(*a, value) && value >= 0 && value <= 2) {
    args.kind = static_cast<FileKind>(value);
  }
  if (auto* a = arg(9); a && read_int(*a, value) && value > 0 && value < 256) args.delimiter = value;
  // A plain request always wins: the file is shown as text whatever its name.
  if (args.plain) args.kind = FileKind::Text;
  return args;
}

}  // namespace didovida
