/*
 * Maps the variables of a statistical file to the program's own description and converts their
 * values. During the describing pass profile_value collects distinct values, wholeness, decimals
 * and text lengths; describe_foreign then chooses a kind for each variable and writes codes,
 * labels, notices and the header. In the reading pass date_conversion_of and to_days turn dates
 * into days, and category_keys gives the keys by which a value finds its category again. The
 * labels written by set_categories and the keys read by category_keys follow one convention,
 * "[value] label", so the two must be changed together.
 */
#include "datasets/stat_file_mapping.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/number_text.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/param_file.h"
#include "datasets/report.h"

namespace kolm {
namespace {

constexpr int RENAMED_NOTICE = 951;         // number, file's name, short name
constexpr int DATE_NOTICE = 952;            // number, name
constexpr int TOO_MANY_VALUES_NOTICE = 953; // number, name, cap
constexpr int FRACTIONS_NOTICE = 954;       // number, name
constexpr int WEIGHT_NOTICE = 955;          // number, name
constexpr int LONG_TEXT_NOTICE = 956;       // number, name, width
constexpr int TEXT_ID_NOTICE = 957;         // number, name, cap
constexpr int DESCRIBED_FROM = 958;         // program, path

constexpr double LARGEST_INT = 2147483647.0;
// Negated, this is the offset of SPSS dates: 12219379200 seconds are 141428 days and so give day
// 0, 1 January 1970.
constexpr double SPSS_EPOCH_DAYS = 141428;  // days from 14 October 1582 to 1 January 1970
constexpr double DAYS_1960 = 3653;          // days from 1 January 1960 to 1 January 1970

bool starts_with_nocase(std::string_view text, std::string_view head) {
  if (text.size() < head.size()) return false;
  for (size_t i = 0; i < head.size(); ++i) {
    // The casts matter for characters above 127: where char is signed they would be negative,
    // which toupper does not accept.
    if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(head[i]))) {
      return false;
    }
  }
  return true;
}

// Days from 1 January 1970 to the given day of the proleptic Gregorian calendar.
double days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count with the year before, so a year runs from March and a leap day is
  // its last day.
  y -= m <= 2;
  // Years are grouped in blocks of 400, which have 146097 days each. The subtraction of 399 makes
  // the division round down for negative years.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day within the year from 1 March, from 0; for 1 January it is (153 * 10 + 2) / 5 + 0 = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 days lie between 1 March of year 0 and 1 January 1970. For 1 January 1960 the sum is 4
  // * 146097 + 131427 - 719468 = -3653, which agrees with DAYS_1960.
  return static_cast<double>(era * 146097 + static_cast<std::int64_t>(doe) - 719468);
}

// The first day of a period counted from 1960 in units of months_per_period months.
double period_start(double periods, int months_per_period) {
  const double months = std::floor(periods) * months_per_period;
  // Rounding down keeps the month between 0 and 11 before 1960 too: quarter -1 is month -3, so
  // year -1 and month 9, which is 1 October 1959.
  const auto years = static_cast<std::int64_t>(std::floor(months / 12));
  const auto month = static_cast<unsigned>(months - static_cast<double>(years) * 12);
  return days_from_civil(1960 + years, month + 1, 1);
}

std::string trimmed(std::string_view text) {
  text = trim_blanks(text);
  return std::string(text);
}

// A text can be a code as it is: at most MAX_CODE characters that a parameter-file field keeps.
bool fits_as_code(std::string_view text) {
  if (text.empty() || static_cast<int>(text.size()) > MAX_CODE) return false;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '_' || c == '-' || c == '.' || c == '+')) return false;
  }
  return true;
}

// A short name fitted to the rules (trimmed, blanks to '_', at most 12 characters) and unique among
// taken (case ignored): a clash gets "_2", "_3" ... within the 12 characters.
std::string unique_short_name(const std::string& name, const std::vector<std::string>& taken, int number) {
  std::string base = make_short_name(description_text(name));
  // A name with nothing left after cleaning is replaced by the variable's number, such as "V7".
  if (base.empty()) base = format_text("V%d", number);
  const auto clashes = [&taken](const std::string& candidate) {
    return std::any_of(taken.begin(), taken.end(),
                       [&candidate](const std::string& t) { return same_text_nocase(t, candidate); });
  };
  std::string candidate = base;
  for (int k = 2; clashes(candidate); ++k) {
    const std::string tail = format_text("_%d", k);
    // The base is shortened to make room for the tail: a second "HOUSEHOLDINC" becomes
    // "HOUSEHOLDI_2", while "AGE" simply becomes "AGE_2".
    candidate = base.substr(0, static_cast<size_t>(MAX_SHORT_NAME) - tail.size()) + tail;
  }
  return candidate;
}

// A generated code not yet used by the variable: "C1", "C2" ...
std::string generated_code(const std::vector<std::string>& codes, int& next) {
  // The counter belongs to the caller and moves past the code returned, so the next call does not
  // try the same numbers again.
  for (;; ++next) {
    std::string code = format_text("C%d", next);
    const bool used =
        std::any_of(codes.begin(), codes.end(), [&code](const std::string& c) { return same_text_nocase(c, code); });
    if (!used && static_cast<int>(code.size()) <= MAX_CODE) {
      ++next;
      return code;
    }
  }
}

struct Category {
  double number = 0;
  std::string text;
  std::string label;  // empty: no value label
  // Kept apart from label because a file may give an empty label; it also lets the first of
  // several labels for one value win.
  bool labelled = false;
};

bool declared_missing_number(const ForeignVariable& v, double x) {
  // Both ends of a range belong to it, and a single value is a range with equal ends. Entries with
  // a text concern text variables and are passed over.
  return std::any_of(v.missing.begin(), v.missing.end(),
                     [x](const ForeignMissing& m) { return m.text.empty() && x >= m.lo && x <= m.hi; });
}

// Codes and labels of the categories (ascending numbers or texts), so that each can be found
// again by category_keys.
void set_categories(Variable& v, const std::vector<Category>& categories, bool texts) {
  // Works in three steps: values that can serve as codes, removal of codes that clash, then
  // generated codes for the rest. The order of the categories is kept, so position c stays the
  // category's index.
  v.kind = CATEGORIAL;
  v.category_codes.clear();
  v.category_labels.clear();
  // Codes that are the value itself come first, so a generated code never takes a value's text.
  std::vector<std::string> natural(categories.size());
  for (size_t c = 0; c < categories.size(); ++c) {
    const std::string value = texts ? categories[c].text : number_text(categories[c].number);
    if (fits_as_code(value)) natural[c] = value;
  }
  // A text code that equals another only in case would match both: neither is kept.
  std::vector<bool> clash(natural.size(), false);
  for (size_t c = 0; c < natural.size(); ++c) {
    for (size_t d = 0; d < natural.size(); ++d) {
      if (c != d && !natural[c].empty() && same_text_nocase(natural[c], natural[d])) clash[c] = true;
    }
  }
  for (size_t c = 0; c < natural.size(); ++c) {
    if (clash[c]) natural[c].clear();
  }
  std::vector<std::string> used;
  // Generated codes are checked against all the natural ones, including those of later categories.
  for (const std::string& n : natural) {
    if (!n.empty()) used.push_back(n);
  }
  int next = 1;
  for (size_t c = 0; c < categories.size(); ++c) {
    const Category& cat = categories[c];
    const std::string value = texts ? description_text(cat.text) : number_text(cat.number);
    const std::string label = description_text(cat.label);
    std::string code = natural[c];
    std::string name;
    if (!code.empty()) {
      // The value is the code itself and finds the category, so the label is free for the file's
      // wording: 1 labelled "Male" gives code "1" and label "Male".
      name = cat.labelled && !label.empty() ? label : value;
    } else {
      code = generated_code(used, next);
      used.push_back(code);
      if (texts && (!cat.labelled || label.empty() || label == value)) {
        name = value;  // the text itself finds the category again
      } else {
        // The value has to survive in the label, since the generated code says nothing about it.
        // The text "New York" labelled "NY" becomes "[New York] NY"; without a label it would be
        // just "New York".
        name = "[" + value + "]" + (cat.labelled && !label.empty() ? " " + label : std::string());
      }
    }
    v.category_codes.push_back(code);
    v.category_labels.push_back(name);
  }
  v.n_classes = static_cast<int>(categories.size());
  v.width = 0;
  for (const std::string& code : v.category_codes) v.width = std::max(v.width, static_cast<int>(code.size()));
}

// Categories of a numeric variable: its labelled values that are not declared missing and the
// values that occur, ascending.
std::vector<Category> number_categories(const ForeignVariable& fv, const ForeignProfile& profile) {
  std::vector<Category> out;
  // The profile keeps its numbers ascending and distinct, so the list starts out sorted and the
  // searches below can halve it.
  for (double x : profile.numbers) out.push_back(Category{x, {}, {}, false});
  for (const ForeignLabel& l : fv.labels) {
    // A label on a missing value makes no category. NaN is left out as well, because it has no
    // place in an ascending order.
    if (declared_missing_number(fv, l.number) || std::isnan(l.number)) continue;
    auto at = std::lower_bound(out.begin(), out.end(), l.number,
                               [](const Category& c, double x) { return c.number < x; });
    // insert may move the whole vector, so its returned position replaces the old one before the
    // label is set.
    if (at == out.end() || at->number != l.number) at = out.insert(at, Category{l.number, {}, {}, false});
    if (!at->labelled) {
      at->label = l.label;
      at->labelled = true;
    }
  }
  return out;
}

std::vector<Category> text_categories(const ForeignVariable& fv, const ForeignProfile& profile) {
  std::vector<Category> out;
  for (const std::string& t : profile.texts) out.push_back(Category{0, t, {}, false});
  for (const ForeignLabel& l : fv.labels) {
    // The occurring texts were trimmed when they were profiled; without the same trimming a label
    // for "A  " would make a second category beside "A".
    const std::string key = trimmed(l.text);
    // Blank texts are read as missing, so a label for one would name a category that no value
    // reaches.
    if (key.empty()) continue;
    auto at = std::lower_bound(out.begin(), out.end(), key, [](const Category& c, const std::string& k) {
      return c.text < k;
    });
    if (at == out.end() || at->text != key) at = out.insert(at, Category{0, key, {}, false});
    if (!at->labelled) {
      at->label = l.label;
      at->labelled = true;
    }
  }
  return out;
}

// Chooses between COUNT and QUANTITATIVE and sets the class defaults. COUNT needs both a format
// without decimals and values that are all whole numbers in the 32-bit range.
void numeric_kind(Variable& v, const ForeignDescription& d, const ForeignVariable& fv, const ForeignProfile& p,
                  int number, std::vector<std::string>& notices) {
  const Settings& s = shell().settings;
  const int shown = format_decimals(d.format, fv.format);
  const bool whole_format = whole_number_format(d.format, fv);
  if (whole_format && p.whole) {
    v.kind = COUNT;
    v.decimals = 0;
  } else {
    v.kind = QUANTITATIVE;
    // A fixed format sets the least number of decimals and the values may raise it: with format
    // F8.2, whole values give 2, and values that need 3 decimals give 3.
    v.decimals = shown >= 0 ? std::max(shown, p.whole ? 0 : std::min(p.decimals, MAX_MEASURED_DECIMALS)) : p.decimals;
    if (whole_format && !p.whole) {
      // The format promised whole numbers but the values broke it, so the user is told why the
      // variable is not a COUNT.
      notices.push_back(format_message(message(FRACTIONS_NOTICE), number, fv.name.c_str()));
    }
  }
  v.classes_default = true;
  v.n_classes = s.default_n_classes;
  v.threshold_default = true;
  v.threshold_type = s.default_threshold_type;
  v.classes_changed = true;
  v.min = NO_MIN;
  v.max = NO_MAX;
}

}  // namespace

bool wants_distinct_numbers(const ForeignVariable& v) {
  // Texts answer false because this flag concerns numbers only; profile_value collects distinct
  // texts without asking it.
  if (v.is_string) return false;
  if (v.measure == ForeignMeasure::Nominal || v.measure == ForeignMeasure::Ordinal) return true;
  // Labels that only name declared missing values ("-1 Refused" on an income) make no categories.
  return std::any_of(v.labels.begin(), v.labels.end(),
                     [&v](const ForeignLabel& l) { return !declared_missing_number(v, l.number); });
}

int decimals_needed(double x, int current) {
  // The search starts at the decimals already known, so the result is never below current as long
  // as that is within the maximum.
  for (int d = current; d < MAX_MEASURED_DECIMALS; ++d) {
    const double scaled = x * std::pow(10.0, d);
    // The tolerance absorbs binary rounding: 0.1 + 0.2 is stored slightly above 0.3, yet ten times
    // it is close enough to 3, so one decimal suffices.
    if (std::fabs(scaled - std::nearbyint(scaled)) <= 1e-9 * std::max(1.0, std::fabs(scaled))) return d;
  }
  return MAX_MEASURED_DECIMALS;
}

// Adds one value to the variable's profile. Missing values and blank texts leave it untouched, so
// they neither become categories nor affect wholeness.
void profile_value(ForeignProfile& p, const ForeignVariable& v, bool distinct_numbers, const ForeignValue& value) {
  if (value.missing) return;
  if (v.is_string) {
    const std::string_view text = trim_blanks(value.text);
    if (text.empty()) return;
    ++p.valid;
    p.longest = std::max(p.longest, static_cast<int>(text.size()));
    // The length was updated first on purpose: after an overflow the variable becomes an
    // identifier, whose width still needs the longest text of all rows.
    if (p.overflow) return;
    auto at = std::lower_bound(p.texts.begin(), p.texts.end(), text,
                               [](const std::string& a, std::string_view b) { return std::string_view(a) < b; });
    if (at != p.texts.end() && std::string_view(*at) == text) return;
    // Reached only by a new text when the list is full, so exactly MAX_TEXT_CATEGORIES distinct
    // texts are still accepted.
    if (static_cast<int>(p.texts.size()) >= MAX_TEXT_CATEGORIES) {
      p.overflow = true;
      return;
    }
    p.texts.insert(at, std::string(text));
    return;
  }
  const double x = value.number;
  ++p.valid;
  // Once lost, wholeness does not come back. Whole numbers beyond 2147483647 end it too, as a
  // COUNT cannot hold them.
  if (p.whole && (x != std::floor(x) || std::fabs(x) > LARGEST_INT)) p.whole = false;
  // Values seen while the variable was still whole need no decimals, so measuring can begin with
  // the first value that ends this.
  if (!p.whole && p.decimals < MAX_MEASURED_DECIMALS) p.decimals = decimals_needed(x, p.decimals);
  // The overflow test stands after the measuring, so wholeness and decimals go on being learned
  // when the distinct values are given up.
  if (!distinct_numbers || p.overflow) return;
  auto at = std::lower_bound(p.numbers.begin(), p.numbers.end(), x);
  if (at != p.numbers.end() && *at == x) return;
  if (static_cast<int>(p.numbers.size()) >= MAX_NUMBER_CATEGORIES) {
    p.overflow = true;
    return;
  }
  p.numbers.insert(at, x);
}

// Finds from the format's name how a stored date or time becomes days from 1 January 1970. Names
// are compared by their beginning, since a width may follow. Formats that match nothing leave the
// rule at None.
DateConversion date_conversion_of(ForeignFormat format, const std::string& print_format) {
  DateConversion c;
  std::string_view f = print_format;
  const auto linear = [&c](double scale, double offset, bool time) {
    c.rule = DateRule::Linear;
    c.scale = scale;
    c.offset = offset;
    c.has_time = time;
    return c;
  };
  if (format == ForeignFormat::Sav || format == ForeignFormat::Por) {
    // The formats with a time have to be tried before the next list, because "DATETIME20" also
    // begins with "DATE".
    for (const char* head : {"DATETIME", "YMDHMS"}) {
      if (starts_with_nocase(f, head)) return linear(1.0 / 86400, -SPSS_EPOCH_DAYS, true);
    }
    for (const char* head : {"DATE", "ADATE", "EDATE", "SDATE", "JDATE", "QYR", "MOYR", "WKYR"}) {
      if (starts_with_nocase(f, head)) return linear(1.0 / 86400, -SPSS_EPOCH_DAYS, false);
    }
    for (const char* head : {"TIME", "DTIME", "MTIME"}) {
      // A time of day has no starting date, so its offset is 0 and the result is a share of a day:
      // 43200 seconds give 0.5.
      if (starts_with_nocase(f, head)) return linear(1.0 / 86400, 0, true);
    }
    return c;
  }
  if (format == ForeignFormat::Dta) {
    // Drops the percent sign and the mark for left alignment, so "%-td" and "%td" are treated
    // alike.
    if (!f.empty() && f.front() == '%') f.remove_prefix(1);
    if (!f.empty() && f.front() == '-') f.remove_prefix(1);
    // These are milliseconds from 1 January 1960, hence 86400000 to the day; the daily format next
    // to it already counts days.
    if (starts_with_nocase(f, "tc")) return linear(1.0 / 86400000, -DAYS_1960, true);
    if (starts_with_nocase(f, "td") || (!f.empty() && (f.front() == 'd'))) return linear(1, -DAYS_1960, false);
    if (starts_with_nocase(f, "tw")) c.rule = DateRule::StataWeek;
    else if (starts_with_nocase(f, "tm")) c.rule = DateRule::StataMonth;
    else if (starts_with_nocase(f, "tq")) c.rule = DateRule::StataQuarter;
    else if (starts_with_nocase(f, "th")) c.rule = DateRule::StataHalf;
    else if (starts_with_nocase(f, "ty")) c.rule = DateRule::StataYear;
    return c;
  }
  if (format == ForeignFormat::Sas7bdat || format == ForeignFormat::Xport) {
    for (const char* head : {"DATETIME", "DATEAMPM", "E8601DT", "B8601DT", "IS8601DT", "MDYAMPM"}) {
      // As for SPSS, the combined formats come first, since "DATETIME" and "DATEAMPM" would also
      // match "DATE". The stored unit differs: seconds for date with time, days for a plain date.
      if (starts_with_nocase(f, head)) return linear(1.0 / 86400, -DAYS_1960, true);
    }
    for (const char* head : {"DATE", "DDMMYY", "MMDDYY", "YYMMDD", "MONYY", "JULIAN", "WEEKDATE", "WORDDATE",
                             "NLDATE", "E8601DA", "B8601DA", "IS8601DA", "YYMON", "YYQ", "MMYY", "YYMM"}) {
      if (starts_with_nocase(f, head)) return linear(1, -DAYS_1960, false);
    }
    for (const char* head : {"TIME", "HHMM", "TOD", "MMSS", "E8601TM", "B8601TM", "IS8601TM"}) {
      if (starts_with_nocase(f, head)) return linear(1.0 / 86400, 0, true);
    }
  }
  return c;
}

double to_days(const DateConversion& c, double x) {
  switch (c.rule) {
    case DateRule::Linear: return x * c.scale + c.offset;
    case DateRule::StataWeek: {
      // 52 weeks a year, the last one longer: week w of year y starts 7 * w days into the year.
      const double years = std::floor(x / 52);
      const double week = x - years * 52;
      // Week 53 is year 1 and week 1, so 8 January 1961. Week -1 is year -1 and week 51, 357 days
      // after 1 January 1959, which is 24 December 1959.
      return days_from_civil(1960 + static_cast<std::int64_t>(years), 1, 1) + 7 * week;
    }
    case DateRule::StataMonth: return period_start(x, 1);
    case DateRule::StataQuarter: return period_start(x, 3);
    case DateRule::StataHalf: return period_start(x, 6);
    // A yearly value is the calendar year itself and not a count from 1960, so nothing is added.
    case DateRule::StataYear: return days_from_civil(static_cast<std::int64_t>(std::floor(x)), 1, 1);
    default: return x;
  }
}

// Returns the decimals a format fixes, at most 16, or -1 when it fixes none and they have to be
// learned from the values.
int format_decimals(ForeignFormat format, const std::string& print_format) {
  std::string_view f = print_format;
  if (format == ForeignFormat::Dta) {
    // "%9.2f", "%10.0fc", "%9.0g": fixed formats show their decimals, general ones none fixed.
    const size_t point = f.find('.');
    if (point == std::string_view::npos) return -1;
    // strtol needs text that ends in a zero byte; f still covers the whole of print_format, which
    // has one.
    const char* digits = f.data() + point + 1;
    char* end = nullptr;
    const long d = std::strtol(digits, &end, 10);
    // Only an "f" straight after the digits means fixed decimals; a "c" behind it, as in
    // "%10.0fc", does not matter.
    if (end == digits || *end != 'f') return -1;
    return static_cast<int>(std::min<long>(d, 16));
  }
  const size_t point = f.find('.');
  if (format == ForeignFormat::Sas7bdat || format == ForeignFormat::Xport) {
    // "8.2", "COMMA10.", "BEST12.": BEST and no format at all are general.
    if (f.empty() || starts_with_nocase(f, "BEST") || point == std::string_view::npos) return -1;
  }
  if (point == std::string_view::npos) return f.empty() ? -1 : 0;  // "F8": no decimals
  const std::string_view after = f.substr(point + 1);
  if (after.empty()) return 0;
  return std::min(std::atoi(std::string(after).c_str()), 16);
}

bool whole_number_format(ForeignFormat format, const ForeignVariable& v) {
  // Whole-number storage settles the question, even if the format would show decimals.
  if (v.integer_storage) return true;
  if (format == ForeignFormat::Dta) return format_decimals(format, v.format) == 0;
  if (format == ForeignFormat::Sas7bdat || format == ForeignFormat::Xport) {
    return !v.format.empty() && format_decimals(format, v.format) == 0;
  }
  // SPSS: F, N, COMMA, DOT, DOLLAR ... with no decimals; E (scientific) is never whole.
  return !v.format.empty() && !starts_with_nocase(v.format, "E") && format_decimals(format, v.format) == 0;
}

std::string number_text(double x) {
  if (x == 0) return "0";  // also for -0
  char text[40];
  // Fifteen digits keep the text short, and 17 are used only if the short text does not read back
  // as the same number: 0.1 stays "0.1", one third becomes "0.33333333333333331".
  std::snprintf(text, sizeof text, "%.15g", x);
  if (std::strtod(text, nullptr) != x) std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

// Makes a text fit for one line of a parameter file: quotes, '#' and control characters are
// replaced and the ends trimmed. Item #3 "new" becomes Item No.3 'new', so the result can be
// longer than the input.
std::string description_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '"') out += '\'';
    else if (c == '#') out += "No.";
    else if (static_cast<unsigned char>(c) < 32) out += ' ';
    else out += c;
  }
  return trimmed(out);
}

void describe_foreign(const ForeignDescription& d, const std::vector<ForeignProfile>& profiles, DataSet& set,
                      std::vector<std::string>& notices) {
  const Settings& s = shell().settings;
  set.vars.clear();
  set.vars.reserve(d.variables.size());
  set.missing_value = s.missing_value_code;
  set.missing_code = s.missing_value_int;
  set.delimiter = ',';
  set.headings = false;
  set.from_stat_file = true;
  set.max_name_len = 0;
  // An unknown count, or one above 999999, is left at 0, which the reading pass takes as no limit.
  set.n_units = d.rows > 0 && d.rows <= 999999 ? static_cast<std::int32_t>(d.rows) : 0;
  std::vector<std::string> taken;
  for (size_t i = 0; i < d.variables.size(); ++i) {
    const ForeignVariable& fv = d.variables[i];
    const ForeignProfile& p = profiles[i];
    const int number = static_cast<int>(i) + 1;
    Variable v;
    v.long_name = description_text(fv.label.empty() ? fv.name : fv.label);
    if (v.long_name.empty()) v.long_name = format_text("V%d", number);
    v.short_name = unique_short_name(fv.name, taken, number);
    taken.push_back(v.short_name);
    if (v.short_name != fv.name) {
      notices.push_back(format_message(message(RENAMED_NOTICE), number, fv.name.c_str(), v.short_name.c_str()));
    }
    v.column = static_cast<int>(i);
    v.weight = -1;
    v.needs_classes = true;
    const DateConversion date = fv.is_string ? DateConversion() : date_conversion_of(d.format, fv.format);
    // The weight variable is kept numeric even if it has labels, as only a numeric variable can
    // serve as weight below.
    const bool is_weight = static_cast<int>(i) == d.weight;
    if (fv.is_string) {
      // Texts become categories as long as the list of distinct texts is complete; otherwise the
      // variable is kept as an identifier.
      if (!p.overflow) {
        set_categories(v, text_categories(fv, p), true);
      } else {
        v.kind = ID;
        v.width = std::clamp(p.longest, 1, MAX_STAT_ID_WIDTH);
        notices.push_back(format_message(message(TEXT_ID_NOTICE), number, fv.name.c_str(), MAX_TEXT_CATEGORIES));
        if (p.longest > MAX_STAT_ID_WIDTH) {
          notices.push_back(format_message(message(LONG_TEXT_NOTICE), number, fv.name.c_str(), MAX_STAT_ID_WIDTH));
        }
      }
    } else if (date.rule != DateRule::None) {
      // Called for the class defaults and the range marks; the kind and decimals it chose are
      // replaced on the next lines.
      numeric_kind(v, d, fv, p, number, notices);
      v.kind = QUANTITATIVE;
      // With a time, five decimals of a day resolve 0.00001 * 86400 = 0.864 seconds, just under a
      // second.
      v.decimals = date.has_time ? 5 : 0;
      notices.push_back(format_message(message(DATE_NOTICE), number, fv.name.c_str()));
    } else if (wants_distinct_numbers(fv) && !is_weight && !p.overflow) {
      set_categories(v, number_categories(fv, p), false);
    } else {
      numeric_kind(v, d, fv, p, number, notices);
      // The categories were wanted but overflowed, so the notice explains why a labelled variable
      // turned numeric.
      if (wants_distinct_numbers(fv) && !is_weight) {
        notices.push_back(
            format_message(message(TOO_MANY_VALUES_NOTICE), number, fv.name.c_str(), MAX_NUMBER_CATEGORIES));
      }
    }
    if (v.kind == CATEGORIAL && v.n_classes == 0) {
      // Nothing occurs and nothing is labelled: a category list cannot be empty.
      v.kind = COUNT;
      numeric_kind(v, d, fv, p, number, notices);
      // numeric_kind has supplied the class defaults for a number; a text without any value
      // becomes an identifier of the smallest width instead.
      if (fv.is_string) {
        v.kind = ID;
        v.width = 1;
      }
    }
    // Returning here leaves fewer variables in the set than the file has, which is how
    // describe_stat_file notices the lack of memory.
    if (v.kind == CATEGORIAL && !alloc_class_arrays(v)) return;
    if (v.is_numeric() && !alloc_class_arrays(v)) return;
    set.max_name_len = std::max(set.max_name_len, static_cast<int>(v.long_name.size()));
    set.vars.push_back(std::move(v));
  }
  // The file's weight variable weights every variable that can carry a weight, as that file's
  // own program applies it to every analysis.
  if (d.weight >= 0 && static_cast<size_t>(d.weight) < set.vars.size() && set.vars[static_cast<size_t>(d.weight)].is_numeric()) {
    for (size_t i = 0; i < set.vars.size(); ++i) {
      Variable& v = set.vars[i];
      // The weight does not weight itself, and COUNT and ID variables keep -1, meaning no weight.
      if (static_cast<int>(i) != d.weight && (v.kind == QUANTITATIVE || v.kind == CATEGORIAL)) v.weight = d.weight;
    }
    notices.push_back(format_message(message(WEIGHT_NOTICE), d.weight + 1,
                                     d.variables[static_cast<size_t>(d.weight)].name.c_str()));
  }
  set.n_vars = static_cast<int>(set.vars.size());
  set.n_columns = set.n_vars;
  set.header_text = "# " + description_text(format_message(message(DESCRIBED_FROM), foreign_program_name(d.format),
                                                           set.data_path.c_str()));
  for (const std::string& n : notices) {
    // Cleaning turns line breaks into blanks, so a notice cannot run on into a line without the
    // leading '#'.
    std::string line = description_text(n);
    set.header_text += "\n# " + line;
  }
}

// Builds the keys by which CacheSink finds a category: numbers sorted for a binary search, texts
// in order of precedence for a search from the front.
void category_keys(const Variable& v, std::vector<CategoryKey>& numbers, std::vector<CategoryKey>& texts) {
  numbers.clear();
  texts.clear();
  // Codes first, then values in brackets, then labels: the first key that matches wins.
  for (int round = 0; round < 3; ++round) {
    for (size_t c = 0; c < v.category_codes.size(); ++c) {
      const std::string& label = c < v.category_labels.size() ? v.category_labels[c] : std::string();
      const int category = static_cast<int>(c);
      std::string key;
      if (round == 0) {
        key = v.category_codes[c];
      } else if (round == 1) {
        const size_t close = label.find(']');
        // "[99999] Refused" gives the key 99999, the text up to the first closing bracket. Labels
        // of another form add nothing in this round.
        if (label.size() < 3 || label.front() != '[' || close == std::string::npos) continue;
        key = label.substr(1, close - 1);
      } else {
        key = label;
      }
      std::string_view digits = key;
      double x = 0;
      // A plain label is not read as a number: if code 1 were labelled "2", the value 2 would
      // otherwise land in that category.
      if (round < 2 && check_real(digits, x) == NumberCheck::Good) numbers.push_back(CategoryKey{category, x, {}, round});
      texts.push_back(CategoryKey{category, 0, key, round});
    }
  }
  // The sort must be stable: among equal numbers the keys keep the order of the rounds, so a code
  // stays ahead of a bracketed value.
  std::stable_sort(numbers.begin(), numbers.end(),
                   [](const CategoryKey& a, const CategoryKey& b) { return a.number < b.number; });
}

}  // namespace kolm
