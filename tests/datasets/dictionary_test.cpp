/*
 * Tests how a dictionary, a text file opening with [Dictionary], is turned into a table of
 * variables, and how fixed-column data are then loaded with that table. The small tests hand text
 * straight to the reader and look at the data set or the diagnostics it leaves. The loading tests
 * write a dictionary and a data file, run the whole load, and compare the statistics and the cache
 * records with values known beforehand. For the large survey the items are made first, since the
 * dictionary text, the data lines and the expected cells all derive from that one list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "data_set_fixture.h"
#include "datasets/cache_layout.h"
#include "datasets/dictionary_reader.h"
#include "datasets/load_data_set.h"
#include "datasets/statistics.h"
#include "formats/cache_format.h"
#include "platform/byte_io.h"

namespace kolm {
namespace {

using test::DataSetTest;

// One word per variable: kind, short name, first column (1-based), length, decimals and, for a
// categorial variable, its codes and labels: "CAT:sex:3:1:0[1=Male,2=Female]".
std::string describe(const DataSet& set) {
  std::string out;
  for (const Variable& v : set.vars) {
    if (!out.empty()) out += ' ';
    const char* kind = v.kind == QUANTITATIVE ? "QUA" : v.kind == CATEGORIAL ? "CAT" : v.kind == ID ? "ID" : "?";
    // The start is kept 0-based in the variable and shown 1-based, as the dictionary writes it:
    // Start=3 is stored as 2 and printed as 3.
    out += format_text("%s:%s:%d:%d:%d", kind, v.short_name.c_str(), v.start + 1, v.width, v.decimals);
    if (v.kind != CATEGORIAL) continue;
    out += '[';
    for (size_t c = 0; c < v.category_codes.size(); ++c) {
      // Codes and labels are parallel lists, so both are taken with the same index.
      out += (c > 0 ? "," : "") + v.category_codes[c] + "=" + v.category_labels[c];
    }
    out += ']';
  }
  return out;
}

// Offers two ways in: read() runs the dictionary reader alone, load() goes through the complete
// load. Both leave the data set they worked on in last_.
class DictionaryTest : public DataSetTest {
 protected:
  int read(const std::string& text) {
    std::string name = "D";
    name.append(std::to_string(++counter_));
    std::string description = "[Dictionary]\n";
    description.append(text);
    DataSet& set = new_set(name, description, "");
    // Noted before reading, so a test can reach the set whatever the reader returns.
    last_ = &set;
    return read_dictionary(set);
  }
  // Loads a dictionary and its data as the load dialog does.
  LoadResult load(const std::string& name, const std::string& dictionary, const std::string& data) {
    // Unlike read(), this takes the dictionary whole, with its [Dictionary] line.
    files.write(name + ".dcf", dictionary);
    files.write(name + ".dat", data);
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(new_data_set_slot());
    last_ = current_data_set();
    return load_data_set(*last_, LoadRequest{files.file(name + ".dat"), files.file(name + ".dcf"), name});
  }
  // Points to the set of the latest read() or load() and is null until one of them has run; the
  // fixture does not delete it.
  DataSet* last_ = nullptr;
  int counter_ = 0;
};

struct DictionaryCase {
  const char* name;
  const char* text;      // after the "[Dictionary]" line, so line numbers start at 2
  int result;            // STATUS_OK or the first faulty line
  int message_number;    // the first text in the diagnostics (0: none)
  const char* variables; // describe() of the result when it is STATUS_OK
};

TEST_F(DictionaryTest, ItemsBecomeVariablesTable) {
  const DictionaryCase cases[] = {
      {"quoted codes make a categorial",
       "[Item]\nLabel=Agrees\nName=AGREE\nStart=3\nLen=1\n[ValueSet]\nLabel=Agrees\nValue='1';Yes\nValue='2';No\n",
       STATUS_OK, 0, "CAT:AGREE:3:1:0[1=Yes,2=No]"},
      {"a range makes a quantity",
       "[Item]\nLabel=Age\nName=AGE\nStart=1\nLen=2\n[ValueSet]\nValue=1:99;Years\nValue=0;Under one\n",
       STATUS_OK, 0, "QUA:AGE:1:2:0"},
      {"a filler is skipped and the next item takes its place",
       "[Item]\nLabel=First\nName=A\nStart=1\nLen=1\n[Item]\nLabel=Filler 2\nName=GAP\nStart=2\nLen=3\n"
       "Decimal=x\n[ValueSet]\nValue=1;x\n[Item]\nLabel=Second\nName=B\nStart=5\nLen=2\nDecimal=1\n",
       STATUS_OK, 0, "QUA:A:1:1:0 QUA:B:5:2:1"},
      {"an identifier ignores decimals and value sets",
       "[Id]\nLabel=Household\nStart=1\nLen=6\nDecimal=2\n[ValueSet]\nLabel=Numbers\nValue=1;one\n", STATUS_OK, 0,
       "ID:Household:1:6:0"},
      {"names: keys in any case, a missing name from the label, a later label wins, value-set labels ignored",
       "[ITEM]\nlabel=Old\nLABEL=Weight in kg\nSTART=1\nlen=3\n[Item]\nLabel=Sex\nName=SEX\nStart=4\nLen=1\n"
       "[ValueSet]\nLabel=Sex of person\nValue=1;Male\nValue=2 ; Female \n",
       STATUS_OK, 0, "QUA:Weight_in_kg:1:3:0 CAT:SEX:4:1:0[1=Male,2=Female]"},
      {"a record heading does not rename the item before it",
       "[Item]\nLabel=Line\nName=LINE\nStart=1\nLen=2\n[Record]\nLabel=Person record\nName=PERSON\n", STATUS_OK, 0,
       "QUA:LINE:1:2:0"},
      {"quoted codes keep blanks, an unquoted one is trimmed, a later value set replaces the first",
       "[Item]\nLabel=Region\nName=REG\nStart=1\nLen=2\n[ValueSet]\nValue=9;gone\n[ValueSet]\nValue=' 1';North\n"
       "Value= 2 ;South\nValue='A;B';Both\n",
       STATUS_OK, 0, "CAT:REG:1:2:0[ 1=North,2=South,A;B=Both]"},
      {"an empty value set leaves a quantity", "[Item]\nLabel=Size\nName=SIZE\nStart=1\nLen=2\n[ValueSet]\n", STATUS_OK, 0,
       "QUA:SIZE:1:2:0"},
      {"DecimalChar is read as a decimals line", "DecimalChar=Yes\n[Item]\nLabel=a\nStart=1\nLen=1\n", 2, 87, ""},
      {"start 0", "[Item]\nLabel=a\nStart=0\nLen=1\n", 4, 87, ""},
      {"length past the limit", "[Item]\nLabel=a\nStart=1\nLen=1000000\n", 5, 87, ""},
      {"decimals past the divisor", "[Item]\nLabel=a\nStart=1\nLen=12\nDecimal=10\n", 6, 87, ""},
      {"code longer than five", "[Item]\nLabel=a\nStart=1\nLen=6\n[ValueSet]\nValue=123456;x\n", 7, 87, ""},
      {"repeated code", "[Item]\nLabel=Sex\nStart=1\nLen=1\n[ValueSet]\nValue=m;a\nValue=M;b\n", 8, 91, ""},
      {"missing value with two values", "MISSING_VALUE 1 2\n[Item]\nLabel=a\nStart=1\nLen=1\n", 2, 86, ""},
      {"missing value not a number", "MISSING_VALUE=none\n[Item]\nLabel=a\nStart=1\nLen=1\n", 2, 87, ""},
      {"item without its length", "[Item]\nLabel=a\nStart=1\n[Item]\nLabel=b\nStart=2\nLen=1\n", 2, 891, ""},
      {"no item at all", "Label=Survey\nName=SURVEY\n", 3, 890, ""},
  };
  for (const DictionaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.text), c.result);
    const std::string& buffer = diagnostics().text();
    if (c.result == STATUS_OK) {
      // Accepted dictionaries must leave no diagnostics at all, not even for skipped fillers or
      // ignored value sets.
      EXPECT_EQ(buffer, "");
      EXPECT_EQ(describe(*last_), c.variables);
      EXPECT_TRUE(last_->from_dictionary);
      EXPECT_EQ(last_->delimiter, 0);
      for (const Variable& v : last_->vars) {
        EXPECT_TRUE(v.needs_classes);
        EXPECT_EQ(v.weight, -1);
        // The counts already have their final size after reading, one per class; identifiers have
        // none.
        EXPECT_EQ(v.class_counts.size(), static_cast<size_t>(v.kind == ID ? 0 : v.n_classes));
      }
      continue;
    }
    const std::string text = message(c.message_number);
    // Compares the fixed words before the first placeholder, as the rest depends on the case. A
    // message without a placeholder must equal the whole buffer. Since the comparison starts at
    // position 0, text left over from an earlier case would fail it.
    EXPECT_EQ(buffer.substr(0, text.find('%')), text.substr(0, text.find('%'))) << buffer;
    EXPECT_NE(buffer.find(std::to_string(c.result)), std::string::npos) << buffer;
  }
}

TEST_F(DictionaryTest, QuantitiesTakeTheDefaultsAndTheMissingCode) {
  // The settings must be changed before the read, which copies them into each quantity.
  shell().settings.default_n_classes = 4;
  shell().settings.default_threshold_type = THRESHOLD_FREQUENCY;
  ASSERT_EQ(read("MISSING_VALUE=-9\n[Item]\nLabel=Income\nStart=1\nLen=6\nDecimal=2\n"), STATUS_OK);
  const Variable& v = last_->vars[0];
  EXPECT_EQ(last_->missing_value, -9.0);
  // The missing value is held both as a floating-point number and as an integer code.
  EXPECT_EQ(last_->missing_code, -9);
  EXPECT_TRUE(v.classes_default && v.threshold_default && v.classes_changed);
  EXPECT_EQ(v.n_classes, 4);
  EXPECT_EQ(v.threshold_type, THRESHOLD_FREQUENCY);
  // No data have been read yet, so the limits still hold their starting marks.
  EXPECT_EQ(v.min, NO_MIN);
  EXPECT_EQ(v.max, NO_MAX);
  // Two implied decimals give 10 * 10 = 100.
  EXPECT_EQ(v.divisor, 100);
  // With no Name line the short name comes from the label, and "Income" has 6 letters.
  EXPECT_EQ(last_->max_name_len, 6);
}

// Reading stops after the sixth error; the result is the first faulty line.
TEST_F(DictionaryTest, SixErrorsAreCollected) {
  std::string text = "[Item]\nLabel=a\nLen=1\n";
  for (int i = 0; i < 7; ++i) text += "Start=x" + std::to_string(i) + "\n";
  EXPECT_EQ(read(text), 5);
  EXPECT_NE(diagnostics().text().find("x5"), std::string::npos);
  EXPECT_EQ(diagnostics().text().find("x6"), std::string::npos);
}

TEST_F(DictionaryTest, FirstLineTellsADictionary) {
  // The heading must open the file and be complete. Letter case, a UTF-8 byte order mark, CRLF or
  // a missing line end do not matter, while a leading blank or a missing bracket does.
  const std::pair<const char*, int> heads[] = {
      {"[Dictionary]\nLabel=x\n", 1}, {"[DICTIONARY]\r\n", 1}, {"\xEF\xBB\xBF[dictionary]", 1},
      {"[Dictionar", 0}, {" [Dictionary]\n", 0}, {"FIELD_DELIMITER NONE\n", 0}, {"", 0}};
  for (const auto& [head, expected] : heads) {
    files.write("head.txt", head);
    EXPECT_EQ(is_dictionary(files.file("head.txt")), expected) << head;
  }
  // A file that cannot be opened gives -1, distinct from 0 for another kind of file. The single
  // box checked next also shows that none of the heads above raised one, not even the empty file.
  EXPECT_EQ(is_dictionary(files.file("absent.txt")), -1);
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_NE(ui->boxes[0].text.find(format_message(message(61), files.file("absent.txt").c_str())), std::string::npos);
}

// Implied decimals divide what the columns hold; a code narrower than its field matches among
// blanks; the missing code of the dictionary applies to every kind.
TEST_F(DictionaryTest, FixedColumnsAreReadWithTheDictionary) {
  // Columns 1-5 hold the amount, 6 the filler and 7-8 the grade. The first record "12345x 1"
  // therefore gives 12345 / 100 = 123.45 and code 1, which is category 0.
  const std::string dictionary =
      "[Dictionary]\nMISSING_VALUE -9\n[Item]\nLabel=Amount\nName=AMT\nStart=1\nLen=5\nDecimal=2\n"
      "[Item]\nLabel=Filler\nStart=6\nLen=1\n"
      "[Item]\nLabel=Grade\nName=GRADE\nStart=7\nLen=2\n[ValueSet]\nValue=1;low\nValue=10;high\n";
  const LoadResult result = load("amounts", dictionary, "12345x 1\n-0900y10\n   -9z-9\n00001 12\n");
  // An unknown code in the data does not stop the load; it is counted and the record is kept.
  ASSERT_EQ(result.outcome, LoadOutcome::Loaded) << diagnostics().text();
  EXPECT_EQ(result.data_errors, 1);  // the grade 12
  const DataSet& set = *last_;
  ASSERT_EQ(set.n_vars, 2);
  CacheReader cache;
  ASSERT_TRUE(cache.open(cache_path(set), set.record_size));
  // The missing code is compared with the field before the division: -0900 is a true -9.00, while
  // -9 in the third record is missing and stored as -9999.
  const double amounts[] = {123.45, -9.0, -9999.0, 0.01};
  // Categories are stored by 0-based number, so code 10, the second one, becomes 1. Grade 12 has
  // no category and is stored as -998.
  const int grades[] = {0, 1, -9999, -998};
  for (int r = 0; r < 4; ++r) {
    const unsigned char* record = cache.next();
    ASSERT_NE(record, nullptr);
    EXPECT_DOUBLE_EQ(get_le_double(record + set.value_offsets[0]), amounts[r]) << r;
    EXPECT_EQ(get_le32(record + set.value_offsets[1]), grades[r]) << r;
  }
  EXPECT_EQ(set.vars[0].n_missing, 1);
  EXPECT_EQ(set.vars[1].n_missing, 1);
  EXPECT_EQ(set.vars[1].n_invalid, 1);
  // The missing amount is left out of both the sum and the count, but the genuine -9.00 takes
  // part.
  EXPECT_DOUBLE_EQ(set.vars[0].mean, (123.45 - 9.0 + 0.01) / 3);
}

// A survey dictionary of several dozen items: identifiers, fillers, categorial items with quoted
// letter codes and with numeric codes in two columns, quantities with implied decimals and ranges,
// a record heading between the items. The data file is made here from known values, and the loaded
// values and statistics are checked against those values.
class SurveyDictionary : public DictionaryTest {
 protected:
  enum Kind { IDENT, FILLER, LETTERS, NUMBERS, AMOUNT, RANGED };
  // One entry of the plan from which both the dictionary text and the data fields are made, so the
  // two cannot disagree on positions.
  struct Item {
    Kind kind;
    std::string name;
    int start = 0;  // 0-based
    int width = 0;
    int decimals = 0;
  };
  // What one field of one record holds.
  struct Cell {
    enum { VALID, MISSING, INVALID } status = VALID;
    // Categories count from 0 here, as in the cache; the value has no meaning unless the status is
    // VALID.
    double value = 0;  // the quantity, or the category number
    std::string text;  // identifiers
  };

  static constexpr int UNITS = 300;

  void make_items() {
    // The cycle of eight runs five times for the 40 questions. Each round holds one filler, so 5
    // of the 42 items must be missing from the loaded variables.
    const Kind cycle[] = {LETTERS, AMOUNT, NUMBERS, RANGED, FILLER, AMOUNT, LETTERS, NUMBERS};
    int start = 0;
    auto add = [&](Kind kind, const std::string& name, int width, int decimals) {
      items.push_back({kind, name, start, width, decimals});
      // Items lie side by side without gaps, and fillers take up their columns too; data lines can
      // thus be built by plain concatenation.
      start += width;
    };
    add(IDENT, "HHID", 6, 0);
    add(IDENT, "LINE", 2, 0);
    for (int i = 0; i < 40; ++i) {
      const Kind kind = cycle[i % 8];
      const std::string name = format_text("Q%02d", i + 1);
      switch (kind) {
        case LETTERS: add(kind, name, 1, 0); break;
        case NUMBERS: add(kind, name, 2, 0); break;
        // Decimals vary between 0 and 2: Q02 (i = 1) gets 1, Q06 (i = 5) gets 2 and Q10 (i = 9)
        // gets 0.
        case AMOUNT: add(kind, name, 6, i % 3); break;
        case RANGED: add(kind, name, 3, 1); break;
        default: add(kind, name, 1 + i % 3, 0); break;
      }
    }
  }

  std::string dictionary_text() const {
    std::string text = "[Dictionary]\nLabel=Household survey\nName=SURVEY\nMISSING_VALUE=-9\n[Level]\nLabel=Household\n";
    for (size_t k = 0; k < items.size(); ++k) {
      const Item& item = items[k];
      // The record heading falls between Q18 and Q19, where its Name line must not rename Q18.
      if (k == 20) text += "[Record]\nLabel=Person\nName=PERSON\n";
      text += item.kind == IDENT ? "[Id]\n" : "[Item]\n";
      // The label is what marks a filler; its name stays an ordinary one such as Q05.
      text += item.kind == FILLER ? "Label=Filler\n" : "Label=Question " + item.name + "\n";
      text += "Name=" + item.name + "\n";
      text += format_text("Start=%d\nLen=%d\n", item.start + 1, item.width);
      if (item.kind == AMOUNT || item.kind == RANGED) text += format_text("Decimal=%d\n", item.decimals);
      if (item.kind == LETTERS) text += "[ValueSet]\nLabel=Answers\nValue='A';Agree\nValue='b';Neutral\nValue='C';Disagree\n";
      if (item.kind == NUMBERS) {
        text += "[ValueSet]\n";
        // Codes 1 to 9 are narrower than the two-column field, so they have to match among blanks.
        for (int c = 1; c <= 12; ++c) text += format_text("Value=%d;Month %d\n", c, c);
      }
      // The range keeps this a quantity despite the single value 999, which the data never
      // contain.
      if (item.kind == RANGED) text += "[ValueSet]\nValue=0:500;Score\nValue=999;Refused\n";
    }
    return text;
  }

  // One field's text (exactly its width) and what the loader must make of it.
  std::string field(const Item& item, int unit, Cell& cell) {
    // About one field in twenty is made missing and one in twenty invalid, by the rolls 0 and 1.
    // Identifiers and fillers ignore the roll.
    const unsigned roll = rng() % 20;
    switch (item.kind) {
      case IDENT: {
        const int number = item.width == 6 ? 100000 + unit * 7 : 1 + unit % 9;
        // The expected text has no padding: LINE is written as " 1" but must be loaded as "1".
        cell.text = std::to_string(number);
        return format_text("%*d", item.width, number);
      }
      case FILLER: return std::string(static_cast<size_t>(item.width), static_cast<char>('a' + rng() % 26));
      case LETTERS: {
        if (roll == 0) cell.status = Cell::MISSING;
        if (roll == 1) cell.status = Cell::INVALID;
        // Drawn for blank and wrong fields as well; the checks skip the value there.
        cell.value = rng() % 3;
        static const char* letters[] = {"a", "B", "c"};  // case is ignored
        return cell.status == Cell::MISSING ? " " : cell.status == Cell::INVALID ? "Z" : letters[static_cast<int>(cell.value)];
      }
      case NUMBERS: {
        if (roll == 0) cell.status = Cell::MISSING;
        if (roll == 1) {
          // Numeric codes can be missing in two ways, by blanks or by the dictionary's missing
          // code -9.
          cell.status = Cell::MISSING;
          return "-9";
        }
        if (roll == 2) cell.status = Cell::INVALID;
        cell.value = rng() % 12;
        // 13 is just past the twelve listed codes, so it fits the field yet has no category.
        return cell.status == Cell::MISSING ? "  " : cell.status == Cell::INVALID ? "13" : format_text("%2d", static_cast<int>(cell.value) + 1);
      }
      default: {
        const int digits = item.width;
        if (roll == 0) {
          cell.status = Cell::MISSING;
          return std::string(static_cast<size_t>(digits), ' ');
        }
        if (roll == 1) {
          cell.status = Cell::INVALID;
          // Right-aligned text that is not a number, to be counted as invalid.
          return format_text("%*s", digits, "x1");
        }
        const long limit = item.kind == RANGED ? 999 : 200000;
        // Amounts run from -500 to 199499 and fit six columns; ranged scores run from 0 to 998 and
        // fit three.
        long number = static_cast<long>(rng() % static_cast<unsigned>(limit)) - (item.kind == RANGED ? 0 : 500);
        // A raw -9 would be read as missing and upset the expected counts, so it is replaced.
        if (number == -9) number = 9;
        // Implied decimals: the field 1234 with two decimals stands for 12.34.
        cell.value = static_cast<double>(number) / std::pow(10.0, item.decimals);
        return format_text("%*ld", digits, number);
      }
    }
  }

  std::vector<Item> items;
  // The fixed seed makes the same data in every run, so a failure can be repeated.
  std::mt19937 rng{20261216};
};

TEST_F(SurveyDictionary, LoadsEveryValueAndStatistic) {
  make_items();
  std::vector<std::vector<Cell>> cells(static_cast<size_t>(UNITS), std::vector<Cell>(items.size()));
  std::string data;
  for (int unit = 0; unit < UNITS; ++unit) {
    for (size_t k = 0; k < items.size(); ++k) data += field(items[k], unit, cells[static_cast<size_t>(unit)][k]);
    // Both line endings occur in one file; neither may disturb the last field or the record count.
    data += unit % 2 == 0 ? "\n" : "\r\n";
  }
  const LoadResult result = load("survey", dictionary_text(), data);
  ASSERT_EQ(result.outcome, LoadOutcome::Loaded) << diagnostics().text();
  DataSet& set = *last_;
  ASSERT_EQ(set.n_units, UNITS);
  // Class counts are checked below for categorial variables alone, so the flag is cleared for the
  // others.
  for (Variable& v : set.vars) v.needs_classes = v.kind == CATEGORIAL;
  ASSERT_EQ(compute_distributions(set, cache_path(set), false), 1);

  // The variables: every item but the fillers, in order, with their kinds, names and positions.
  std::vector<size_t> item_of;
  // Maps a variable's index to its item's index. They part at the first filler: Q05 is item 6, so
  // variable 6 is item 7, Q06.
  for (size_t k = 0; k < items.size(); ++k)
    if (items[k].kind != FILLER) item_of.push_back(k);
  ASSERT_EQ(set.vars.size(), item_of.size());
  int listed = 0;
  for (size_t i = 0; i < item_of.size(); ++i) {
    const Item& item = items[item_of[i]];
    const Variable& v = set.vars[i];
    SCOPED_TRACE(item.name);
    EXPECT_EQ(v.short_name, item.name);
    EXPECT_EQ(v.long_name, "Question " + item.name);
    EXPECT_EQ(v.start, item.start);
    EXPECT_EQ(v.width, item.width);
    const int kind = item.kind == IDENT ? ID : item.kind == LETTERS || item.kind == NUMBERS ? CATEGORIAL : QUANTITATIVE;
    // Fatal on a mismatch, because the kind decides which checks below make sense.
    ASSERT_EQ(v.kind, kind);
    if (kind == QUANTITATIVE) {
      EXPECT_EQ(v.decimals, item.decimals);
    }
    if (kind == CATEGORIAL) {
      EXPECT_EQ(v.n_classes, item.kind == LETTERS ? 3 : 12);
    }

    // Counts, and the moments of the valid values computed here in two passes.
    int valid = 0, missing = 0, invalid = 0;
    // The marks serve as starting points that any real value replaces, so NO_MIN must be the large
    // one and NO_MAX the small one.
    double sum = 0, low = NO_MIN, high = NO_MAX;
    std::vector<int> per_class(static_cast<size_t>(std::max(v.n_classes, 0)), 0);
    for (int unit = 0; unit < UNITS; ++unit) {
      const Cell& cell = cells[static_cast<size_t>(unit)][item_of[i]];
      if (cell.status == Cell::MISSING) ++missing;
      if (cell.status == Cell::INVALID) ++invalid;
      if (cell.status != Cell::VALID) continue;
      ++valid;
      sum += cell.value;
      low = std::min(low, cell.value);
      high = std::max(high, cell.value);
      if (kind == CATEGORIAL) ++per_class[static_cast<size_t>(cell.value)];
    }
    // Summed before identifiers are skipped, over all variables; missing fields are not added, as
    // they are no errors.
    listed += invalid;
    if (kind == ID) continue;
    EXPECT_EQ(v.n_valid, valid);
    EXPECT_EQ(v.n_missing, missing);
    EXPECT_EQ(v.n_invalid, invalid);
    if (kind == CATEGORIAL) {
      EXPECT_EQ(std::vector<int>(v.class_counts.begin(), v.class_counts.end()), per_class);
      continue;
    }
    const double mean = sum / valid;
    double squares = 0;
    for (int unit = 0; unit < UNITS; ++unit) {
      const Cell& cell = cells[static_cast<size_t>(unit)][item_of[i]];
      if (cell.status == Cell::VALID) squares += (cell.value - mean) * (cell.value - mean);
    }
    EXPECT_DOUBLE_EQ(v.min, low);
    EXPECT_DOUBLE_EQ(v.max, high);
    EXPECT_NEAR(v.mean, mean, 1e-9 * std::max(1.0, std::fabs(mean)));
    // The squares are divided by the number of valid values, not by one less. The tolerance is
    // relative above 1 and absolute below, to allow for another order of summation.
    EXPECT_NEAR(v.stdev, std::sqrt(squares / valid), 1e-9 * std::max(1.0, std::sqrt(squares / valid)));
  }
  // Each invalid field counts as one data error, even when several stand in the same record.
  EXPECT_EQ(result.data_errors, listed);

  // The cache holds each value as read: quantities divided, categories by number, codes for the rest.
  CacheReader cache;
  ASSERT_TRUE(cache.open(cache_path(set), set.record_size));
  for (int unit = 0; unit < UNITS; ++unit) {
    const unsigned char* record = cache.next();
    ASSERT_NE(record, nullptr);
    for (size_t i = 0; i < item_of.size(); ++i) {
      const Cell& cell = cells[static_cast<size_t>(unit)][item_of[i]];
      const Variable& v = set.vars[i];
      const unsigned char* at = record + set.value_offsets[i];
      // Missing and invalid have the same two codes for categories and quantities; only the stored
      // type differs.
      const double expected = cell.status == Cell::MISSING ? -9999.0 : cell.status == Cell::INVALID ? -998.0 : cell.value;
      if (v.kind == ID) {
        // Identifiers are kept in the record as zero-terminated text, which this comparison relies
        // on.
        EXPECT_STREQ(reinterpret_cast<const char*>(at), cell.text.c_str());
      } else if (v.kind == CATEGORIAL) {
        EXPECT_EQ(get_le32(at), static_cast<std::int32_t>(expected)) << unit << " " << v.short_name;
      } else {
        EXPECT_DOUBLE_EQ(get_le_double(at), expected) << unit << " " << v.short_name;
      }
    }
  }
}

}  // namespace
}  // namespace kolm
