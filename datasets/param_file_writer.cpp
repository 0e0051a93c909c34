#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "core/number_text.h"
#include "core/quoted_text.h"
#include "datasets/param_file.h"
#include "datasets/report.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/output_file.h"

namespace kolm {
namespace {

const char* delimiter_word(int delimiter) {
  if (delimiter == ',') return "COMMA";
  if (delimiter == ';') return "SEMICOLON";
  return "SPACE";
}

// A class bound as the reader takes it back: "%f" as ever when that text is the same number and
// short enough to be read, else the shortest text that is (1e-07, 5e+40).
std::string bound_text(double value) {
  std::string text = format_text("%f", value);
  if (text.size() <= MAX_NUMBER_TEXT && std::strtod(text.c_str(), nullptr) == value) return text;
  char shortest[64];
  const auto end = std::to_chars(shortest, shortest + sizeof shortest, value).ptr;
  return std::string(shortest, end);
}

void write_variable(std::FILE* out, const DataSet& set, size_t i, const Settings& settings) {
  const Variable& v = set.vars[i];
  const std::string tag = format_text("VARIABLE%d", static_cast<int>(i) + 1);
  std::fprintf(out, "%-11s  %s  %s  ", tag.c_str(), quote_text(v.long_name).c_str(), quote_text(v.short_name).c_str());
  const bool weighted = v.weight >= 0 && v.weight < static_cast<int>(set.vars.size());
  if (v.is_numeric()) {
    std::fprintf(out, "%s\n", v.kind == QUANTITATIVE ? "QUANTITATIVE" : "COUNT");
    if (v.n_classes != settings.default_n_classes) std::fprintf(out, "CLASSES     %d\n", v.n_classes);
    if (v.threshold_type != settings.default_threshold_type) {
      std::fputs("THRESHOLDS    ", out);
      if (v.threshold_type == THRESHOLD_WIDTH) {
        std::fputs("EQUAL_WIDTH\n", out);
      } else if (v.threshold_type == THRESHOLD_FREQUENCY) {
        std::fputs("EQUAL_FREQUENCY\n", out);
      } else {
        for (int c = 0; c < v.n_classes && c < static_cast<int>(v.thresholds.size()); ++c) {
          std::fprintf(out, "%s ", bound_text(v.thresholds[static_cast<size_t>(c)]).c_str());
        }
        std::fputc('\n', out);
      }
    }
    if (v.kind == QUANTITATIVE && weighted) {
      std::fprintf(out, "WEIGHT       %s\n", quote_text(set.vars[static_cast<size_t>(v.weight)].short_name).c_str());
    }
  } else if (v.kind == CATEGORIAL) {
    std::fprintf(out, "CATEGORIAL %d\n", v.n_classes);
    for (size_t c = 0; c < v.category_codes.size(); ++c) {
      // A code made from a label may hold a blank, a quote or '#': quoted, it stays one field.
      std::fprintf(out, "VAL           %s   %s\n", quote_if_needed(v.category_codes[c], ' ').c_str(),
                   quote_text(v.category_labels[c]).c_str());
    }
    if (weighted) {
      std::fprintf(out, "WEIGHT       %s\n", quote_text(set.vars[static_cast<size_t>(v.weight)].short_name).c_str());
    }
  } else {
    std::fputs("ID\n", out);
  }
  std::fputs("#\n", out);
}

}  // namespace

void write_parameter_text(const DataSet& data_set, std::FILE* out, int delimiter) {
  const Settings& settings = shell().settings;
  // Every line of the header is a comment, whatever it holds (a condition typed on several lines).
  // The header ends with a blank line as it always did.
  const std::string& header = data_set.header_text;
  if (!header.empty()) {
    std::fputs(comment_lines(header).c_str(), out);
    if (header.back() == '\n' || header.back() == '\r') std::fputc('\n', out);
  }
  if (data_set.headings) std::fputs("HEADINGS  YES\n", out);
  // The reader takes 1..999999 units; outside that range the line is left out and the whole data
  // file is read, so that every written description can be read back.
  if (data_set.n_units >= 1 && data_set.n_units <= 999999) {
    std::fprintf(out, "N_UNITS       %d\n", static_cast<int>(data_set.n_units));
  }
  std::fprintf(out, "MISSING_VALUE %d\n", static_cast<int>(data_set.missing_code));
  std::fprintf(out, "%-11s  %s\n", "FIELD_DELIMITER", delimiter_word(delimiter));
  std::fputs("#\n", out);
  for (size_t i = 0; i < data_set.vars.size(); ++i) write_variable(out, data_set, i, settings);
}

bool write_parameter_file(const DataSet& data_set, const std::string& path, int delimiter) {
  // The parameter file replaces an earlier one only once it is whole.
  OutputFile file;
  if (!file.open(path)) {
    set_message(format_message(message(62), path.c_str()));
    report_failure(STATUS_FAIL);
    return false;
  }
  write_parameter_text(data_set, file.get(), delimiter);
  if (!file.commit()) {
    set_message(format_message(message(62), path.c_str()));
    report_failure(STATUS_FAIL);
    return false;
  }
  return true;
}

}  // namespace kolm
