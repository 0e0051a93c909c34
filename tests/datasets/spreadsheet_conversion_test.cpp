/*
 * Converts small delimited texts held in the tests and compares the written files byte for byte,
 * then checks refusals, the report of uneven lines and loading the result as a data set. Cases go
 * through the fixture's temporary folder: the input text is written there, converted, and the
 * output read back. The settings, the diagnostics and the data set slots are shared program state,
 * so the tests that load files take a new slot before they use the current data set. The loading
 * tests also write a parameter file whose variables follow the order of the converted columns.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/settings_file.h"
#include "data_set_fixture.h"
#include "datasets/load_data_set.h"
#include "formats/cache_format.h"
#include "datasets/spreadsheet_conversion.h"

namespace kolm {
namespace {

using test::DataSetTest;

class ConversionTest : public DataSetTest {
 protected:
  // Both names are resolved inside the temporary folder, and the input is written before the
  // conversion starts. When the two names are equal, the conversion replaces its own input.
  ConversionResult convert(const std::string& input_name, const std::string& content, const std::string& output_name,
                           bool headings) {
    files.write(input_name, content);
    return convert_spreadsheet_text({files.file(input_name), files.file(output_name), headings});
  }
};

struct ConversionCase {
  const char* name;
  const char* input_name;
  const char* input;
  const char* output_name;
  bool headings;
  const char* output;             // the file written
  // Column numbers count from 1 in the input: "1,\n2,\n" loses its empty second column and gives
  // {2}.
  std::vector<int> removed;
};

// Each expected file follows from the rules by hand: one word per cell, empty cells to the
// missing text, cells right-aligned to the widest of their column, empty columns removed.
TEST_F(ConversionTest, ConvertedFilesTable) {
  // Padding follows the widest cell as written, after substitutions. In the e.csv case the missing
  // text -9999 is 5 wide, so 1 becomes "    1". In the d.csv case the headings count too: DUMMY is
  // 5 wide, so 2 gets four blanks. Kept quotes count as well: "Rome,_Italy" with its quotes is 13
  // wide and "a""b" is 6, hence seven blanks. The d.csv case also names one file as input and
  // output, so the input must be read before it is replaced.
  const ConversionCase cases[] = {
      {"a semicolon decides; tabs stay inside the cells of a .CSV output", "t.TXT", "a\tb;c\n1;2\n", "t.CSV", false,
       "a\tb;c\n  1;2\n", {}},
      {"a blank-separated output takes a tab for a blank", "u.TXT", "a\tb;c\td\n1;2\n", "u.DAT", false,
       "ab c_d\n 1   2\n", {}},
      {"empty cells between, before and after separators, in the whole-number form of the missing text", "e.csv",
       "1,,3\n,5,\n7,8,9\n", "e.DAT", false, "    1 -9999     3\n-9999     5 -9999\n    7     8     9\n", {}},
      {"a column holding other values keeps the missing text as it is set", "f.csv", "1.5,a\n,\n", "f.DAT", false,
       "   1.5      a\n-9999. -9999.\n", {}},
      {"first cell loses its blanks, later ones turn them into underscores, # becomes _", "n.txt",
       "New York, New York ,#1\n", "n.dat", false, "NewYork New_York _1\n", {}},
      {"a heading line goes when a .CSV becomes a .DAT", "h.csv", "h1,h2\n1,2\n", "h.DAT", true, "1 2\n", {}},
      {"a .CSV output keeps the headings, its empty ones become DUMMY, and keeps ';'", "d.csv", "h1;;h3\n1;2;3\n",
       "d.csv", true, "h1;DUMMY;h3\n 1;    2; 3\n", {}},
      {"the heading line of a .CSV output does not count for the empty-column test", "c.txt", "a;b\n1;\n2;\n",
       "c.CSV", false, "a\n1\n2\n", {2}},
      {"the removed last column leaves no separator behind", "l.csv", "1,\n2,\n", "l.dat", false, "1\n2\n", {2}},
      {"a quoted cell keeps its separator; a blank-separated file needs no quotes, a quote inside becomes '",
       "q.csv", "5,\"Rome, Italy\"\n6, \"a\"\"b\"\n", "q.dat", false, "5 Rome,_Italy\n6         a'b\n", {}},
      {"a .CSV output keeps the quotes as they were", "k.csv", "5,\"Rome, Italy\"\n6, \"a\"\"b\"\n", "k.CSV", false,
       "5,\"Rome,_Italy\"\n6,       \"a\"\"b\"\n", {}},
      {"line ends and trailing blanks", "r.csv", "1,2  \r\n3,4\r\n", "r.dat", false, "1 2\n3 4\n", {}},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ConversionResult result = convert(c.input_name, c.input, c.output_name, c.headings);
    // An assertion rather than an expectation: without a conversion the output file may not exist,
    // so the checks below would mean nothing. It ends the whole table, not just this case.
    ASSERT_EQ(result.outcome, ConversionOutcome::Converted) << diagnostics().text();
    EXPECT_EQ(files.read(c.output_name), c.output);
    EXPECT_EQ(result.removed_columns, c.removed);
  }
}

TEST_F(ConversionTest, EmptyCellsTakeTheConfiguredMissingText) {
  shell().settings.missing_text = "-1";
  // The text is assigned directly, so whatever is derived from it has to be computed again before
  // converting.
  derive_missing_codes(shell().settings);
  // Column 2 holds the configured missing text in one line and nothing in the other. Both count as
  // missing, so the column is empty and is removed, leaving 1 3 and 2 4.
  const ConversionResult result = convert("m.csv", "1,-1,3\n2,,4\n", "m.dat", false);
  ASSERT_EQ(result.outcome, ConversionOutcome::Converted);
  EXPECT_EQ(files.read("m.dat"), "1 3\n2 4\n");
  EXPECT_EQ(removed_columns_text(result), format_message(message(809), 1, "2"));
}

struct RefusalCase {
  const char* name;
  // Owns its text, because some inputs are built at run time and a pointer into such a temporary
  // would dangle.
  std::string input;
  bool headings;
  ConversionOutcome outcome;
  int message_number;
};

// A conversion that cannot be done writes nothing: an earlier output stays as it was.
TEST_F(ConversionTest, RefusalsLeaveTheOutputAlone) {
  // An empty line counts as one cell, which is why it is uneven among lines of two. The last input
  // has 1000 commas and therefore 1001 cells.
  const RefusalCase cases[] = {
      {"no separator at all", "abc\ndef\n", false, ConversionOutcome::Refused, 214},
      {"tabs and commas", "a\tb,c\n", false, ConversionOutcome::Refused, 810},
      {"an empty line among two columns", "1,2\n\n3,4\n", false, ConversionOutcome::Uneven, 208},
      {"only the heading line", "h1,h2\n", true, ConversionOutcome::Empty, 892},
      {"a line past the length limit", "1,2\n" + std::string(9000, 'x') + "\n", false,
       ConversionOutcome::Refused, 859},
      {"more cells than columns can be", std::string(1000, ',') + "\n", false, ConversionOutcome::Refused, 894},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Written again for each case, so that a case that overwrites the file cannot affect the check
    // of the next one.
    files.write("out.dat", "earlier");
    const ConversionResult result = convert("in.csv", c.input, "out.dat", c.headings);
    EXPECT_EQ(result.outcome, c.outcome);
    const std::string text = message(c.message_number);
    // Only the part of the message before its first % is looked for, since the values filled in
    // are not known here. A message without % is compared whole, because substr then takes
    // everything.
    EXPECT_NE(diagnostics().text().find(text.substr(0, text.find('%'))), std::string::npos) << diagnostics().text();
    EXPECT_EQ(files.read("out.dat"), "earlier");
  }
  // The cases reuse the same two names, so exactly in.csv and out.dat may exist; a third entry
  // would be a temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.path()), std::filesystem::directory_iterator()), 2)
      << "a temporary was left behind";
  // in.csv still holds the 1000 commas that gave message 894. The exact comparison below expects
  // message 62 alone, so the unusable output path has to be reported instead of the bad input.
  const ConversionResult no_folder = convert_spreadsheet_text({files.file("in.csv"), files.file("none/out.dat"), false});
  EXPECT_EQ(no_folder.outcome, ConversionOutcome::Refused);
  EXPECT_EQ(diagnostics().text(), format_message(message(62), files.file("none/out.dat").c_str()));
}

// Lines are numbered as in the input (the dropped heading line counts); the listing stops at 100.
TEST_F(ConversionTest, UnevenLinesAreListed) {
  std::string input = "a,b\n1,2\n3\n4,5,6\n";
  ConversionResult result = convert("u.csv", input, "u.dat", true);
  ASSERT_EQ(result.outcome, ConversionOutcome::Uneven);
  EXPECT_EQ(result.reference_cells, 2);
  ASSERT_EQ(result.uneven.size(), 2u);
  EXPECT_EQ(result.uneven[0].line, 3);
  EXPECT_EQ(result.uneven[0].cells, 1);
  EXPECT_EQ(result.uneven[1].line, 4);
  EXPECT_EQ(result.uneven[1].cells, 3);
  EXPECT_EQ(uneven_lines_listing(result), "Line 3: 1 cells\nLine 4: 3 cells\n2 lines listed.\n");

  for (int i = 0; i < 150; ++i) input += "7\n";
  result = convert("u.csv", input, "u.dat", false);
  ASSERT_EQ(result.uneven.size(), static_cast<size_t>(MAX_UNEVEN_LINES));
  EXPECT_EQ(result.uneven.back().line, 102);
  const std::string listing = uneven_lines_listing(result);
  EXPECT_EQ(listing.substr(listing.rfind("Line")), "Line 102: 1 cells\nOnly the first 100 such lines are listed.\n");
}

// The converted file is what the loader reads: blank-separated, no quotes needed, missing cells
// read as missing.
TEST_F(ConversionTest, ConvertedFileLoads) {
  // The semicolon is the separator, so the commas in 0,5 and 1,25 stay in their cells. Porto Alto
  // has no size and gets the missing text.
  files.write("town.csv", "town;size;rate\nSan Marco;12;0,5\nPorto Alto;;1,25\n");
  ASSERT_EQ(convert_spreadsheet_text({files.file("town.csv"), files.file("town.dat"), true}).outcome,
            ConversionOutcome::Converted);
  EXPECT_EQ(files.read("town.dat"), " SanMarco    12  0,5\nPortoAlto -9999 1,25\n");
  // Rate is declared as ID so that its cells with a decimal comma are taken as text and raise no
  // data errors.
  files.write("town.TXT",
              "FIELD_DELIMITER SPACE\nVARIABLE \"Town\" ID\nVARIABLE \"Size\" QUANTITATIVE\nVARIABLE \"Rate\" ID\n");
  ASSERT_TRUE(new_data_set_slot());
  DataSet& set = *current_data_set();
  const LoadResult loaded = load_data_set(set, {files.file("town.dat"), files.file("town.TXT"), "town"});
  ASSERT_EQ(loaded.outcome, LoadOutcome::Loaded) << diagnostics().text();
  EXPECT_EQ(loaded.data_errors, 0);
  EXPECT_EQ(set.n_units, 2);
  EXPECT_EQ(set.vars[1].n_valid, 1);
  EXPECT_EQ(set.vars[1].n_missing, 1);
  EXPECT_EQ(set.vars[1].max, 12);
}

// What a loaded data set holds, unit by unit: numbers as "%g", missing and invalid values named,
// IDs as their text.
std::vector<std::string> loaded_values(const DataSet& set) {
  std::vector<std::string> units;
  CacheReader reader;
  EXPECT_TRUE(reader.open(cache_path(set), set.record_size));
  for (std::int32_t i = 0; i < set.n_units; ++i) {
    const unsigned char* record = reader.next();
    // A cache that ends early gives fewer units than n_units, which the caller's comparison then
    // shows as a difference.
    if (record == nullptr) break;
    std::string unit;
    for (int v = 0; v < set.n_vars; ++v) {
      const Variable& var = set.vars[static_cast<size_t>(v)];
      std::string text;
      if (var.kind == ID) {
        // The text of an ID lies in the record itself at the variable's offset and ends with a
        // zero byte.
        text = reinterpret_cast<const char*>(record + set.value_offsets[static_cast<size_t>(v)]);
      } else {
        const double x = record_value(set, record, v);
        // Missing and invalid have separate codes for whole-number kinds and for QUANTITATIVE, so
        // the kind picks the pair to compare with. A CATEGORIAL value is its category's index:
        // code a shows as 0 and b as 1.
        const bool whole = var.kind != QUANTITATIVE;
        if (x == (whole ? shell().settings.missing_value_int : shell().settings.missing_value_code)) text = "MISSING";
        else if (x == (whole ? shell().settings.invalid_value_int : shell().settings.invalid_value_code)) text = "INVALID";
        else text = format_text("%g", x);
      }
      unit += (v == 0 ? "" : "|") + text;
    }
    units.push_back(unit);
  }
  return units;
}

// A blank-separated conversion loads back cell for cell: quotes inside cells, a byte-order mark,
// tabs, "#" and empty cells of every kind of column (the missing text written in the column's own
// form) each give one value in their own column.
TEST_F(ConversionTest, BlankSeparatedOutputLoadsBackCellForCell) {
  // Substitutions work character by character: in "No # never" the blank, the # and the blank give
  // three underscores, No___never. The byte-order mark is a separate literal because a hex escape
  // would otherwise take the following 7 as another digit. In the case with empty cells, the COUNT
  // column m holds -9999. with its point in the input and must still read as missing.
  const struct {
    const char* what;
    std::string input;
    const char* variables;  // the parameter file's VARIABLE lines
    std::vector<std::string> units;
  } cases[] = {
      {"doubled quotes inside a quoted cell", "1;\"Pipe 12\"\" steel\";5\n2;plain;6\n",
       "VARIABLE \"n\" COUNT\nVARIABLE \"what\" ID\nVARIABLE \"v\" COUNT\n",
       {"1|Pipe_12'_steel|5", "2|plain|6"}},
      {"a bare quote, a tab and # in cells", "a;12\" pipe;\tx\ty;\"No # never\";3\nb;2;z;w;4\n",
       "VARIABLE \"k\" ID\nVARIABLE \"p\" ID\nVARIABLE \"t\" ID\nVARIABLE \"h\" ID\nVARIABLE \"v\" COUNT\n",
       {"a|12'_pipe|x_y|No___never|3", "b|2|z|w|4"}},
      {"a UTF-8 byte-order mark before the first cell", "\xEF\xBB\xBF" "7,1.5\n8,2.5\n",
       "VARIABLE \"n\" COUNT\nVARIABLE \"x\" QUANTITATIVE\n", {"7|1.5", "8|2.5"}},
      {"empty cells of whole-number, real and coded columns", "1,1.5,a,7\n,,,-9999.\n3,2.5,b,8\n",
       "VARIABLE \"n\" COUNT\nVARIABLE \"x\" QUANTITATIVE\nVARIABLE \"c\" CATEGORIAL 2\nVAL a \"A\"\nVAL b \"B\"\nVARIABLE \"m\" COUNT\n",
       {"1|1.5|0|7", "MISSING|MISSING|MISSING|MISSING", "3|2.5|1|8"}},
      {"a whole-number column read as quantitative", "4,x\n,y\n", "VARIABLE \"q\" QUANTITATIVE\nVARIABLE \"i\" ID\n",
       {"4|x", "MISSING|y"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case without the data sets of the case before, so that slots do not add up over
    // the table.
    reset_data_sets();
    const ConversionResult result = convert("in.csv", c.input, "out.dat", false);
    ASSERT_EQ(result.outcome, ConversionOutcome::Converted) << diagnostics().text();
    files.write("out.TXT", std::string("FIELD_DELIMITER SPACE\n") + c.variables);
    ASSERT_TRUE(new_data_set_slot());
    DataSet& set = *current_data_set();
    const LoadResult loaded = load_data_set(set, {files.file("out.dat"), files.file("out.TXT"), "out"});
    ASSERT_EQ(loaded.outcome, LoadOutcome::Loaded) << diagnostics().text() << files.read("out.dat");
    // A misplaced or unreadable cell can show up as a data error, so the converted file is printed
    // to make the shifted column visible.
    EXPECT_EQ(loaded.data_errors, 0) << files.read("out.dat");
    EXPECT_EQ(loaded_values(set), c.units) << files.read("out.dat");
  }
}

}  // namespace
}  // namespace kolm
