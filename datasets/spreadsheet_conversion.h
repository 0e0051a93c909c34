#pragma once
// Spreadsheet text conversion: a text file saved by a spreadsheet (cells separated by tabs, commas
// or semicolons) becomes a data file the loader reads: blank-separated (".DAT") or keeping the
// input's separator (".CSV"). Every empty cell gets the configured missing-value text (as a whole
// number in a column of whole numbers), every cell becomes one word that the loader reads back as
// one value, the columns are right-aligned and columns without any value are removed.

#include <cstdint>
#include <string>
#include <vector>

#include "core/progress.h"

namespace kolm {

constexpr int MAX_UNEVEN_LINES = 100;  // lines with another cell count listed before giving up

struct ConversionRequest {
  std::string input_path;
  std::string output_path;
  bool first_line_headings = false;  // the first line of a .CSV input holds column headings
};

// The conversion dialog's entries, kept for the whole run so that it shows the last paths again.
struct ConversionSettings {
  ConversionRequest last;
};
ConversionSettings& conversion_settings();
void reset_conversion_settings();

enum class ConversionOutcome {
  Converted,    // the output file is in place
  Refused,      // the input or its delimiters are unusable, or the output cannot be made: text in the diagnostics
  Uneven,       // lines with another cell count than the first (listed in uneven); nothing written
  Empty,        // no line to convert; text in the diagnostics
  WriteFailed,  // the output could not be written whole; text in the diagnostics, earlier file kept
};

struct UnevenLine {
  int line = 0;   // in the input file, from 1
  int cells = 0;
};

struct ConversionResult {
  ConversionOutcome outcome = ConversionOutcome::Refused;
  char input_delimiter = 0;
  char output_delimiter = 0;
  int reference_cells = 0;            // cells of the first converted line
  std::vector<UnevenLine> uneven;     // at most MAX_UNEVEN_LINES
  std::vector<int> removed_columns;   // 1-based numbers of the columns without any value
  int lines_written = 0;
};

// The dialog's checks on OK: input given and readable (messages 72, 61), output given (73). False
// with the texts appended to the diagnostics.
bool check_conversion_entries(const ConversionRequest& request);

// Converts request.input_path into request.output_path. The output is written under a temporary
// name and renamed into place only when the whole conversion succeeds.
ConversionResult convert_spreadsheet_text(const ConversionRequest& request, Progress* progress = nullptr);

// The listing of the uneven lines: one line per listed line (message 210), then how many were
// listed (message 211 when the listing was cut, else 212).
std::string uneven_lines_listing(const ConversionResult& result);
// Writes that listing to path, a private file made anew. False (message 132 with the path in the
// diagnostics) when it cannot be written whole.
bool write_uneven_listing(const ConversionResult& result, const std::string& path);
// Message 809 with the removed columns; empty when none was removed.
std::string removed_columns_text(const ConversionResult& result);

}  // namespace kolm
