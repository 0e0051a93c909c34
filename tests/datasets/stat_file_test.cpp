// Reading statistical files written by PSPP and R: the description as the file's own program
// states it, the values and statistics as R reports them for the same file, a parameter file
// mapped onto the file's variables, and bad files.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/diagnostics.h"
#include "data_set_fixture.h"
#include "datasets/load_data_set.h"
#include "datasets/param_file.h"
#include "datasets/stat_file.h"
#include "stat_file_support.h"

namespace kolm {
namespace {

using test::DataSetTest;
using test::key_values;
using test::number_of;

std::string stat_fixture(const std::string& name) { return std::string(KOLM_FIXTURES) + "/stat/" + name; }

const Variable* find_var(const DataSet& set, const std::string& short_name) {
  for (const Variable& v : set.vars) {
    if (same_text_nocase(v.short_name, short_name)) return &v;  // portable files write names in capitals
  }
  ADD_FAILURE() << "no variable " << short_name;
  return nullptr;
}

int category_of(const Variable& v, const std::string& code) {
  for (size_t c = 0; c < v.category_codes.size(); ++c) {
    if (v.category_codes[c] == code) return static_cast<int>(c);
  }
  ADD_FAILURE() << v.short_name << " has no code " << code;
  return -1;
}

class StatFileTest : public DataSetTest {
 protected:
  // Units (and, with a weight variable, their weights) per category of a variable, from the cache.
  static std::vector<double> per_category(const DataSet& set, const Variable& v, const Variable* weight = nullptr) {
    std::vector<double> out(v.category_codes.size(), 0.0);
    const auto index = static_cast<size_t>(&v - set.vars.data());
    const auto w = weight == nullptr ? 0 : static_cast<size_t>(weight - set.vars.data());
    for (const auto& unit : cache_values(set)) {
      const double k = unit[index];
      if (k >= 0 && k < static_cast<double>(out.size())) out[static_cast<size_t>(k)] += weight == nullptr ? 1.0 : unit[w];
    }
    return out;
  }

  // A data set described by the file itself and read, as a load without a parameter file does.
  DataSet& load_stat(const std::string& name, const std::string& path, int expected_errors = -2) {
    EXPECT_TRUE(new_data_set_slot());
    DataSet& set = *current_data_set();
    set.name = name;
    set.data_path = path;
    notices.clear();
    const int errors = read_stat_file(set, notices, nullptr);
    EXPECT_GE(errors, 0) << diagnostics().text();
    if (expected_errors != -2) {
      EXPECT_EQ(errors, expected_errors) << listing();
    }
    ++data_sets().n_open_data_sets;
    return set;
  }

  std::vector<std::string> notices;
  test::TempDir r_dir;
  int set_count = 0;
};

TEST(StatFileRecognition, TheContentDecidesNotTheExtension) {
  const std::string examples = std::string(KOLM_FIXTURES) + "/../../examples/";
  for (const char* name : {"survey.sav", "survey.zsav", "survey.por", "foreign114.dta", "haven118.dta", "haven.xpt",
                           "haven.sas7bdat"}) {
    EXPECT_TRUE(is_stat_file(stat_fixture(name))) << name;
  }
  for (const std::string& path : {examples + "survey.csv", examples + "survey.TXT", examples + "households.dat",
                                  stat_fixture("make_fixtures.py"), stat_fixture("no such file")}) {
    EXPECT_FALSE(is_stat_file(path)) << path;
  }
  // A .sav copied under a text name is still read as what it is.
  test::TempDir dir;
  std::filesystem::copy_file(stat_fixture("survey.sav"), dir.file("survey.csv"));
  EXPECT_TRUE(is_stat_file(dir.file("survey.csv")));
}

// The PSPP file's own description, as PSPP's DISPLAY DICTIONARY states it in the syntax that made it.
TEST_F(StatFileTest, SpssDescriptionBecomesOurs) {
  for (const char* file : {"survey.sav", "survey.zsav", "survey.por"}) {
    SCOPED_TRACE(file);
    DataSet& set = load_stat(std::string("s") + std::to_string(set_count++), stat_fixture(file));
    ASSERT_EQ(set.vars.size(), 11u);
    EXPECT_TRUE(set.from_stat_file);
    EXPECT_EQ(set.n_units, 60);
    const Variable* resp = find_var(set, "respid");
    ASSERT_NE(resp, nullptr);
    EXPECT_EQ(resp->kind, ID);  // 60 different texts
    EXPECT_EQ(resp->long_name, "Respondent");

    const Variable* region = find_var(set, "region");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->kind, CATEGORIAL);
    EXPECT_EQ(region->category_codes, (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(region->category_labels, (std::vector<std::string>{"North", "Centre", "South", "4"}));

    // 9 "Refused" is declared missing: not a category, its cases missing.
    const Variable* satisf = find_var(set, "satisf");
    ASSERT_NE(satisf, nullptr);
    EXPECT_EQ(satisf->category_labels,
              (std::vector<std::string>{"Very poor", "Poor", "Fair", "Good", "Very good"}));

    const Variable* sex = find_var(set, "sex");
    ASSERT_NE(sex, nullptr);
    EXPECT_EQ(sex->kind, CATEGORIAL);
    EXPECT_EQ(sex->category_codes, (std::vector<std::string>{"F", "M"}));
    EXPECT_EQ(sex->category_labels, (std::vector<std::string>{"Female", "Male"}));

    // Texts that are no code get generated codes and keep the text as the name.
    const Variable* job = find_var(set, "job");
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->kind, CATEGORIAL);
    EXPECT_EQ(job->category_labels,
              (std::vector<std::string>{"Employee", "Retired", "Self-employed", "Student", "Unemployed"}));
    EXPECT_EQ(job->category_codes[0], "C1");

    // 123456 does not fit a code: a generated code, its value kept in the label.
    const Variable* status = find_var(set, "status");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->category_codes, (std::vector<std::string>{"1", "2", "C1"}));
    EXPECT_EQ(status->category_labels, (std::vector<std::string>{"Complete", "Partial", "[123456] Refused"}));

    const Variable* income = find_var(set, "income");
    ASSERT_NE(income, nullptr);
    EXPECT_EQ(income->kind, QUANTITATIVE);
    EXPECT_EQ(income->decimals, 2);
    EXPECT_EQ(find_var(set, "age")->kind, COUNT);
    const bool portable = std::string(file) == "survey.por";
    const std::string interview = portable ? "intervie" : "interview";
    EXPECT_EQ(find_var(set, interview)->kind, QUANTITATIVE);

    // The weight weights every variable that can carry one, as PSPP applies WEIGHT BY to every
    // procedure; a long name is cut to a short name (portable files hold 8-character names).
    const Variable* household = find_var(set, portable ? "HOUSEHOL" : "household_si");
    ASSERT_NE(household, nullptr);
    EXPECT_EQ(household->long_name, "Members of the household");
    const int wt = static_cast<int>(find_var(set, "wt") - set.vars.data());
    EXPECT_EQ(income->weight, wt);
    EXPECT_EQ(region->weight, wt);
    EXPECT_EQ(find_var(set, "wt")->weight, -1);
    EXPECT_EQ(find_var(set, "age")->weight, -1);  // COUNT variables carry no weight
    std::string all;
    for (const std::string& n : notices) all += n + "\n";
    for (char& c : all) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(all.find("(" + interview + "): dates and times are read as days"), std::string::npos) << all;
    EXPECT_NE(all.find("(wt) is the file's weight variable"), std::string::npos) << all;
    if (!portable) {
      EXPECT_NE(all.find("variable 10 (household_size_total): its name does not fit"), std::string::npos) << all;
      EXPECT_NE(set.header_text.find("\n# Variable 10 (household_size_total)"), std::string::npos) << set.header_text;
    }
  }
}

// Counts, missing values and weighted statistics against R's haven reading the same files.
TEST_F(StatFileTest, SpssValuesAgreeWithR) {
  SKIP_WITHOUT("/usr/bin/Rscript");
  const std::string script = R"(
d <- read_sav(commandArgs(TRUE)[1], user_na = FALSE)
w <- d$wt
out <- function(k, v) cat(k, sprintf("%.12g", v), "\n")
for (v in c("income", "interview")) {
  x <- as.numeric(d[[v]]); ok <- !is.na(x)
  m <- sum(w[ok] * x[ok]) / sum(w[ok])
  out(paste0(v, ".valid"), sum(ok)); out(paste0(v, ".mean"), m)
  out(paste0(v, ".sd"), sqrt(sum(w[ok] * (x[ok] - m)^2) / sum(w[ok])))
  out(paste0(v, ".min"), min(x[ok])); out(paste0(v, ".max"), max(x[ok]))
}
a <- as.numeric(d$age); out("age.valid", sum(!is.na(a))); out("age.mean", mean(a, na.rm = TRUE))
for (k in 1:5) out(paste0("satisf.", k), sum(as.numeric(d$satisf) == k, na.rm = TRUE))
out("satisf.missing", sum(is.na(d$satisf)))
for (k in 1:4) out(paste0("region.", k), sum(as.numeric(d$region) == k))
out("region.weight.4", sum(w[as.numeric(d$region) == 4]))
out("sex.M", sum(d$sex == "M"))
)";
  DataSet& set = load_stat("sav", stat_fixture("survey.sav"), 0);
  const auto r = key_values(test::run_r(script, {stat_fixture("survey.sav")}, r_dir));
  for (const char* name : {"income", "interview"}) {
    SCOPED_TRACE(name);
    const Variable& v = *find_var(set, name);
    const std::string k = name;
    EXPECT_EQ(v.n_valid, static_cast<int>(number_of(r, k + ".valid")));
    EXPECT_NEAR(v.mean, number_of(r, k + ".mean"), 1e-9 * std::fabs(v.mean));
    EXPECT_NEAR(v.stdev, number_of(r, k + ".sd"), 1e-9 * v.stdev);
    EXPECT_DOUBLE_EQ(v.min, number_of(r, k + ".min"));
    EXPECT_DOUBLE_EQ(v.max, number_of(r, k + ".max"));
  }
  const Variable& age = *find_var(set, "age");
  EXPECT_EQ(age.n_valid, static_cast<int>(number_of(r, "age.valid")));
  EXPECT_EQ(age.n_missing, set.n_units - age.n_valid);
  EXPECT_NEAR(age.mean, number_of(r, "age.mean"), 1e-9);
  const Variable& satisf = *find_var(set, "satisf");
  const auto satisf_counts = per_category(set, satisf);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(satisf_counts[static_cast<size_t>(category_of(satisf, std::to_string(k)))],
              number_of(r, "satisf." + std::to_string(k)));
  }
  EXPECT_EQ(satisf.n_missing, static_cast<int>(number_of(r, "satisf.missing")));
  const Variable& region = *find_var(set, "region");
  const auto region_counts = per_category(set, region);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(region_counts[static_cast<size_t>(k - 1)], number_of(r, "region." + std::to_string(k)));
  }
  EXPECT_NEAR(per_category(set, region, find_var(set, "wt"))[3], number_of(r, "region.weight.4"), 1e-9);
  const Variable& sex = *find_var(set, "sex");
  EXPECT_EQ(per_category(set, sex)[static_cast<size_t>(category_of(sex, "M"))], number_of(r, "sex.M"));
}

// Stata (old format from foreign, format 118 from haven with tagged missing values and dates) and
// SAS (transport and data set files): values against R.
TEST_F(StatFileTest, StataAndSasValuesAgreeWithR) {
  SKIP_WITHOUT("/usr/bin/Rscript");
  const std::string script = R"(
f <- commandArgs(TRUE)[1]
d <- if (grepl("dta$", f)) read_dta(f) else if (grepl("xpt$", f)) read_xpt(f) else read_sas(f)
out <- function(k, v) cat(k, sprintf("%.12g", v), "\n")
for (v in names(d)) {
  x <- d[[v]]
  if (is.character(x)) { out(paste0(v, ".distinct"), length(unique(x[x != ""]))); next }
  x <- as.numeric(x); ok <- !is.na(x)
  out(paste0(v, ".valid"), sum(ok)); out(paste0(v, ".mean"), mean(x[ok]))
  out(paste0(v, ".sd"), sqrt(mean((x[ok] - mean(x[ok]))^2)))
  if (length(attr(d[[v]], "labels")) > 0) for (k in 1:3) out(paste0(v, ".", k), sum(x == k, na.rm = TRUE))
}
)";
  struct Case {
    const char* file;
    std::vector<const char*> numbers;   // QUANTITATIVE or COUNT variables compared
    const char* categorial;             // a labelled variable with values 1..3
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases = {
      {"foreign114.dta", {"id", "score"}, "educ", {"Primary", "Secondary", "Degree"}},
      {"haven118.dta", {"id", "visit", "amount"}, "answer", {"Yes", "No", "Unsure"}},
      {"haven.xpt", {"id", "visit", "amount", "answer"}, nullptr, {}},
      {"haven.sas7bdat", {"id", "visit", "amount", "answer"}, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    DataSet& set = load_stat(std::string("f") + std::to_string(set_count++), stat_fixture(c.file), 0);
    const auto r = key_values(test::run_r(script, {stat_fixture(c.file)}, r_dir));
    for (const char* name : c.numbers) {
      SCOPED_TRACE(name);
      const Variable* v = find_var(set, name);
      ASSERT_NE(v, nullptr);
      ASSERT_TRUE(v->is_numeric());
      const std::string k = name;
      EXPECT_EQ(v->n_valid, static_cast<int>(number_of(r, k + ".valid")));
      EXPECT_EQ(v->n_missing, set.n_units - v->n_valid);
      EXPECT_NEAR(v->mean, number_of(r, k + ".mean"), 1e-9 * std::max(1.0, std::fabs(v->mean)));
      EXPECT_NEAR(v->stdev, number_of(r, k + ".sd"), 1e-9 * std::max(1.0, v->stdev));
    }
    if (c.categorial != nullptr) {
      const Variable* v = find_var(set, c.categorial);
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(v->kind, CATEGORIAL);
      EXPECT_EQ(v->category_labels, c.labels);
      const auto counts = per_category(set, *v);
      for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(counts[static_cast<size_t>(k - 1)], number_of(r, std::string(c.categorial) + "." + std::to_string(k)));
      }
      EXPECT_EQ(v->n_missing, set.n_units - v->n_valid);  // Stata's .a and .b are missing
    }
  }
}

// Dates become days since 1 January 1970 whatever the program counted from.
TEST_F(StatFileTest, DatesBecomeDaysSince1970) {
  const DataSet& stata = load_stat("d1", stat_fixture("haven118.dta"), 0);
  const DataSet& sas = load_stat("d2", stat_fixture("haven.xpt"), 0);
  // 2024-01-15, 2024-02-29, 1969-12-31, 2000-06-01, missing, 1970-01-01, 2024-03-10, 1999-12-31
  const std::vector<double> days = {19737, 19782, -1, 11109, -9999, 0, 19792, 10956};
  for (const DataSet* set : {&stata, &sas}) {
    const auto values = cache_values(*set);
    const int visit = static_cast<int>(find_var(*set, "visit") - set->vars.data());
    ASSERT_EQ(values.size(), days.size());
    for (size_t u = 0; u < days.size(); ++u) EXPECT_EQ(values[u][static_cast<size_t>(visit)], days[u]) << u;
  }
  const DataSet& spss = load_stat("d3", stat_fixture("survey.sav"), 0);
  const Variable& interview = *find_var(spss, "interview");
  EXPECT_GE(interview.min, 19723);  // 2024-01-01
  EXPECT_LE(interview.max, 20028);  // 2024-11-01
}

// A parameter file maps its variables onto the file's by column: SKIP passes over variables, the
// kinds of the description decide how the values are kept, and values without a category listed.
TEST_F(StatFileTest, ParameterFileMapsColumnsOntoTheFile) {
  const std::string param =
      "FIELD_DELIMITER COMMA\n"
      "VARIABLE \"Respondent\" RESP ID\n"
      "VARIABLE \"Region\" REG CATEGORIAL 3\n"
      "VAL 1 \"North\"\nVAL 2 \"Centre\"\nVAL 3 \"South\"\n"
      "SKIP 1\n"
      "VARIABLE \"Income\" INC QUANTITATIVE\n"
      "VARIABLE \"Age\" AGE COUNT\n"
      "VARIABLE \"Sex\" SEX CATEGORIAL 2\n"
      "VAL m \"Male\"\nVAL F \"Female\"\n"
      "VARIABLE \"Job\" JOB CATEGORIAL 2\n"
      "VAL E \"Employee\"\nVAL S \"[Student] Studying\"\n";
  DataSet& mapped = new_set("mapped", param, "");
  mapped.data_path = stat_fixture("survey.sav");
  ASSERT_EQ(read_parameter_file(mapped), STATUS_OK) << diagnostics().text();
  const int errors = read_stat_file(mapped);
  ASSERT_GE(errors, 0) << diagnostics().text();
  const std::string listed = listing();
  EXPECT_NE(listed.find("Variable 2 (Region): invalid value '4'"), std::string::npos) << listed;
  const DataSet& own = load_stat("own", stat_fixture("survey.sav"));
  const auto a = cache_values(mapped);
  const auto b = cache_values(own);
  ASSERT_EQ(a.size(), b.size());
  const Variable& own_job = *find_var(own, "job");
  int region4 = 0, other_jobs = 0;
  for (size_t u = 0; u < a.size(); ++u) {
    EXPECT_EQ(a[u][2], b[u][3]) << u;  // income, its user-missing -1 still missing
    EXPECT_EQ(a[u][3], b[u][4]) << u;  // age
    const int region = static_cast<int>(b[u][1]);
    if (region == 3) ++region4;
    EXPECT_EQ(a[u][1], region == 3 ? -998 : region) << u;
    // sex: own codes F M, the mapped ones m F (matched without regard to case)
    EXPECT_EQ(a[u][4], b[u][5] == 0 ? 1 : 0) << u;
    const std::string& job = own_job.category_labels[static_cast<size_t>(b[u][6])];
    if (job != "Employee" && job != "Student") ++other_jobs;
    EXPECT_EQ(a[u][5], job == "Employee" ? 0 : job == "Student" ? 1 : -998) << u;
  }
  EXPECT_EQ(errors, region4 + other_jobs);
  EXPECT_EQ(mapped.vars[0].kind, ID);
  EXPECT_EQ(find_var(mapped, "AGE")->n_missing, own.vars[4].n_missing);
}

// A description saved as a parameter file reads the file again to the same values.
TEST_F(StatFileTest, SavedDescriptionReadsTheSameValues) {
  for (const char* file : {"survey.sav", "haven118.dta", "foreign114.dta"}) {
    SCOPED_TRACE(file);
    DataSet& own = load_stat(std::string("o") + std::to_string(set_count++), stat_fixture(file));
    const std::string param = files.file(std::string(file) + ".TXT");
    ASSERT_TRUE(write_parameter_file(own, param, ','));
    EXPECT_TRUE(new_data_set_slot());
    DataSet& again = *current_data_set();
    again.name = std::string("a") + std::to_string(set_count++);
    again.param_path = param;
    again.data_path = stat_fixture(file);
    ASSERT_EQ(read_parameter_file(again), STATUS_OK) << diagnostics().text();
    ASSERT_EQ(read_stat_file(again), 0) << listing();
    EXPECT_EQ(cache_values(again), cache_values(own));
    for (size_t i = 0; i < own.vars.size(); ++i) {
      EXPECT_EQ(again.vars[i].category_codes, own.vars[i].category_codes);
      EXPECT_EQ(again.vars[i].weight, own.vars[i].weight);
      EXPECT_DOUBLE_EQ(again.vars[i].mean, own.vars[i].mean);
    }
    ++data_sets().n_open_data_sets;
  }
}

// Files that cannot be read say why, and leave no cache behind; the load keeps nothing of them.
TEST_F(StatFileTest, BadFilesAreRefusedClearly) {
  const std::string sav = test::slurp(stat_fixture("survey.sav"));
  struct Case {
    std::string name;
    std::string bytes;
    std::string expected;
  };
  std::string corrupt = sav;
  for (size_t i = 200; i < 700 && i < corrupt.size(); ++i) corrupt[i] = static_cast<char>(0xA5);
  const std::vector<Case> cases = {
      {"truncated.sav", sav.substr(0, sav.size() / 2), "cannot be read as a SPSS file"},
      {"header.sav", sav.substr(0, 100), "cannot be read as a SPSS file"},
      {"corrupt.sav", corrupt, "cannot be read as a SPSS file"},
      {"locked.sav", "ENCRYPTEDSAV" + std::string(500, '\x17'), "encrypted SPSS file"},
      {"future.dta", "<stata_dta><header><release>999</release>" + std::string(200, '\0'), "Stata"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files.write(c.name, c.bytes);
    ASSERT_TRUE(is_stat_file(files.file(c.name)));
    EXPECT_TRUE(new_data_set_slot());
    DataSet& set = *current_data_set();
    set.name = "bad";
    set.data_path = files.file(c.name);
    EXPECT_EQ(read_stat_file(set), -1);
    EXPECT_NE(diagnostics().text().find(c.expected), std::string::npos) << diagnostics().text();
    EXPECT_TRUE(set.cache_name.empty());
    free_data_set(data_sets().current_data_set);
  }
  std::size_t left = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
    if (entry.path().extension() == ".bin") ++left;
  }
  EXPECT_EQ(left, 0u);
}

// Through the loader: a parameter file with a statistical data file, and a description that
// names a column the file does not have.
TEST_F(StatFileTest, LoaderReadsStatisticalDataFiles) {
  files.write("wide.TXT", "FIELD_DELIMITER COMMA\nSKIP 11\nVARIABLE \"Beyond\" B QUANTITATIVE\n");
  files.write("two.TXT", "FIELD_DELIMITER COMMA\nSKIP 3\nVARIABLE \"Income\" INC QUANTITATIVE\n");
  ASSERT_TRUE(new_data_set_slot());
  LoadResult result = load_data_set(*current_data_set(), LoadRequest{stat_fixture("survey.sav"), files.file("wide.TXT"), "wide"});
  EXPECT_EQ(result.outcome, LoadOutcome::NotRead);
  EXPECT_NE(diagnostics().text().find("reads variable 12"), std::string::npos) << diagnostics().text();
  result = load_data_set(*current_data_set(), LoadRequest{stat_fixture("survey.sav"), files.file("two.TXT"), "two"});
  ASSERT_EQ(result.outcome, LoadOutcome::Loaded) << diagnostics().text();
  const DataSet& set = *current_data_set();
  EXPECT_TRUE(set.from_stat_file);
  ASSERT_EQ(set.vars.size(), 1u);
  EXPECT_EQ(set.n_units, 60);
  ++data_sets().n_open_data_sets;
  const DataSet& own = load_stat("own", stat_fixture("survey.sav"));
  EXPECT_EQ(set.vars[0].n_missing, find_var(own, "income")->n_missing);
  EXPECT_EQ(set.vars[0].weight, -1);  // the description gave no weight
}

}  // namespace
}  // namespace kolm
