#pragma once
// How the description a statistical file carries becomes ours: names, labels, kinds, categories
// with their codes, missing values, the weight, dates. Pure functions over the plain description of
// foreign_file.h and what one pass over the values learned, so they are tested without files.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datasets/data_set.h"
#include "datasets/foreign_file.h"

namespace kolm {

constexpr int MAX_TEXT_CATEGORIES = 50;      // a string variable with more distinct texts is an ID
constexpr int MAX_NUMBER_CATEGORIES = 1000;  // a labelled or nominal number with more values stays a number
constexpr int MAX_MEASURED_DECIMALS = 6;     // decimals learned from values that carry more stop here
constexpr int MAX_STAT_ID_WIDTH = 255;       // longest text kept for an ID

// What one pass over a variable's values learned, with memory bounded by the caps above.
struct ForeignProfile {
  std::int64_t valid = 0;
  bool whole = true;                // every valid number is whole and fits 32 bits
  int decimals = 0;                 // fewest decimals (at most MAX_MEASURED_DECIMALS) that write each number
  std::vector<double> numbers;      // distinct valid numbers, ascending (numeric categorial candidates)
  std::vector<std::string> texts;   // distinct trimmed non-empty texts, ascending (strings)
  bool overflow = false;            // more distinct values than the cap: numbers or texts incomplete
  int longest = 0;                  // longest trimmed text
};

// Whether a numeric variable may become CATEGORIAL, so its distinct values are gathered: it is
// nominal or ordinal, or labels a value that is not declared missing.
bool wants_distinct_numbers(const ForeignVariable& variable);

// Adds one value to a profile (no allocation once a value has been seen before).
void profile_value(ForeignProfile& profile, const ForeignVariable& variable, bool distinct_numbers,
                   const ForeignValue& value);

// The fewest decimals, from current up to MAX_MEASURED_DECIMALS, that write x exactly.
int decimals_needed(double x, int current);

// Dates and times become days since 1 January 1970 (with their fraction for times of day).
enum class DateRule : unsigned char { None, Linear, StataWeek, StataMonth, StataQuarter, StataHalf, StataYear };
struct DateConversion {
  DateRule rule = DateRule::None;
  double scale = 1;   // Linear: days = value * scale + offset
  double offset = 0;
  bool has_time = false;  // the days carry a fraction (date-times and times)
};
DateConversion date_conversion_of(ForeignFormat format, const std::string& print_format);
double to_days(const DateConversion& conversion, double value);

// The decimals a print format shows ("F8.2" 2, "%9.3f" 3, "BEST12." none); -1 when it shows no
// fixed number (general formats), so the values decide.
int format_decimals(ForeignFormat format, const std::string& print_format);
// True when the format writes whole numbers only.
bool whole_number_format(ForeignFormat format, const ForeignVariable& variable);

// The shortest text that reads back as x ("3", "2.5", "-99").
std::string number_text(double x);

// Makes texts safe in a parameter file: a double quote becomes a single one, "#" (which starts a
// comment) becomes "No.", control characters blanks.
std::string description_text(std::string_view text);

// Fills data_set's variables (and weights, units, missing code, notices as "#" lines of
// header_text) from the description and the profiles (one per variable). notices receives one
// line per notice.
void describe_foreign(const ForeignDescription& description, const std::vector<ForeignProfile>& profiles,
                      DataSet& data_set, std::vector<std::string>& notices);

// The value a category stands for in a statistical file: its code when the code is that value, or
// the value written in brackets at the start of its label ("[99999] Refused"), or, for texts, the
// label itself. Used alike for descriptions made here and for parameter files written by hand.
struct CategoryKey {
  int category = 0;
  double number = 0;
  std::string text;
  int rank = 0;  // 0: the code (compared without regard to case), 1: a bracketed value, 2: the label
};
// The keys of a CATEGORIAL variable: numbers (ascending; the first of equal ones wins) and texts
// (in the order they are tried).
void category_keys(const Variable& variable, std::vector<CategoryKey>& numbers, std::vector<CategoryKey>& texts);

}  // namespace kolm
