#pragma once
// Files of other statistical programs (SPSS .sav/.zsav/.por, Stata .dta, SAS .sas7bdat/.xpt) as
// this package sees them: a plain description of their variables and a stream of their values.
// One implementation (foreign_readstat*.cpp) wraps the ReadStat library; everything else of the
// data-set floor works on these types only, so the mapping and the cache writing are tested
// without that library's files.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kolm {

enum class ForeignFormat { None, Sav, Por, Dta, Sas7bdat, Xport, EncryptedSav };

// The format of a file from its first bytes (not its extension); None for anything else.
ForeignFormat foreign_format_of(const unsigned char* head, size_t size);
ForeignFormat foreign_format_of_file(const std::string& path);
// "SPSS", "Stata" or "SAS": the program a format belongs to, for messages.
const char* foreign_program_name(ForeignFormat format);

enum class ForeignMeasure { Unknown, Nominal, Ordinal, Scale };

// One value label: a number (numeric variables) or a text (string variables) and its label.
struct ForeignLabel {
  double number = 0;
  std::string text;
  std::string label;
};

// A missing-value declaration of SPSS: a single value (lo == hi) or a range.
struct ForeignMissing {
  double lo = 0;
  double hi = 0;
  std::string text;  // string variables: a declared missing text
};

struct ForeignVariable {
  std::string name;
  std::string label;
  std::string format;        // the print format as the file writes it: "F8.2", "%td", "DATE9."
  bool is_string = false;
  bool integer_storage = false;  // stored as a whole number (Stata byte/int/long)
  int storage_width = 0;     // strings: bytes per value
  ForeignMeasure measure = ForeignMeasure::Unknown;
  std::vector<ForeignLabel> labels;
  std::vector<ForeignMissing> missing;
};

struct ForeignDescription {
  ForeignFormat format = ForeignFormat::None;
  std::vector<ForeignVariable> variables;
  int weight = -1;            // the file's own weight variable (SPSS), or -1
  std::int64_t rows = -1;     // number of cases, -1 when the file does not say
  std::string file_label;
};

// One value as read. Missing values of every kind (system-missing, declared, tagged) arrive as
// missing, a declared one with its number; string values are not trimmed and live only during
// the call.
struct ForeignValue {
  bool missing = false;
  double number = 0;
  std::string_view text;
};

// Receives the values of a file, case by case and, within a case, variable by variable. Returns
// false to stop the reading (the reader then fails with the text the sink has set).
class ForeignValueSink {
 public:
  virtual ~ForeignValueSink() = default;
  virtual bool value(std::int64_t row, int variable, const ForeignValue& value) = 0;
};

// Reads the description of the file at path. False with a text for the user in error when the
// file cannot be read (unsupported, truncated, corrupt).
bool read_foreign_description(const std::string& path, ForeignDescription& description, std::string& error);

// Streams the values of the first row_limit cases (0: all) to sink, after the description.
bool read_foreign_values(const std::string& path, const ForeignDescription& description, std::int64_t row_limit,
                         ForeignValueSink& sink, std::string& error);

// ---- Writing ----

enum class ForeignOutput { Sav, Zsav, Dta };

struct ForeignOutVariable {
  std::string name;   // already fitted to the format's name rules
  std::string label;
  bool is_string = false;
  int width = 0;      // strings: characters; numbers: print width
  int decimals = 0;
  ForeignMeasure measure = ForeignMeasure::Scale;
  std::vector<ForeignLabel> labels;  // numbers for numeric variables, texts for strings
  bool invalid_declared = false;     // numbers: the invalid code is declared missing (SPSS)
  double invalid_code = 0;
};

struct ForeignOutDescription {
  ForeignOutput format = ForeignOutput::Sav;
  std::vector<ForeignOutVariable> variables;
  int weight = -1;
  std::int64_t rows = 0;
  std::string file_label;
};

// A value to write: missing (system-missing), invalid (SPSS: the declared invalid code; Stata: .a),
// a number or a text.
struct ForeignOutValue {
  enum Kind : unsigned char { Missing, Invalid, Number, Text } kind = Missing;
  double number = 0;
  std::string_view text;
};

// Gives the values of one case, variable by variable; false when there is none left or the
// source failed (its text in the diagnostics).
class ForeignRowSource {
 public:
  virtual ~ForeignRowSource() = default;
  virtual bool next_row(std::vector<ForeignOutValue>& values) = 0;
};

// Writes the file into out (opened for binary writing). False with a text in error.
bool write_foreign_file(std::FILE* out, const ForeignOutDescription& description, ForeignRowSource& rows,
                        std::string& error);

}  // namespace kolm
