// kolmbatch reads KOLMEN.INI of its program folder with the main program's reader: it refuses the
// files the main program refuses and applies the settings that change results.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/batch_run.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string FIXTURES = std::string(KOLM_FIXTURES) + "/datasets/";

// A program folder of its own: kolmbatch, the message table and the given settings file.
std::string program_folder(const kolm::test::TempDir& temp, const std::string& settings) {
  const fs::path dir = temp.path() / "program";
  fs::create_directories(dir);
  fs::copy_file(fs::path(KOLM_BIN_DIR) / "kolmbatch", dir / "kolmbatch");
  fs::copy_file(fs::path(KOLM_BIN_DIR) / "KOLMSTR.BIN", dir / "KOLMSTR.BIN");
  temp.write("program/KOLMEN.INI", settings);
  return (dir / "kolmbatch").string();
}

std::string settings_with(const std::string& classes, const std::string& missing) {
  return "LANGUAGE               ENGLISH\nHELPTYPE               HTMLHELP\nMISSING_VALUE_CODE     " + missing +
         "\nINVALID_VALUE_CODE     -998\nDEFAULT_N_CLASSES      " + classes +
         "\nDEFAULT_THRESHOLD_TYPE EQUAL_INTERVALS\nTEST_TABLE             NO\n";
}

kolm::test::BatchRun stats(const kolm::test::TempDir& temp, const std::string& program) {
  fs::create_directories(temp.path() / "tmp");
  return kolm::test::run_kolmbatch({"stats", "--param", FIXTURES + "report.txt", "--data", FIXTURES + "report.csv",
                                    "--name", "report", "--report", temp.file("r.stat")},
                                   temp.path().string(), temp.file("tmp"), program);
}

TEST(BatchSettings, RefusesWhatTheMainProgramRefuses) {
  struct Case {
    const char* what;
    std::string settings;
    const char* reason;
  };
  const Case cases[] = {
      {"one class", settings_with("1", "-9999."), "Illegal default # of classes"},
      {"missing code not a number", settings_with("6", "none"), "Illegal missing value code"},
      {"no language", "MISSING_VALUE_CODE -9999.\n", "Language"},
  };
  for (const Case& c : cases) {
    kolm::test::TempDir temp;
    const kolm::test::BatchRun run = stats(temp, program_folder(temp, c.settings));
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.what << ": " << run.err;
    EXPECT_FALSE(fs::exists(temp.file("r.stat"))) << c.what;
  }
}

TEST(BatchSettings, AppliesTheMissingValueCode) {
  kolm::test::TempDir temp;
  // With -9999 no longer the missing code, p6's score is an ordinary (very low) value.
  const kolm::test::BatchRun run = stats(temp, program_folder(temp, settings_with("6", "-1.")));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("3\tSCORE\tQUANTITATIVE\t6\t0\t0\t-9999\t7\t"), std::string::npos) << run.out;
}

}  // namespace
