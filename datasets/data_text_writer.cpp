#include "datasets/data_text_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/byte_io.h"
#include "datasets/cache_layout.h"
#include "core/number_text.h"
#include "datasets/report.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/input_guard.h"
#include "platform/output_file.h"

namespace kolm {
namespace {

bool fail(const std::string& text) {
  set_message(text);
  report_failure(STATUS_FAIL);
  return false;
}

// Makes room for the missing code in every variable that will print it.
void widen_for_missing_code(DataSet& set, int code_length) {
  for (Variable& v : set.vars) {
    if (v.n_missing + v.n_invalid == 0) continue;
    v.display_width = v.int_digits + v.decimals + (v.decimals != 0 ? 1 : 0);
    if (v.display_width >= code_length) continue;
    if (v.decimals != 0) {
      v.int_digits = code_length - v.decimals - 1;
    } else {
      v.int_digits = code_length;
    }
    v.display_width = code_length;
  }
}

// An ID is quoted when asked, and also when it would not read back as one field: empty (blanks
// alone never make a field), or holding a blank or the delimiter.
bool needs_quotes(std::string_view text, int delimiter) {
  if (text.empty()) return true;
  return text.find(' ') != std::string_view::npos || text.find(static_cast<char>(delimiter)) != std::string_view::npos;
}

class LineWriter {
 public:
  explicit LineWriter(std::string& line) : line_(line) {}
  template <typename... Args>
  void add(const char* format, Args... args) {
    char piece[512];
    const int n = std::snprintf(piece, sizeof piece, format, args...);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof piece) {
      line_.append(piece, static_cast<size_t>(n));
      return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), format, args...);
    line_.append(big.data(), static_cast<size_t>(n));
  }

 private:
  std::string& line_;
};

void write_value(LineWriter& out, const DataSet& set, const Variable& v, const unsigned char* at, char delimiter,
                 const Settings& s) {
  switch (v.kind) {
    case QUANTITATIVE: {
      const double x = get_le_double(at);
      if (x == s.missing_value_code || x == s.invalid_value_code) {
        out.add("%*d%c", v.display_width, static_cast<int>(set.missing_code), delimiter);
      } else if (v.decimals != 0) {
        out.add("%*.*f%c", v.int_digits + v.decimals + 1, v.decimals, x, delimiter);
      } else {
        out.add("%*.0f%c", v.int_digits, x, delimiter);
      }
      break;
    }
    case COUNT: {
      const std::int32_t k = get_le32(at);
      const bool valid = k != s.missing_value_int && k != s.invalid_value_int;
      out.add("%*d%c", v.display_width, static_cast<int>(valid ? k : set.missing_code), delimiter);
      break;
    }
    case CATEGORIAL: {
      const std::int32_t c = get_le32(at);
      if (c >= 0 && static_cast<size_t>(c) < v.category_codes.size()) {
        out.add("%*s%c", v.display_width, v.category_codes[static_cast<size_t>(c)].c_str(), delimiter);
      } else {
        out.add("%*d%c", v.display_width, static_cast<int>(set.missing_code), delimiter);
      }
      break;
    }
    default: {
      const size_t slot = static_cast<size_t>(v.width) + 1;
      const std::string_view text = trim_blanks(std::string_view(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), slot)));
      // Printed from the view itself: no string is built per value.
      const int length = static_cast<int>(text.size());
      if (set.quote_ids || needs_quotes(text, delimiter)) {
        out.add("\"%.*s\"%*s%c", length, text.data(), std::max(0, v.display_width - length), "", delimiter);
      } else {
        out.add("%-*.*s%c", v.display_width, length, text.data(), delimiter);
      }
      break;
    }
  }
}

}  // namespace

bool write_data_text(DataSet& set, const std::string& cache, const std::string& output, int delimiter) {
  const char d = static_cast<char>(delimiter == ',' || delimiter == ';' ? delimiter : ' ');
  widen_for_missing_code(set, static_cast<int>(format_text("%d", static_cast<int>(set.missing_code)).size()));
  if (output_over_input(output, {&cache})) {
    report_failure(STATUS_FAIL);
    return false;
  }
  CacheReader reader;
  if (!reader.open(cache, set.record_size)) return fail(format_message(message(61), cache.c_str()));
  // The data file replaces an earlier one only once it is whole.
  OutputFile file;
  if (!file.open(output)) return fail(format_message(message(62), output.c_str()));
  std::FILE* out = file.get();
  std::string line;
  if (set.headings && !set.vars.empty()) {
    for (const Variable& v : set.vars) line += "\"" + v.short_name + "\",";
    line.back() = '\n';
    std::fputs(line.c_str(), out);
  }
  const Settings& s = shell().settings;
  LineWriter writer(line);
  bool complete = true;
  for (std::int32_t r = 0; r < set.n_units; ++r) {
    const unsigned char* record = reader.next();
    if (record == nullptr) {
      complete = false;
      break;
    }
    line.clear();
    for (size_t i = 0; i < set.vars.size(); ++i) {
      write_value(writer, set, set.vars[i], record + set.value_offsets[i], d, s);
    }
    if (!line.empty()) line.back() = '\n';
    std::fwrite(line.data(), 1, line.size(), out);
  }
  if (!complete) return fail(format_message(message(534), cache.c_str()));
  if (!file.commit()) return fail(format_message(message(62), output.c_str()));
  return true;
}

}  // namespace kolm
