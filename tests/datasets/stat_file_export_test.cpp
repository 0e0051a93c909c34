// Saving data sets as SPSS and Stata files, read back by PSPP and R: names, variable labels, value
// labels and every value (missing values missing, invalid values flagged) as those programs
// report them; and read back by our own reader.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "core/diagnostics.h"
#include "data_set_fixture.h"
#include "datasets/data_set_save.h"
#include "datasets/stat_file.h"
#include "datasets/stat_file_writer.h"
#include "stat_file_support.h"

namespace kolm {
namespace {

using test::DataSetTest;

std::vector<std::string> split_line(const std::string& line) {
  std::vector<std::string> out;
  std::string field;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) out.push_back(std::exchange(field, std::string()));
    else if (c != '\r') field += c;
  }
  out.push_back(field);
  for (std::string& f : out) {
    while (!f.empty() && f.back() == ' ') f.pop_back();
    while (!f.empty() && f.front() == ' ') f.erase(f.begin());
  }
  return out;
}

std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) rows.push_back(split_line(line));
  return rows;
}

// Two cells agree when they are the same text or numbers that agree to the decimals written.
::testing::AssertionResult same_cell(const std::string& ours, const std::string& theirs) {
  if (ours == theirs) return ::testing::AssertionSuccess();
  char* end_a = nullptr;
  char* end_b = nullptr;
  const double a = std::strtod(ours.c_str(), &end_a);
  const double b = std::strtod(theirs.c_str(), &end_b);
  if (!ours.empty() && !theirs.empty() && *end_a == '\0' && *end_b == '\0' && std::fabs(a - b) <= 5e-4) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "ours '" << ours << "', theirs '" << theirs << "'";
}

class StatExportTest : public DataSetTest {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    const std::string examples = std::string(KOLM_FIXTURES) + "/../../examples/";
    ASSERT_TRUE(new_data_set_slot());
    slot = data_sets().current_data_set;
    DataSet& set = *current_data_set();
    set.name = "survey";
    set.param_path = examples + "survey.TXT";
    set.data_path = examples + "survey.csv";
    ASSERT_EQ(read_parameter_file(set), STATUS_OK) << diagnostics().text();
    ASSERT_GT(read_data_file(set), 0);  // the sample holds mistyped values
    ++data_sets().n_open_data_sets;
  }

  std::string save(const std::string& name) {
    SaveRequest request;
    request.slot = slot;
    request.output_path = files.file(name);
    EXPECT_EQ(save_data_set(request), STATUS_OK) << diagnostics().text();
    return request.output_path;
  }

  // What another program shows for each value: the category's label, the number, the text; empty
  // for a missing value; invalid values as invalid_text (numbers) or empty (texts).
  std::vector<std::vector<std::string>> expected_cells(const std::string& invalid_text) {
    const DataSet& set = *data_set_at(slot);
    std::vector<std::vector<std::string>> rows;
    const auto values = cache_values(set);
    CacheReader reader;
    EXPECT_TRUE(reader.open(cache_path(set), set.record_size));
    for (const auto& unit : values) {
      const unsigned char* record = reader.next();
      rows.emplace_back();
      for (size_t i = 0; i < set.vars.size(); ++i) {
        const Variable& v = set.vars[i];
        const double x = unit[i];
        std::string cell;
        if (v.kind == ID) {
          cell = reinterpret_cast<const char*>(record + set.value_offsets[i]);
        } else if (x == -998) {
          const bool text_codes = v.kind == CATEGORIAL && std::isalpha(static_cast<unsigned char>(v.category_codes[0][0]));
          cell = text_codes ? std::string() : invalid_text;
        } else if (x != -9999) {
          cell = v.kind == CATEGORIAL ? v.category_labels[static_cast<size_t>(x)] : format_text("%.10g", x);
        }
        rows.back().push_back(cell);
      }
    }
    return rows;
  }

  void expect_same_cells(const std::vector<std::vector<std::string>>& theirs, const std::string& invalid_text) {
    const auto ours = expected_cells(invalid_text);
    ASSERT_EQ(theirs.size(), ours.size() + 1);  // and the heading line
    const DataSet& set = *data_set_at(slot);
    for (size_t i = 0; i < set.vars.size(); ++i) EXPECT_EQ(theirs[0][i], set.vars[i].short_name);
    int differences = 0;
    for (size_t u = 0; u < ours.size() && differences < 10; ++u) {
      ASSERT_EQ(theirs[u + 1].size(), ours[u].size()) << u;
      for (size_t i = 0; i < ours[u].size(); ++i) {
        const auto same = same_cell(ours[u][i], theirs[u + 1][i]);
        EXPECT_TRUE(same) << "unit " << u + 1 << ", variable " << i + 1;
        if (!same) ++differences;
      }
    }
  }

  int slot = -1;
  test::TempDir other;
};

TEST_F(StatExportTest, PsppReadsOurSpssFile) {
  SKIP_WITHOUT("/usr/bin/pspp");
  const std::string sav = save("survey.sav");
  test::run_pspp("GET FILE='" + sav + "'.\nSAVE TRANSLATE /OUTFILE='" + other.file("out.csv") +
                     "' /TYPE=CSV /FIELDNAMES /CELLS=LABELS /REPLACE.\n",
                 other);
  // Invalid numbers are the invalid-value code, declared missing and labelled "invalid".
  expect_same_cells(csv_rows(other.read("out.csv")), "invalid");
}

TEST_F(StatExportTest, ROpensOurSpssAndStataFiles) {
  SKIP_WITHOUT("/usr/bin/Rscript");
  const std::string script = R"(
f <- commandArgs(TRUE)[1]
d <- if (grepl("dta$", f)) read_dta(f) else read_sav(f, user_na = FALSE)
for (v in names(d)) cat("label", v, attr(d[[v]], "label"), "\n")
cells <- lapply(d, function(x) {
  if (is.labelled(x)) y <- as.character(as_factor(x, levels = "default"))
  else if (is.numeric(x)) y <- sprintf("%.10g", x)
  else y <- x
  y[is.na(x) | y == "NA"] <- ""
  y
})
write.table(as.data.frame(cells), commandArgs(TRUE)[2], sep = ",", quote = FALSE, row.names = FALSE)
)";
  const DataSet& set = *data_set_at(slot);
  for (const char* name : {"survey.sav", "survey.zsav", "survey.dta"}) {
    SCOPED_TRACE(name);
    const std::string path = save(name);
    const std::string out = other.file("cells.csv");
    const std::string said = test::run_r(script, {path, out}, other);
    for (const Variable& v : set.vars) {
      EXPECT_NE(said.find("label " + v.short_name + " " + v.long_name + " \n"), std::string::npos) << said;
    }
    // R's haven shows declared missing (SPSS) and .a (Stata) values as missing.
    expect_same_cells(csv_rows(other.read("cells.csv")), "");
  }
}

// Our reader takes back what our writer wrote: the same values and categories.
TEST_F(StatExportTest, OurReaderReadsOurFiles) {
  const DataSet& original = *data_set_at(slot);
  const auto before = expected_cells("");
  for (const char* name : {"survey.sav", "survey.zsav", "survey.dta"}) {
    SCOPED_TRACE(name);
    const std::string path = save(name);
    ASSERT_TRUE(is_stat_file(path));
    ASSERT_TRUE(new_data_set_slot());
    DataSet& back = *current_data_set();
    back.name = "back";
    back.data_path = path;
    ASSERT_GE(read_stat_file(back), 0) << diagnostics().text();
    ASSERT_EQ(back.vars.size(), original.vars.size());
    const auto values = cache_values(back);
    ASSERT_EQ(values.size(), before.size());
    for (size_t i = 0; i < back.vars.size(); ++i) {
      const Variable& v = back.vars[i];
      EXPECT_EQ(v.short_name, original.vars[i].short_name);
      EXPECT_EQ(v.long_name, original.vars[i].long_name);
      for (size_t u = 0; u < values.size(); ++u) {
        if (v.kind != CATEGORIAL) continue;
        const double k = values[u][i];
        const std::string shown = k >= 0 ? v.category_labels[static_cast<size_t>(k)] : std::string();
        EXPECT_EQ(shown, before[u][i]) << v.short_name << " unit " << u + 1;
      }
      // Each variable's own weight has no place in the file (only one weight for all): compared unweighted.
      if (original.vars[i].is_numeric() && original.vars[i].weight < 0) {
        EXPECT_NEAR(v.mean, original.vars[i].mean, 1e-9 * std::fabs(v.mean));
        EXPECT_EQ(v.n_valid, original.vars[i].n_valid);
      }
      // The invalid-value code an SPSS file declares missing reads back as invalid.
      if (original.vars[i].is_numeric() && std::string(name) != "survey.dta") {
        EXPECT_EQ(v.n_invalid, original.vars[i].n_invalid) << v.short_name;
      }
    }
    free_data_set(data_sets().current_data_set);
  }
}

// Names that another program would refuse are fitted to its rules, once and uniquely.
TEST(StatExportNames, NamesFitEachFormat) {
  struct Case {
    const char* name;
    const char* spss;
    const char* stata;
  };
  const Case cases[] = {
      {"AGE", "AGE", "AGE"},          {"1st_wave", "V1st_wave", "V1st_wave"}, {"net.income", "net.income", "net_income"},
      {"A-B C", "A_B_C", "A_B_C"},    {"BY", "BY_", "BY"},                  {"int", "int", "int_"},
      {"total.", "total_", "total_"}, {"età", "et__", "et__"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> taken_spss;
    std::vector<std::string> taken_stata;
    EXPECT_EQ(fitted_foreign_name(c.name, ForeignOutput::Sav, taken_spss), c.spss) << c.name;
    EXPECT_EQ(fitted_foreign_name(c.name, ForeignOutput::Dta, taken_stata), c.stata) << c.name;
  }
  std::vector<std::string> taken;
  EXPECT_EQ(fitted_foreign_name("Income", ForeignOutput::Sav, taken), "Income");
  EXPECT_EQ(fitted_foreign_name("INCOME", ForeignOutput::Sav, taken), "INCOME_2");
}

}  // namespace
}  // namespace kolm
