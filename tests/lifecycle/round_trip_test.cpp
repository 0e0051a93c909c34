// What the package writes, it reads back: one table of data sets holding the texts and numbers
// that files make hard (quotes, '#', commas, semicolons, UTF-8 and Latin-1 bytes, exponent values,
// values beside the missing code, tiny class bounds), each saved in every delimiter, saved after a
// selection whose condition spans lines, and written as the class list of a clustering; every
// file loads back with the same values, texts and statistics. Then the saves that are refused
// because a value would come back as another.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "analyses/clustering.h"
#include "clustering/cluster_fixture.h"
#include "core/diagnostics.h"
#include "core/fields.h"
#include "datasets/cache_layout.h"
#include "datasets/data_set_fixture.h"
#include "datasets/data_set_save.h"
#include "datasets/load_data_set.h"
#include "formats/cache_format.h"
#include "utilities/case_selection.h"

namespace kolm {
namespace {

using test::DataSetTest;

struct Row {
  const char* what;
  const char* param;      // the description of data separated as it says
  const char* data;
  const char* condition;  // the selection that is saved; may span lines
};

const Row ROWS[] = {
    {"quotes and # in names, labels, codes and IDs",
     "HEADINGS YES\nFIELD_DELIMITER COMMA  # a comment \"with a quote\n"
     "VARIABLE \"Respondent \"\"code\"\"\" RESP ID\n"
     "VARIABLE \"Agrees with \"\"more parks\"\"\" PARKS CATEGORIAL 3\n"
     "VAL \"'#1'\" \"No # never\"\nVAL \"y\"\"s\" \"Say \"\"yes\"\"\"\nVAL \"#2\" \"Rooms # incl. kitchen\"\n"
     "VARIABLE \"Income # per member\" \"INC#\" QUANTITATIVE  # the note\nDECIMALS 2\n",
     "R,P,I\n"
     "\"Ann \"\"the\"\" Lee\",\"'#1'\",12.5\n"
     "\"#7\",\"y\"\"s\",-3.25\n"
     "\"x\"\"\",\"#2\",\n"
     "Bo,\"'#1'\",0.01 # the rest is a comment\n"
     "\"\",nope,7\n",
     "A3 > 0\nOR A2 = INVALID"},
    {"commas and semicolons",
     "FIELD_DELIMITER SEMICOLON\nVARIABLE \"Shop\" SHOP ID\n"
     "VARIABLE \"Zone, area; part\" ZONE CATEGORIAL 3\nVAL n,e \"North, east\"\nVAL \"s;w\" \"South; west\"\n"
     "VAL \"c w\" \"Centre west\"\nVARIABLE \"Sales\" SALES COUNT\n",
     "\"Shop 4, north\";n,e;12\n\"a;b\";\"s;w\";7\nShop,5;\"c w\";-3\n\"\";N,E;\n",
     "A3 > 0\r\nAND A3 < 100"},
    {"UTF-8 and Latin-1 texts",
     "FIELD_DELIMITER SPACE\n"
     "VARIABLE \"Citt\xc3\xa0 di nascita\" CITTA CATEGORIAL 2\nVAL n\xc3\xa9 \"Nata in citt\xc3\xa0\"\n"
     "VAL \xe8 \"Lat\xedn-1 \xe0\"\n"
     "VARIABLE \"Gr\xc3\xb6\xc3\x9f" "e\" QUANTITATIVE\n"
     "VARIABLE \"Nom\" NOM ID\n",
     "n\xc3\xa9 1.5 Zo\xc3\xab\n\xe8 2 \"Jos\xe9 Mar\xed" "a\"\n- 3 x\n",
     "A2 >= 2"},
    {"exponent values",
     "FIELD_DELIMITER COMMA\nVARIABLE \"Tiny\" TINY QUANTITATIVE\nVARIABLE \"Huge\" HUGE QUANTITATIVE\n"
     "VARIABLE \"Mixed\" MIXED QUANTITATIVE\n",
     "1e-5,5e40,12.5\n3e-4,-2.5E+39,2.5E-3\n-1.5e-3,1E2,7.25e+1\n2e-300,,1e-60\n",
     "A1 > 0\nAND\nA3 > 0"},
    {"values beside the missing code",
     "MISSING_VALUE -9\nFIELD_DELIMITER SEMICOLON\nVARIABLE \"Score\" SCORE QUANTITATIVE\nDECIMALS 2\n"
     "VARIABLE \"Count\" CNT COUNT\n"
     "VARIABLE \"Answer\" ANS CATEGORIAL 3\nVAL -90 \"Refused\"\nVAL 9 \"Nine\"\nVAL -9a \"Odd\"\n",
     "-9.01;-8;-90\n-8.99;-10;9\n-9;-9;-9\n-9.00001;-90;-9a\n;x;zz\n",
     "A2 < -8"},
    {"tiny class bounds",
     "FIELD_DELIMITER COMMA\nVARIABLE \"Dose\" DOSE QUANTITATIVE\nTHRESHOLDS 1e-7 2e-7 3.5e-7\n"
     "VARIABLE \"Level\" LEVEL QUANTITATIVE\nTHRESHOLDS 0.1234567891 1e20 5e40\n",
     "1.5e-7,1\n2.5e-7,2e20\n4e-7,6e40\n1e-7,0.05\n",
     "A1 > 0.00000012"},
};

class RoundTrip : public DataSetTest {
 protected:
  DataSet& load(const std::string& name, const std::string& param, const std::string& data) {
    EXPECT_TRUE(new_data_set_slot());
    DataSet& set = *current_data_set();
    const LoadResult result = load_data_set(set, LoadRequest{data, param, name});
    EXPECT_EQ(result.outcome, LoadOutcome::Loaded) << name << ": " << diagnostics().text();
    ++data_sets().n_open_data_sets;
    return set;
  }

  // Every unit's values as texts: IDs as stored, categories by code, numbers to the last bit;
  // missing and invalid values alike, as a save writes both as the missing code.
  static std::vector<std::vector<std::string>> unit_values(const DataSet& set) {
    std::vector<std::vector<std::string>> units;
    if (set.cache_name.empty()) return units;
    CacheReader reader;
    EXPECT_TRUE(reader.open(cache_path(set), set.record_size));
    const Settings& s = shell().settings;
    for (std::int32_t r = 0; r < set.n_units; ++r) {
      const unsigned char* record = reader.next();
      if (record == nullptr) break;
      std::vector<std::string> unit;
      for (size_t i = 0; i < set.vars.size(); ++i) {
        const Variable& v = set.vars[i];
        const char* at = reinterpret_cast<const char*>(record + set.value_offsets[i]);
        if (v.kind == ID) {
          unit.emplace_back(at, strnlen(at, static_cast<size_t>(v.width) + 1));
          continue;
        }
        const double x = record_value(set, record, static_cast<int>(i));
        if (x == s.missing_value_code || x == s.invalid_value_code) unit.emplace_back("missing");
        else if (v.kind == CATEGORIAL) unit.push_back(v.category_codes.at(static_cast<size_t>(x)));
        else unit.push_back(format_text("%.17g", x));
      }
      units.push_back(unit);
    }
    return units;
  }

  // counted_texts: a's CATEGORIAL and ID variables carry their counts (a selection counts only
  // the numeric ones).
  static void expect_same(const DataSet& a, const DataSet& b, bool counted_texts = true) {
    EXPECT_EQ(unit_values(a), unit_values(b));
    ASSERT_EQ(a.vars.size(), b.vars.size());
    for (size_t i = 0; i < a.vars.size(); ++i) {
      const Variable& x = a.vars[i];
      const Variable& y = b.vars[i];
      SCOPED_TRACE(x.long_name);
      EXPECT_EQ(x.long_name, y.long_name);
      EXPECT_EQ(x.short_name, y.short_name);
      EXPECT_EQ(x.kind, y.kind);
      EXPECT_EQ(x.weight, y.weight);
      EXPECT_EQ(x.category_codes, y.category_codes);
      EXPECT_EQ(x.category_labels, y.category_labels);
      if (!x.is_numeric() && !counted_texts) continue;
      EXPECT_EQ(x.n_valid, y.n_valid);
      EXPECT_EQ(x.n_missing + x.n_invalid, y.n_missing + y.n_invalid);
      if (!x.is_numeric()) continue;
      EXPECT_EQ(x.decimals, y.decimals);
      EXPECT_EQ(x.n_classes, y.n_classes);
      EXPECT_EQ(x.threshold_type, y.threshold_type);
      EXPECT_DOUBLE_EQ(x.mean, y.mean);
      EXPECT_DOUBLE_EQ(x.stdev, y.stdev);
      EXPECT_DOUBLE_EQ(x.min, y.min);
      EXPECT_DOUBLE_EQ(x.max, y.max);
      if (x.threshold_type == THRESHOLD_EXPLICIT) {
        EXPECT_EQ(std::vector<double>(x.thresholds.begin(), x.thresholds.begin() + x.n_classes),
                  std::vector<double>(y.thresholds.begin(), y.thresholds.begin() + y.n_classes));
      }
    }
  }

  // Saves the data set in slot as the save dialog does and loads the pair back.
  DataSet& save_and_load(int slot, int delimiter, bool flags, const std::string& stem) {
    SaveRequest request;
    request.slot = slot;
    request.output_path = files.file(stem + "." + data_extension_for(delimiter));
    request.delimiter = delimiter;
    request.headings = flags;
    request.quote_ids = flags;
    EXPECT_EQ(save_data_set(request), STATUS_OK) << diagnostics().text();
    return load(stem + "b", parameter_path_for(request.output_path), request.output_path);
  }

  // The class list of a clustering of objects labelled with labels: two groups far apart, the
  // even objects in one and the odd ones in the other. Loaded back, object o carries labels[o]
  // in both label fields and the class of its group.
  void class_list_round_trip(const std::vector<std::string>& labels) {
    test::PcsFixture fx;
    fx.label_width = 24;
    for (size_t o = 0; o < labels.size(); ++o) {
      test::FixtureObject object;
      object.label = labels[o];
      object.mass = 1.0 / static_cast<double>(labels.size());
      const double side = o % 2 == 0 ? 0.0 : 10.0;
      object.coords = {side + 0.1 * static_cast<double>(o), side - 0.05 * static_cast<double>(o)};
      object.values = object.coords;
      fx.active.push_back(object);
    }
    test::TempDir out;
    ClusteringSetup setup;
    setup.pcs_path = test::write_pcs_fixture(out.dir(), "objs", fx);
    setup.runs = "4";
    setup.kept = "2";
    setup.classes = "2";
    ClusteringRequest request;
    ASSERT_EQ(build_clustering_request(setup, scratch.dir(), request), STATUS_OK) << diagnostics().text();
    test::RecordingPort port;
    port.answers = {test::choose({2})};
    const ClusteringResult result = run_clustering(request, port);
    ASSERT_EQ(result.status, STATUS_OK) << result.message;
    const DataSet& list = load("classes" + std::to_string(++class_lists_), out.file("NGCLAS02.TXT"), out.file("NGCLAS02.CSV"));
    const auto units = unit_values(list);
    ASSERT_EQ(units.size(), labels.size());
    std::map<size_t, std::set<std::string>> class_of_group;
    for (size_t o = 0; o < labels.size(); ++o) {
      EXPECT_EQ(units[o][0], labels[o]);
      EXPECT_EQ(units[o][1], labels[o]);
      class_of_group[o % 2].insert(units[o][2]);
    }
    ASSERT_EQ(class_of_group[0].size(), 1u) << "the even objects' classes";
    ASSERT_EQ(class_of_group[1].size(), 1u) << "the odd objects' classes";
    EXPECT_NE(*class_of_group[0].begin(), *class_of_group[1].begin());
    EXPECT_EQ(list.vars[2].n_valid, static_cast<int>(labels.size()));
  }

  int class_lists_ = 0;
};

TEST_F(RoundTrip, EveryWriterReadsBackTheSame) {
  int copy = 0;
  for (const Row& row : ROWS) {
    SCOPED_TRACE(row.what);
    const std::string name = format_text("r%d", copy);
    files.write(name + ".TXT", row.param);
    files.write(name + ".dat", row.data);
    DataSet& original = load(name, files.file(name + ".TXT"), files.file(name + ".dat"));
    ASSERT_FALSE(original.cache_name.empty());
    const int slot = find_data_set(name);
    // Each delimiter, with and without the heading line and quoted IDs.
    for (int delimiter : {' ', ',', ';'}) {
      for (bool flags : {false, true}) {
        SCOPED_TRACE(std::string("delimiter '") + static_cast<char>(delimiter) + (flags ? "' with flags" : "'"));
        expect_same(original, save_and_load(slot, delimiter, flags, format_text("c%d", ++copy)));
      }
    }
    // A selection, its condition on several lines in the comment header.
    {
      SCOPED_TRACE(std::string("selection ") + row.condition);
      SelectionRequest request;
      request.source = slot;
      request.named = {slot};
      request.name = name + "sel";
      request.condition = row.condition;
      const SelectionResult selected = select_cases(request);
      ASSERT_EQ(selected.status, STATUS_OK) << diagnostics().text();
      const DataSet& made = *data_set_at(selected.slot);
      EXPECT_GT(made.n_units, 0);
      expect_same(made, save_and_load(selected.slot, ',', false, format_text("c%d", ++copy)), false);
    }
    // The class list, its objects labelled with the data set's IDs.
    for (size_t i = 0; i < original.vars.size(); ++i) {
      if (original.vars[i].kind != ID) continue;
      SCOPED_TRACE("class list");
      std::vector<std::string> labels;
      for (const auto& unit : unit_values(original)) labels.push_back(unit[i]);
      class_list_round_trip(labels);
    }
  }
}

// The texts a description holds are the ones it was given: a quote inside a name, '#' inside a
// label, a comment after a quoted text.
TEST_F(RoundTrip, DescriptionTextsAreReadAsWritten) {
  files.write("q.TXT", ROWS[0].param);
  files.write("q.dat", ROWS[0].data);
  const DataSet& set = load("q", files.file("q.TXT"), files.file("q.dat"));
  EXPECT_EQ(set.vars[0].long_name, "Respondent \"code\"");
  EXPECT_EQ(set.vars[1].long_name, "Agrees with \"more parks\"");
  EXPECT_EQ(set.vars[1].category_codes, (std::vector<std::string>{"'#1'", "y\"s", "#2"}));
  EXPECT_EQ(set.vars[1].category_labels[2], "Rooms # incl. kitchen");
  EXPECT_EQ(set.vars[2].short_name, "INC#");
  EXPECT_EQ(set.vars[2].decimals, 2);
  EXPECT_EQ(unit_values(set)[3], (std::vector<std::string>{"Bo", "'#1'", "0.01"}));
  EXPECT_EQ(set.vars[1].n_invalid, 1);  // "nope"
}

// A number in exponent form needs the decimals of the number it stands for, and is written so
// that the reader takes it (at most 39 characters).
TEST_F(RoundTrip, ExponentValuesKeepTheirDigits) {
  files.write("e.TXT", ROWS[3].param);
  files.write("e.dat", ROWS[3].data);
  DataSet& set = load("e", files.file("e.TXT"), files.file("e.dat"));
  EXPECT_EQ(set.vars[0].decimals, 300);  // 2e-300
  EXPECT_EQ(set.vars[1].decimals, 0);
  EXPECT_EQ(set.vars[1].int_digits, 41);  // -2.5E+39 has 40 digits and its sign
  EXPECT_EQ(set.vars[2].decimals, 60);
  SaveRequest request;
  request.slot = find_data_set("e");
  request.output_path = files.file("e-out.dat");
  ASSERT_EQ(save_data_set(request), STATUS_OK) << diagnostics().text();
  std::string written = files.read("e-out.dat");
  std::replace(written.begin(), written.end(), '\n', ' ');
  std::vector<std::string> fields;
  int status = 0;
  split_fields(written, 1000, ' ', status, fields);
  EXPECT_EQ(fields, (std::vector<std::string>{"1e-05", "5e+40", "12.5", "3e-04", "-2.5e+39", "0.0025", "-0.0015",
                                              "100", "72.5", "2e-300", "-9999", "1e-60"}));
  // Where the fixed form fits, it keeps the decimals the column needs.
  files.write("d.TXT", "FIELD_DELIMITER COMMA\nVARIABLE \"D\" D QUANTITATIVE\n");
  files.write("d.dat", "1e-5\n3e-4\n2.5E-3\n");
  load("d", files.file("d.TXT"), files.file("d.dat"));
  request.slot = find_data_set("d");
  request.output_path = files.file("d-out.dat");
  ASSERT_EQ(save_data_set(request), STATUS_OK) << diagnostics().text();
  EXPECT_EQ(files.read("d-out.dat"), "0.00001\n0.00030\n0.00250\n");
}

// Bounds are written with the digits they need, and as before where "%f" already keeps them.
TEST_F(RoundTrip, ClassBoundsKeepTheirDigits) {
  files.write("b.TXT", ROWS[5].param);
  files.write("b.dat", ROWS[5].data);
  load("b", files.file("b.TXT"), files.file("b.dat"));
  SaveRequest request;
  request.slot = find_data_set("b");
  request.output_path = files.file("b-out.dat");
  ASSERT_EQ(save_data_set(request), STATUS_OK) << diagnostics().text();
  const std::string written = files.read("b-out.TXT");
  EXPECT_NE(written.find("THRESHOLDS    1e-07 2e-07 3.5e-07 \n"), std::string::npos) << written;
  // The lowest bound is the smallest value, as the classes make it.
  EXPECT_NE(written.find("THRESHOLDS    0.050000 0.1234567891 100000000000000000000.000000 5e+40 \n"), std::string::npos)
      << written;
}

// A missing code that equals a valid value would turn that value into missing on reload (or, for
// a category code, turn missing values into that category): the save is refused, naming the
// variable and the value, nothing is written and the data set keeps its code.
TEST_F(RoundTrip, MissingCodeEqualToAValueIsRefused) {
  const struct {
    const char* what;
    const char* param;
    const char* data;
    const char* code;   // the code asked for; empty: the data set's own
    int message_number; // 0: the save goes through
    const char* named;  // the value the refusal names
  } cases[] = {
      {"real zeros", "FIELD_DELIMITER COMMA\nVARIABLE \"Kids\" KIDS COUNT\n", "0\n2\n\n", "0", 897, "0"},
      {"zeros and another code", "FIELD_DELIMITER COMMA\nVARIABLE \"Kids\" KIDS COUNT\n", "0\n2\n\n", "-1", 0, ""},
      {"implied decimals", "[Dictionary]\nMISSING_VALUE=-9\n[Item]\nLabel=Balance\nStart=1\nLen=3\nDecimal=1\n",
       "-90\n 15\n -9\n", "", 897, "-9.0"},
      {"a rounded value", "FIELD_DELIMITER COMMA\nVARIABLE \"Score\" SCORE QUANTITATIVE\nDECIMALS 1\n", "-0.0\n1.5\n", "0",
       897, "-0.0"},
      {"a category code with blanks",
       "FIELD_DELIMITER COMMA\nVARIABLE \"Ans\" ANS CATEGORIAL 2\nVAL 0 \"No\"\nVAL 1 \"Yes\"\nVARIABLE \"K\" K COUNT\n",
       "0,1\n1,2\n ,3\n", "0", 898, "0"},
      {"a category code, nothing missing",
       "FIELD_DELIMITER COMMA\nVARIABLE \"Ans\" ANS CATEGORIAL 2\nVAL 0 \"No\"\nVAL 1 \"Yes\"\n", "0\n1\n", "0", 0, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = format_text("m%d", ++n);
    files.write(name + ".par", c.param);
    files.write(name + ".dat", c.data);
    DataSet& set = load(name, files.file(name + ".par"), files.file(name + ".dat"));
    const std::int32_t code_before = set.missing_code;
    SaveRequest request;
    request.slot = find_data_set(name);
    request.output_path = files.file(name + "-out.csv");
    request.delimiter = ',';
    request.missing_code = c.code;
    if (c.message_number == 0) {
      ASSERT_EQ(save_data_set(request), STATUS_OK) << diagnostics().text();
      expect_same(set, load(name + "b", parameter_path_for(request.output_path), request.output_path));
      continue;
    }
    EXPECT_EQ(save_data_set(request), STATUS_FAIL);
    const std::string expected = c.message_number == 897
        ? format_message(message(897), 1, set.vars[0].long_name.c_str(), c.named, static_cast<int>(std::strtol(c.code[0] ? c.code : "-9", nullptr, 10)))
        : format_message(message(898), 1, set.vars[0].long_name.c_str(), c.named);
    EXPECT_EQ(diagnostics().text(), expected);
    EXPECT_FALSE(std::filesystem::exists(request.output_path));
    EXPECT_EQ(set.missing_code, code_before);
  }
}

}  // namespace
}  // namespace kolm
