/*
 * Writes a data set out as an SPSS or Stata file, with the format chosen by the ending of the
 * output name. The set's variables are first turned into a description (fitted names, labels,
 * widths, decimals, a common weight); then the file writer is handed a row source that reads the
 * cache record by record and translates each stored value. Description and rows both take the
 * categories from the same function, so the labels and the values written under them agree.
 * Failures are reported by setting a message and returning false.
 */
#include "datasets/stat_file_writer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <new>

#include "core/diagnostics.h"
#include "core/number_text.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "datasets/stat_file_mapping.h"
#include "platform/byte_io.h"

namespace kolm {
namespace {

constexpr int CANNOT_WRITE_MESSAGE = 961;  // path, reason
constexpr int INVALID_LABEL = 962;
constexpr int MIN_NUMBER_WIDTH = 8;

// The length test comes first because text.size() - n would wrap around for a text shorter than
// the tail.
bool ends_with_nocase(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  return text.size() >= n && same_text_nocase(text.substr(text.size() - n), tail);
}

// The order of the tests does not matter, since "x.zsav" does not end in ".sav". A name with none
// of the endings is written as Sav, so callers that want to refuse it ask is_stat_output first.
ForeignOutput output_of(const std::string& path) {
  if (ends_with_nocase(path, ".zsav")) return ForeignOutput::Zsav;
  if (ends_with_nocase(path, ".dta")) return ForeignOutput::Dta;
  return ForeignOutput::Sav;
}

// A UTF-8 text cut to at most bytes bytes, never inside a character.
std::string cut_utf8(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  // text[end] is the first byte dropped. While it is a continuation byte (10xxxxxx) the cut would
  // split a character, so it moves back: a two-byte character cut to one byte leaves an empty
  // text.
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// Stata words are compared exactly, because Stata names are case-sensitive; SPSS words match in
// any case.
bool reserved(const std::string& name, ForeignOutput format) {
  static const char* const spss[] = {"ALL", "AND", "BY", "EQ", "GE", "GT", "LE", "LT", "NE", "NOT", "OR", "TO", "WITH"};
  static const char* const stata[] = {"_all", "_b", "byte", "_coef", "_cons", "double", "float", "if", "in", "int",
                                      "long", "_n", "_N", "_pi", "_pred", "_rc", "_skip", "strL", "using", "with"};
  if (format == ForeignOutput::Dta) {
    // Stata's string types, such as "str8". The size test keeps plain "str" free, as all_of over
    // no digits would be true.
    if (name.size() > 3 && name.compare(0, 3, "str") == 0 &&
        std::all_of(name.begin() + 3, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      return true;
    }
    return std::any_of(std::begin(stata), std::end(stata), [&name](const char* w) { return name == w; });
  }
  return std::any_of(std::begin(spss), std::end(spss), [&name](const char* w) { return same_text_nocase(name, w); });
}

// How the categories of a CATEGORIAL variable are written: their numbers (the code, or the value
// in brackets that opens the label) or, when some category has none, texts (SPSS) or 1, 2, ...
struct CategoryOut {
  bool as_text = false;
  std::vector<double> numbers;
  std::vector<std::string> labels;
};

// Numbers are all or nothing: a single category without a usable number, or two with the same one,
// switches the whole variable to texts or to 1, 2, ... The numbers and labels returned run
// parallel to category_codes, so a stored category index picks its entry directly.
CategoryOut category_out(const Variable& v, ForeignOutput format) {
  CategoryOut out;
  const bool stata = format == ForeignOutput::Dta;
  bool numeric = true;
  for (size_t c = 0; c < v.category_codes.size(); ++c) {
    const std::string& label = c < v.category_labels.size() ? v.category_labels[c] : std::string();
    std::string_view code = v.category_codes[c];
    double x = 0;
    std::string name = label;
    // A code that is no number may still get one from its label: code "A" with label "[99999]
    // Refused" gives 99999 and the label "Refused".
    if (check_real(code, x) != NumberCheck::Good) {
      const size_t close = label.find(']');
      std::string_view inside;
      if (label.size() > 2 && label.front() == '[' && close != std::string::npos) {
        inside = std::string_view(label).substr(1, close - 1);
      }
      if (inside.empty() || check_real(inside, x) != NumberCheck::Good) {
        numeric = false;
      } else {
        name = std::string(trim_blanks(std::string_view(label).substr(close + 1)));
      }
    } else if (label.size() > 2 && label.front() == '[') {
      // "[3] Good" written for a code 3: the bracket says the same value again.
      const size_t close = label.find(']');
      std::string_view inside = close == std::string::npos ? std::string_view() : std::string_view(label).substr(1, close - 1);
      double y = 0;
      // The bracket is dropped only when it repeats the code. With code 3, "[4] Good" keeps its
      // full label, so the differing value stays visible.
      if (!inside.empty() && check_real(inside, y) == NumberCheck::Good && y == x) {
        name = std::string(trim_blanks(std::string_view(label).substr(close + 1)));
      }
    }
    // Stata attaches value labels to whole numbers only, so a code such as 2.5 sends the variable
    // to 1, 2, ...
    if (stata && (x != std::floor(x) || std::fabs(x) > 2147483620.0)) numeric = false;
    out.numbers.push_back(x);
    out.labels.push_back(name);
  }
  // Two categories with one number would merge in the file, for example code "5" beside code "A"
  // labelled "[5] Old". Sorting a copy brings equal numbers together and leaves the category order
  // alone.
  std::vector<double> sorted = out.numbers;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) numeric = false;
  if (!numeric) {
    // The original labels come back with their brackets, as the numbers in them are no longer
    // written as values. The list may be shorter than the codes, hence the resize.
    out.labels = v.category_labels;
    out.labels.resize(v.category_codes.size());
    if (stata) {
      for (size_t c = 0; c < out.numbers.size(); ++c) out.numbers[c] = static_cast<double>(c) + 1;
    } else {
      out.as_text = true;
    }
  }
  return out;
}

// Reads the cache record by record and gives the values as the file takes them.
class CacheRows : public ForeignRowSource {
 public:
  // Keeps a reference to the set, which must outlive this object. categories needs one entry per
  // variable, empty for those that are not CATEGORIAL, because next_row indexes it by variable.
  CacheRows(const DataSet& set, std::vector<CategoryOut> categories, Progress* progress)
      : set_(set), categories_(std::move(categories)), progress_(progress) {
    const Settings& s = shell().settings;
    missing_d_ = s.missing_value_code;
    invalid_d_ = s.invalid_value_code;
    missing_i_ = s.missing_value_int;
    invalid_i_ = s.invalid_value_int;
  }
  bool open(const std::string& cache) { return reader_.open(cache, set_.record_size); }

  // Fills one entry per variable, so values must hold at least as many entries as the set has
  // variables. False means that no row was delivered and that a message says why.
  bool next_row(std::vector<ForeignOutValue>& values) override {
    const unsigned char* record = reader_.next();
    // The caller asks for as many rows as the description announced, so running out of records is
    // an error and not a normal end.
    if (record == nullptr) {
      set_message(format_message(message(534), cache_path(set_).c_str()));
      return false;
    }
    if (!go_on(progress_, "writing", ++row_, set_.n_units)) {
      set_message(message(STOPPED_MESSAGE));
      return false;
    }
    for (size_t i = 0; i < set_.vars.size(); ++i) {
      const Variable& v = set_.vars[i];
      const unsigned char* at = record + set_.value_offsets[i];
      ForeignOutValue& out = values[i];
      out.text = std::string_view();
      if (v.kind == ID) {
        const size_t slot = static_cast<size_t>(v.width) + 1;
        out.kind = ForeignOutValue::Text;
        // The slot holds width + 1 bytes, and strnlen stops at its end even when no zero byte is
        // found. The view points into the record and nothing is copied, so it lasts only as long
        // as the reader keeps that record.
        out.text = std::string_view(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), slot));
        continue;
      }
      if (v.kind == QUANTITATIVE) {
        const double x = get_le_double(at);
        out.kind = x == missing_d_ ? ForeignOutValue::Missing
                   : x == invalid_d_ ? ForeignOutValue::Invalid
                                     : ForeignOutValue::Number;
        out.number = x;
        continue;
      }
      const std::int32_t k = get_le32(at);
      // Integer kinds have their own missing and invalid codes. They are tested before k is used
      // as a count or as a category index.
      if (k == missing_i_ || k == invalid_i_) {
        out.kind = k == missing_i_ ? ForeignOutValue::Missing : ForeignOutValue::Invalid;
        continue;
      }
      if (v.kind == COUNT) {
        out.kind = ForeignOutValue::Number;
        out.number = k;
        continue;
      }
      const CategoryOut& c = categories_[i];
      // An index outside the category list is written as invalid instead of reading past the end.
      if (k < 0 || static_cast<size_t>(k) >= c.numbers.size()) {
        out.kind = ForeignOutValue::Invalid;
      } else if (c.as_text) {
        out.kind = ForeignOutValue::Text;
        out.text = v.category_codes[static_cast<size_t>(k)];
      } else {
        out.kind = ForeignOutValue::Number;
        out.number = c.numbers[static_cast<size_t>(k)];
      }
    }
    return true;
  }

 private:
  const DataSet& set_;
  std::vector<CategoryOut> categories_;
  Progress* progress_;
  CacheReader reader_;
  double missing_d_, invalid_d_;
  std::int32_t missing_i_, invalid_i_;
  std::int64_t row_ = 0;
};

}  // namespace

bool is_stat_output(const std::string& path) {
  return ends_with_nocase(path, ".sav") || ends_with_nocase(path, ".zsav") || ends_with_nocase(path, ".dta");
}

// Makes a legal name that is unique without regard to case, and adds it to taken. The result
// depends on the names fitted before, so one list has to serve all variables of a file, in order.
std::string fitted_foreign_name(const std::string& short_name, ForeignOutput format, std::vector<std::string>& taken) {
  const bool stata = format == ForeignOutput::Dta;
  std::string name;
  for (char c : short_name) {
    const auto u = static_cast<unsigned char>(c);
    const bool kept = std::isalnum(u) || c == '_' || (!stata && c == '.');
    // Works byte by byte, so a two-byte UTF-8 letter becomes two underscores.
    name += kept && u < 128 ? c : '_';
  }
  while (!name.empty() && name.back() == '.') name.back() = '_';
  // A name must start with a letter: "1st" becomes "V1st", and an empty name "V".
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name.front()))) name = "V" + name;
  if (reserved(name, format)) name += "_";
  const size_t longest = stata ? 32 : 64;
  name = name.substr(0, longest);
  std::string candidate = name;
  const auto clashes = [&taken](const std::string& n) {
    return std::any_of(taken.begin(), taken.end(), [&n](const std::string& t) { return same_text_nocase(t, n); });
  };
  for (int k = 2; clashes(candidate); ++k) {
    const std::string tail = format_text("_%d", k);
    // The name is shortened so that the suffix fits within the limit: a clashing Stata name of 32
    // characters keeps 30 and gets "_2".
    candidate = name.substr(0, longest - tail.size()) + tail;
  }
  taken.push_back(candidate);
  return candidate;
}

ForeignOutDescription foreign_description_of(const DataSet& set, ForeignOutput format) {
  const bool stata = format == ForeignOutput::Dta;
  const Settings& s = shell().settings;
  ForeignOutDescription d;
  d.format = format;
  d.rows = set.n_units;
  d.file_label = cut_utf8(set.name, stata ? 80 : 64);
  std::vector<std::string> taken;
  int common_weight = -2;  // -2: none seen yet; -1: the variables disagree
  for (const Variable& v : set.vars) {
    ForeignOutVariable out;
    out.name = fitted_foreign_name(v.short_name, format, taken);
    out.label = cut_utf8(v.long_name, stata ? 80 : 255);
    out.invalid_code = s.invalid_value_code;
    out.invalid_declared = !stata && v.n_invalid > 0 && v.kind != ID;
    if (v.kind == QUANTITATIVE || v.kind == COUNT) {
      out.decimals = v.kind == QUANTITATIVE ? std::min(v.decimals, 16) : 0;
      // Room for the digits, the decimals and the point: 7 digits with 2 decimals need 10. Small
      // results are raised to MIN_NUMBER_WIDTH.
      out.width = std::clamp(v.int_digits + out.decimals + (out.decimals > 0 ? 1 : 0), MIN_NUMBER_WIDTH, 40);
      out.measure = ForeignMeasure::Scale;
    } else if (v.kind == CATEGORIAL) {
      const CategoryOut c = category_out(v, format);
      out.measure = ForeignMeasure::Nominal;
      out.is_string = c.as_text;
      out.width = MIN_NUMBER_WIDTH;
      if (c.as_text) {
        out.width = 1;
        for (const std::string& code : v.category_codes) out.width = std::max(out.width, static_cast<int>(code.size()));
      } else {
        for (double x : c.numbers) out.width = std::max(out.width, static_cast<int>(number_text(x).size()));
        out.decimals = 0;
        for (double x : c.numbers) out.decimals = std::max(out.decimals, decimals_needed(x, 0));
        // The widest number may be a whole one that is shown with the decimals of another:
        // 12345678 beside 0.5 needs 8 + 1 + 1 = 10 places for "12345678.0".
        if (out.decimals > 0) out.width += out.decimals + 1;
      }
      for (size_t k = 0; k < c.labels.size(); ++k) {
        if (c.labels[k].empty()) continue;
        ForeignLabel l;
        l.number = c.numbers[k];
        // For a text variable the label belongs to the code, which is also what next_row writes.
        if (c.as_text) l.text = v.category_codes[k];
        l.label = cut_utf8(c.labels[k], stata ? 32000 : 120);
        out.labels.push_back(std::move(l));
      }
    } else {
      out.is_string = true;
      out.measure = ForeignMeasure::Nominal;
      out.width = std::max(1, v.width);
    }
    if (out.invalid_declared) {
      ForeignLabel l;
      l.number = s.invalid_value_code;
      l.label = message(INVALID_LABEL);
      // The label hangs on a number, so string variables do not get it.
      if (!out.is_string) out.labels.push_back(std::move(l));
    }
    // Only these two kinds decide on the common weight; an ID or a COUNT cannot make it disagree.
    if (v.kind == QUANTITATIVE || v.kind == CATEGORIAL) {
      if (common_weight == -2) common_weight = v.weight;
      else if (common_weight != v.weight) common_weight = -1;
    }
    d.variables.push_back(std::move(out));
  }
  // Also turns -2 into -1, for a set without any QUANTITATIVE or CATEGORIAL variable.
  d.weight = common_weight >= 0 ? common_weight : -1;
  return d;
}

bool write_stat_file(const DataSet& set, const std::string& cache, std::FILE* out, const std::string& output_name,
                     Progress* progress) {
  // Cleared first so that the test for empty diagnostics below sees only messages from this call.
  diagnostics().clear();
  const ForeignOutput format = output_of(output_name);
  try {
    const ForeignOutDescription d = foreign_description_of(set, format);
    std::vector<CategoryOut> categories;
    // Must use the same format as the description, or the values would not match the labels
    // declared there.
    for (const Variable& v : set.vars) categories.push_back(v.kind == CATEGORIAL ? category_out(v, format) : CategoryOut());
    CacheRows rows(set, std::move(categories), progress);
    if (!rows.open(cache)) {
      set_message(format_message(message(61), cache.c_str()));
      return false;
    }
    std::string error;
    if (!write_foreign_file(out, d, rows, error)) {
      // With no error text and a message already set, such as the one next_row leaves when the
      // user stops, that message stands. Otherwise the general one with the output name is given.
      if (!error.empty() || diagnostics().empty()) {
        set_message(format_message(message(CANNOT_WRITE_MESSAGE), output_name.c_str(), error.c_str()));
      }
      return false;
    }
  } catch (const std::bad_alloc&) {
    set_message(message(88));
    return false;
  }
  return true;
}

}  // namespace kolm
