#pragma once
// Common ground for the shell's engine tests: default state, a scripted Ui, a program folder and
// a scratch folder of their own, and the real message table when the build has made it.

#include <gtest/gtest.h>

#include <string>

#include "platform/program_state.h"
#include "datasets/data_set.h"
#include "platform/paths.h"
#include "core/errors.h"
#include "shell/output.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace kolm::test {

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program_state();
    shell().program_dir = std::string(KOLM_BIN_DIR) + "/";
    load_string_table();  // message(N) is "" without it; the tests compare with message(N)
    ui->boxes.clear();
    shell().program_dir = program.dir();
    shell().scratch_dir = scratch.dir();
    shell().user_dir = scratch.dir();  // the log and kostore.ini
  }
  void TearDown() override {
    reset_program_state();
    free_string_table();
  }
  // The editor the settings reader looks for in the program folder.
  void make_editor() const { program.write(file_name_of(program_file_name("DIDOVIDA.EXE")), "#!/bin/sh\n"); }

  ScopedScriptedUi ui;
  TempDir program;
  TempDir scratch;
};

}  // namespace kolm::test
