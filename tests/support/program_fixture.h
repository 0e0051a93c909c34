#pragma once
// The common start of the tests that run parts of the program: every part of the program state
// back to its defaults, the English message table from the program folder, and one scratch folder
// that serves as the scratch, user and working folder.

#include <gtest/gtest.h>

#include <string>

#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/program_state.h"
#include "support/temp_dir.h"

namespace kolm::test {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program_state();
    shell().program_dir = std::string(KOLM_BIN_DIR) + "/";
    ASSERT_EQ(load_string_table(), STATUS_OK);
    shell().scratch_dir = scratch.dir();
    shell().user_dir = scratch.dir();  // the log and kostore.ini
    shell().working_dir = scratch.dir();
  }
  void TearDown() override {
    reset_program_state();
    free_string_table();  // the table outlives a reset: the next test loads it again
  }

  TempDir scratch;
};

}  // namespace kolm::test
