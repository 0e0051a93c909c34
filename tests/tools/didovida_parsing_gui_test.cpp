// The editor's command line, the legend of a data view and the table built from them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/didovida/command_line.h"
#include "tools/didovida/data_table_model.h"
#include "tools/didovida/legend.h"
#include "tools/didovida/record_split.h"

namespace didovida {
namespace {

const std::string kFixtures = std::string(KOLM_FIXTURES) + "/didovida/";

// The fields from path on are the results expected from parsing argv; what only labels the case in
// a failure message.
struct ArgsCase {
  const char* what;
  std::vector<std::string> argv;
  std::string path;
  int line;
  FileKind kind;
  int delimiter;
};

TEST(DidovidaCommandLine, ReadsWhatTheMainProgramPasses) {
  // Counting the program name as entry 0, entry 1 is the path, 2 the line, 5 the plain switch, 7
  // the kind (1 data, 2 data view) and 9 the delimiter's character code, so 44 is a comma. In the
  // "plain wins" row entry 5 is 1, which gives Text although entry 7 is 2, while the delimiter 59
  // is still taken. Kind 7 and delimiter 300 are out of range and fall back to Text and 32.
  const std::vector<ArgsCase> cases = {
      {"no argument", {"didovida"}, "", 1, FileKind::Text, 32},
      {"one empty argument", {"didovida", ""}, "", 1, FileKind::Text, 32},
      {"report at a line", {"didovida", "/tmp/ACOMP000.TXT", "12", "4711", "0", "1", "1", "0", "0", "32"},
       "/tmp/ACOMP000.TXT", 12, FileKind::Text, 32},
      {"last lines of a report", {"didovida", "/tmp/r.txt", "-17", "0", "0", "1", "1", "0", "0", "32"},
       "/tmp/r.txt", -17, FileKind::Text, 32},
      {"data view with commas", {"didovida", "/s/X.bin.dat", "1", "99", "0", "0", "1", "2", "1", "44"},
       "/s/X.bin.dat", 1, FileKind::DataView, 44},
      {"data file without legend", {"didovida", "/s/x.dat", "1", "0", "2", "0", "1", "1", "1", "32"},
       "/s/x.dat", 1, FileKind::Data, 32},
      {"plain wins over the kind", {"didovida", "/s/X.bin.dat", "1", "0", "0", "1", "1", "2", "0", "59"},
       "/s/X.bin.dat", 1, FileKind::Text, 59},
      {"path only, typed by hand", {"didovida", "notes.txt"}, "notes.txt", 1, FileKind::Text, 32},
      {"path keeps its blanks, quotes dropped", {"didovida", "\"/my docs/a b.txt\"", "3"}, "/my docs/a b.txt", 3,
       FileKind::Text, 32},
      {"unreadable numbers keep defaults", {"didovida", "a.txt", "x", "0", "0", "0", "1", "7", "0", "300"},
       "a.txt", 1, FileKind::Text, 32},
      {"line 0 means the first", {"didovida", "a.txt", "0"}, "a.txt", 1, FileKind::Text, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const EditorArgs args = parse_command_line(c.argv);
    EXPECT_EQ(args.path, c.path);
    EXPECT_EQ(args.line, c.line);
    EXPECT_EQ(args.kind, c.kind);
    EXPECT_EQ(args.delimiter, c.delimiter);
    // No row above reaches entry 10, so the language has to come out as its default, 0.
    EXPECT_EQ(args.language, 0);
  }
  // The eleventh argument is the language, also for a new document (empty path).
  for (const char* path : {"/tmp/r.txt", ""}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(parse_command_line({"didovida", path, "1", "0", "0", "0", "1", "0", "1", "32", "1"}).language, 1);
    EXPECT_EQ(parse_command_line({"didovida", path, "1", "0", "0", "0", "1", "0", "1", "32", "0"}).language, 0);
    // A number that is no known language falls back to 0 as well.
    EXPECT_EQ(parse_command_line({"didovida", path, "1", "0", "0", "0", "1", "0", "1", "32", "7"}).language, 0);
  }
}

TEST(DidovidaLegend, ReadsVariablesAndCategories) {
  Legend legend;
  std::string error;
  ASSERT_TRUE(read_legend(kFixtures + "survey.bin.leg", legend, error)) << error;
  ASSERT_EQ(legend.variables.size(), 4u);
  EXPECT_EQ(legend.variables[0].name, "Respondent id");
  EXPECT_EQ(legend.variables[0].kind, 32);
  EXPECT_EQ(legend.variables[1].n_classes, 0);
  EXPECT_TRUE(legend.variables[1].categories.empty());
  const LegendVariable& region = legend.variables[2];
  EXPECT_EQ(region.name, "Region of residence");
  // An ASSERT, not an EXPECT: with fewer categories the index 2 below would read past the end.
  ASSERT_EQ(region.categories.size(), 3u);
  EXPECT_EQ(region.categories[2].second, "South and islands");
  EXPECT_EQ(legend.variables[3].name, "Children");

  // Codes match without regard to case and padding; other kinds never have a label.
  ASSERT_NE(category_label(region, "  C "), nullptr);
  EXPECT_EQ(*category_label(region, "C"), "Centre");
  EXPECT_EQ(*category_label(region, "s"), "South and islands");
  EXPECT_EQ(category_label(region, "X"), nullptr);
  // An empty code has no label; trimming the padding must not make it match something.
  EXPECT_EQ(category_label(region, ""), nullptr);
  EXPECT_EQ(category_label(legend.variables[1], "34"), nullptr);

  // Only the last extension is replaced, so the ".bin" before it stays in the legend's name.
  EXPECT_EQ(legend_path_for("/tmp/KOLMEN/ab12.bin.dat"), "/tmp/KOLMEN/ab12.bin.leg");
}

TEST(DidovidaLegend, RefusesDamagedLegendsWithTheLine) {
  struct Bad {
    const char* text;
    const char* line;
  };
  const std::vector<Bad> cases = {
      {"", "line 1"},
      {"two\n\"A\" 1\n", "line 1"},
      {"-1\n", "line 1"},
      {"2\n\"A\" 1\n", "line 3"},                          // ends before the second variable
      {"1\nA 1 0\n", "line 2"},                              // name not quoted
      {"1\n\"A\" 4\n", "line 2"},                            // categorial without its class count
      {"1\n\"A\" 2 6\n", "line 2"},                          // a count the other kinds never carry
      {"1\n\"A\" 4 -2\n", "line 2"},                         // negative class count
      {"1\n\"A\" 4 2\n\"1\" \"one\"\n", "line 4"},           // one category short
      {"1\n\"A\" 4 1\n\"1\" one\n", "line 3"},               // label not quoted
      {"1\n\"A\" 4 1\n\"1\" \"one\"\n\"B\" 1\n", "line 4"},  // more than the count says
      {"1\n\"A\" 4 999999999\n", "line 2"},                  // absurd class count, refused before allocating
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Fresh for each case, so a leftover error from the case before cannot satisfy the check.
    Legend legend;
    std::string error;
    EXPECT_FALSE(parse_legend(c.text, legend, error));
    EXPECT_NE(error.find(c.line), std::string::npos) << error;
  }
  Legend legend;
  std::string error;
  // A file that cannot be read has no line to name, so only a non-empty message is required.
  EXPECT_FALSE(read_legend(kFixtures + "no-such.bin.leg", legend, error));
  EXPECT_FALSE(error.empty());
}

TEST(DidovidaLegend, AcceptsWindowsLineEndsAndQuotesInNames) {
  Legend legend;
  std::string error;
  // Quotes inside a name are not escaped, so a name cannot end at the first quote after its
  // opening one: the variable's name runs up to the quote before " 4 1", and the label up to the
  // last quote on its line. The "\r" after that quote must not become part of the label.
  ASSERT_TRUE(parse_legend("1\r\n\"Say \"yes\" or no\" 4 1\r\n\"Y\" \"He said \"yes\"\"\r\n", legend, error)) << error;
  EXPECT_EQ(legend.variables[0].name, "Say \"yes\" or no");
  EXPECT_EQ(*category_label(legend.variables[0], "y"), "He said \"yes\"");
}

TEST(DidovidaRecords, SplitsByTheDelimiterCode) {
  struct Case {
    const char* line;
    int delimiter;
    std::vector<std::string> cells;
  };
  // With a blank as delimiter, any run of blanks or tabs separates once, and those at either end
  // make no cell. With another delimiter each one counts, so "1;;3" gives an empty middle cell,
  // while padding around a cell is dropped. A delimiter inside quotes is text, as in "a, b", and a
  // trailing "\r" is removed. A line of blanks gives no cells at all, not one empty cell.
  const std::vector<Case> cases = {
      {"  12   A  \"two words\"  -9999", ' ', {"12", "A", "two words", "-9999"}},
      {"\t1\t2 ", ' ', {"1", "2"}},
      {"   34,    N,\"a, b\",   2\r", ',', {"34", "N", "a, b", "2"}},
      {"1;;3", ';', {"1", "", "3"}},
      {"   ", ',', {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<Cell> cells;
    split_record(c.line, c.delimiter, cells);
    std::vector<std::string> texts;
    for (const Cell& cell : cells) texts.emplace_back(cell.text);
    EXPECT_EQ(texts, c.cells);
  }
  // A heading has every cell quoted and as many cells as the second argument says. The unquoted 34
  // below rules out one line, and two names for three columns another. The third argument says
  // that all columns are identifiers, whose data is quoted too, so quotes then prove nothing.
  EXPECT_TRUE(is_heading_line("\"ID\",\"AGE\"", 2, false));
  EXPECT_FALSE(is_heading_line("\"R001\",\"R002\"", 2, true));  // all identifiers: data, not a heading
  EXPECT_FALSE(is_heading_line("\"R001\",   34", 2, false));
  EXPECT_FALSE(is_heading_line("\"ID\",\"AGE\"", 3, false));
}

TEST(DidovidaTable, ShowsLegendNamesAndCategoryLabels) {
  Legend legend;
  std::string error;
  ASSERT_TRUE(read_legend(kFixtures + "survey.bin.leg", legend, error)) << error;
  DataTableModel model(legend, ',');
  // The rows carry one special case each: a blank inside a quoted identifier, a category code in
  // lower case, and a last line with an unknown code and no fourth cell.
  std::string text = "\"ID\",\"AGE\",\"REG\",\"CHILD\"\n\"R001\",   34,    N,    2\n"
                     "\"R 03\",-9999,    s,    1\n\"R004\",   27,    X\n";
  model.set_text(text);
  EXPECT_TRUE(model.has_heading());
  // Four lines of text less the heading, so model row 0 is the line of R001.
  ASSERT_EQ(model.rowCount(), 3);
  ASSERT_EQ(model.columnCount(), 4);
  EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QString("Region of residence"));
  // The long name from the legend is displayed, and the short name from the text's own heading
  // line moves to the tooltip.
  EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(), QString("REG"));
  EXPECT_EQ(model.data(model.index(1, 0)).toString(), QString("R 03"));
  // A cell displays the code as written; its label appears only in the tooltip.
  EXPECT_EQ(model.data(model.index(0, 2)).toString(), QString("N"));
  EXPECT_EQ(model.data(model.index(0, 2), Qt::ToolTipRole).toString(), QString("North"));
  EXPECT_EQ(model.data(model.index(1, 2), Qt::ToolTipRole).toString(), QString("South and islands"));
  EXPECT_FALSE(model.data(model.index(2, 2), Qt::ToolTipRole).isValid());  // X is not a code
  EXPECT_FALSE(model.data(model.index(0, 1), Qt::ToolTipRole).isValid());  // not CATEGORIAL
  EXPECT_EQ(model.data(model.index(2, 3)).toString(), QString());           // short line: empty cell
  // Asking rows out of order must not mix cells of different rows.
  EXPECT_EQ(model.data(model.index(2, 1)).toString(), QString("27"));
  // Row 0 is read again straight after row 2, so a model that kept the cells of the last row it
  // split would answer 27 here.
  EXPECT_EQ(model.data(model.index(0, 1)).toString(), QString("34"));

  // The same legend with blanks as delimiter and no heading line. The unquoted 34 marks the first
  // line as data, so it becomes row 0, and the lower-case c still finds the label of C.
  DataTableModel blanks(legend, ' ');
  blanks.set_text("\"R001\"   34  c  2\n");
  EXPECT_FALSE(blanks.has_heading());
  ASSERT_EQ(blanks.rowCount(), 1);
  EXPECT_EQ(blanks.data(blanks.index(0, 2), Qt::ToolTipRole).toString(), QString("Centre"));
}

}  // namespace
}  // namespace didovida
