/*
 * Checks how the settings file KOLMEN.INI is read, validated and rewritten, how a user's settings
 * choice is accepted, and how the working folder is remembered. Most tests write a file into a
 * temporary program folder, call the reader and look at the shared shell settings; messages to the
 * user are collected as boxes by the test interface. Reading succeeds only when the text editor's
 * file exists too, so make_editor has to come first. A bad entry still lets start-up go on, with a
 * flag asking for reconfiguration, unless the file cannot be rewritten.
 */
#include "shell/configuration.h"

#include <filesystem>
#include <limits>

#include "shell_fixture.h"
#include "core/diagnostics.h"

namespace kolm::test {
namespace {

namespace fs = std::filesystem;

// Some values are in lower case, which the reader must accept, and the first line is a comment it
// must skip.
const char* const GOOD_FILE =
    "; settings\n"
    "LANGUAGE               ITALIANO\n"
    "HELPTYPE               WINHELP\n"
    "MISSING_VALUE_CODE     -1.5\n"
    "INVALID_VALUE_CODE     -77\n"
    "DEFAULT_N_CLASSES      9\n"
    "DEFAULT_THRESHOLD_TYPE equal_frequency\n"
    "TEST_TABLE             yes\n";

class ConfigurationTest : public ShellTest {
 protected:
  Status read(const std::string& content) {
    program.write("KOLMEN.INI", content);
    return read_configuration();
  }
  // Replacing the permissions, rather than adding to them, is what takes the write right away.
  void make_read_only() const {
    fs::permissions(program.file("KOLMEN.INI"), fs::perms::owner_read | fs::perms::group_read,
                    fs::perm_options::replace);
  }
  std::string box_text() { return ui->boxes.empty() ? "(no box)" : ui->boxes.back().text; }
};

TEST_F(ConfigurationTest, ReadsEverySetting) {
  make_editor();
  ASSERT_EQ(read(GOOD_FILE), STATUS_OK);
  const Settings& s = shell().settings;
  EXPECT_EQ(s.language, LANGUAGE_ITALIAN);
  EXPECT_EQ(s.help_kind, HELP_WINHELP);
  EXPECT_EQ(s.missing_text, "-1.5");
  EXPECT_DOUBLE_EQ(s.missing_value_code, -1.5);
  // The code is kept in three forms: the text as written, the real number, and a whole number cut
  // towards zero, so -1.5 gives -1.
  EXPECT_EQ(s.missing_value_int, -1);
  EXPECT_DOUBLE_EQ(s.invalid_value_code, -77);
  EXPECT_EQ(s.invalid_value_int, -77);
  EXPECT_EQ(s.default_n_classes, 9);
  EXPECT_EQ(s.default_threshold_type, THRESHOLD_EQUAL_FREQUENCY);
  EXPECT_TRUE(s.test_table);
  EXPECT_FALSE(shell().reconfigure_needed);
  EXPECT_TRUE(ui->boxes.empty()) << box_text();
}

TEST_F(ConfigurationTest, MissingFileOrEditorEndsStartUp) {
  // Neither the settings file nor the editor exists yet, and the single box is about the file, so
  // that is looked for first.
  EXPECT_EQ(read_configuration(), STATUS_FAIL);
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].text, "Cannot open file " + program.dir() + "KOLMEN.INI.");
  EXPECT_EQ(ui->boxes[0].caption, "KOLMEN initialization error!");
  EXPECT_EQ(ui->boxes[0].style, BOX_ICON_WARNING | BOX_FOREGROUND | BOX_NO_OWNER);

  ui->boxes.clear();
  // The contents are sound here; the missing editor alone stops start-up, with a status of its own
  // and without asking for reconfiguration.
  EXPECT_EQ(read(GOOD_FILE), STATUS_EDITOR_MISSING);
  EXPECT_EQ(box_text(), "Cannot open text editor\n< " + program_file_name(program.dir() + "DIDOVIDA.EXE") + " >.");
  EXPECT_FALSE(shell().reconfigure_needed);
}

struct BadFileCase {
  const char* content;
  const char* errors;  // the joined texts, before the reconfigure or read-only suffix
};

TEST_F(ConfigurationTest, BadEntriesJoinTheirTextsAndAskForReconfiguration) {
  // Errors found in one file are joined without a separator, as for the class counts 1 and 101. A
  // line without a value ends the reading: the KLINGON line after it is not reported. In the last
  // two rows only the missing code is given and meets the default invalid code -998, once directly
  // and once because -998.5 is cut to -998.
  const BadFileCase cases[] = {
      {"LANGUAGE FRANCAIS\nMISSING_VALUE_CODE abc\nINVALID_VALUE_CODE 1x\n",
       "Unsupported language < FRANCAIS >\nin initialization file KOLMEN.INI."
       "Illegal missing value code in KOLMEN.INI:\n< abc >"
       "Illegal invalid value code in KOLMEN.INI:\n< 1x >"},
      {"LANGUAGE ENGLISH\nMISSING_VALUE_CODE -9\nDEFAULT_N_CLASSES 1\nDEFAULT_N_CLASSES 101\n",
       "Illegal default # of classes in KOLMEN.INI:\n< 1 >Illegal default # of classes in KOLMEN.INI:\n< 101 >"},
      {"LANGUAGE ENGLISH\nMISSING_VALUE_CODE -9\nDEFAULT_THRESHOLD_TYPE MEDIAN\n",
       "Unknown default threshold type in KOLMEN.INI:\n< MEDIAN >\nEqual Interval Width assumed.\n"},
      {"LANGUAGE ENGLISH\nMISSING_VALUE_CODE 123456789012\n",
       "Illegal missing value code in KOLMEN.INI:\n< 123456789012 >"},
      {"# nothing but comments\n; here\n\nTEST_TABLE YES\n",
       "Language and Missing Value Code  are undefined in file <KOLMEN.INI>."},
      {"MISSING_VALUE_CODE -9\n", "Language  are undefined in file <KOLMEN.INI>."},
      {"LANGUAGE ENGLISH\n", "Missing Value Code  are undefined in file <KOLMEN.INI>."},
      {"LANGUAGE ENGLISH\nHELPTYPE\nLANGUAGE KLINGON\n", "Syntax error in file <KOLMEN.INI>. Line:\n<HELPTYPE>"},
      // Missing and invalid values that would be one value in the cache (as reals, or cut to
      // whole numbers for COUNT and CATEGORIAL variables): "= INVALID" would pick missing cases.
      {"LANGUAGE ENGLISH\nMISSING_VALUE_CODE -998\nINVALID_VALUE_CODE -998\n",
       "The missing value code and the invalid value code in KOLMEN.INI are one value:\n"
       "< -998 > and < -998 >; missing and invalid values could not be told apart."},
      {"LANGUAGE ENGLISH\nMISSING_VALUE_CODE -998.5\n",
       "The missing value code and the invalid value code in KOLMEN.INI are one value:\n"
       "< -998.5 > and < -998 >; missing and invalid values could not be told apart."},
  };
  make_editor();
  for (const BadFileCase& c : cases) {
    SCOPED_TRACE(c.content);
    // Each row must start from the defaults, or values and the reconfigure flag would carry over
    // from the row before. The reset also clears the folders, so they are set again before
    // reading.
    reset_shell();
    shell().program_dir = program.dir();
    shell().scratch_dir = scratch.dir();
    shell().user_dir = scratch.dir();
    ui->boxes.clear();
    EXPECT_EQ(read(c.content), STATUS_OK);
    EXPECT_TRUE(shell().reconfigure_needed);
    EXPECT_EQ(box_text(), std::string(c.errors) + "\nThe package will be re-configured.");
  }
}

TEST_F(ConfigurationTest, ReadOnlyFileWithBadEntryEndsStartUp) {
  make_editor();
  // The same contents in a writable file return STATUS_OK and set the flag. Here the file cannot
  // be rewritten, so reconfiguration is not offered and start-up fails.
  program.write("KOLMEN.INI", "LANGUAGE ENGLISH\n");
  make_read_only();
  EXPECT_EQ(read_configuration(), STATUS_FAIL);
  EXPECT_FALSE(shell().reconfigure_needed);
  EXPECT_EQ(box_text(),
            "Missing Value Code  are undefined in file <KOLMEN.INI>."
            "\nFile KOLMEN.INI is read-only.\nThe package CANNOT be reconfigured.");
}

TEST_F(ConfigurationTest, EitherCodeSatisfiesTheCheckAndTheLastLineNeedsNoLineEnd) {
  make_editor();
  // Only the invalid code is given, which is enough; the missing code keeps its default "-9999.".
  // The help type written as two words is understood, and the final entry counts although no line
  // end follows it.
  ASSERT_EQ(read("LANGUAGE ITALIANO\nINVALID_VALUE_CODE -1\nHELPTYPE HTML HELP\nTEST_TABLE YES"), STATUS_OK);
  EXPECT_TRUE(ui->boxes.empty()) << box_text();
  EXPECT_EQ(shell().settings.missing_text, "-9999.");
  EXPECT_EQ(shell().settings.missing_value_int, -9999);
  EXPECT_EQ(shell().settings.invalid_value_int, -1);
  EXPECT_EQ(shell().settings.help_kind, HELP_HTMLHELP);
  EXPECT_TRUE(shell().settings.test_table);
}

TEST_F(ConfigurationTest, ClassCountsTakeTheWholePartWithinTwoToHundred) {
  make_editor();
  // The two ends of the range are accepted and a fraction is dropped, so 7.9 gives 7. The values
  // just outside, 1 and 101, are refused in the table of bad entries.
  const std::pair<const char*, int> cases[] = {{"2", 2}, {"100", 100}, {"7.9", 7}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    ASSERT_EQ(read(std::string("LANGUAGE ENGLISH\nMISSING_VALUE_CODE -9\nDEFAULT_N_CLASSES ") + text + "\n"),
              STATUS_OK);
    EXPECT_FALSE(shell().reconfigure_needed);
    EXPECT_EQ(shell().settings.default_n_classes, expected);
  }
}

TEST_F(ConfigurationTest, HugeInvalidCodeIsClampedNotUndefined) {
  make_editor();
  // -1e300 is a valid real number but far outside int, where a plain conversion would be undefined
  // in C++; the whole-number form takes the lowest int instead.
  ASSERT_EQ(read("LANGUAGE ENGLISH\nINVALID_VALUE_CODE -1e300\n"), STATUS_OK);
  EXPECT_EQ(shell().settings.invalid_value_int, std::numeric_limits<int>::min());
}

TEST_F(ConfigurationTest, RewriteIsSevenFixedLinesThatReadBackTheSame) {
  Settings& s = shell().settings;
  s.language = LANGUAGE_ITALIAN;
  s.help_kind = HELP_HTMLHELP;
  s.missing_text = "-99.5";
  // Only the whole-number form of the invalid code is set, and the file shows -12, so the writer
  // takes it from there. The missing code is written from its text, which keeps "-99.5" exact.
  s.invalid_value_int = -12;
  s.default_n_classes = 8;
  s.default_threshold_type = THRESHOLD_EQUAL_FREQUENCY;
  s.test_table = true;
  ASSERT_TRUE(write_configuration(program.file("KOLMEN.INI")));
  EXPECT_EQ(program.read("KOLMEN.INI"),
            "LANGUAGE               ITALIANO\n"
            "HELPTYPE               HTMLHELP\n"
            "MISSING_VALUE_CODE     -99.5\n"
            "INVALID_VALUE_CODE     -12\n"
            "DEFAULT_N_CLASSES      8\n"
            "DEFAULT_THRESHOLD_TYPE EQUAL_FREQUENCY\n"
            "TEST_TABLE             YES\n");

  // s refers to the live settings, which the reset and the reading change, so a copy is needed to
  // compare against afterwards.
  const Settings written = s;
  reset_shell();
  shell().program_dir = program.dir();
  shell().scratch_dir = scratch.dir();
  shell().user_dir = scratch.dir();
  make_editor();
  ASSERT_EQ(read_configuration(), STATUS_OK);
  // Compares the whole file with the text generated from the settings just read, so a setting lost
  // on the way in would show.
  EXPECT_EQ(configuration_text(), program.read("KOLMEN.INI"));
  EXPECT_EQ(shell().settings.missing_value_code, -99.5);
  EXPECT_EQ(shell().settings.language, written.language);
}

TEST_F(ConfigurationTest, UnwritableSettingsFileIsReported) {
  // The folder does not exist, so the file cannot be created in it.
  shell().program_dir = program.dir() + "no-such-folder/";
  EXPECT_FALSE(save_settings_file());
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_NE(ui->boxes[0].text.find(format_message(message(62), (shell().program_dir + "KOLMEN.INI").c_str())),
            std::string::npos);
  EXPECT_EQ(ui->beeps, 1);
}

struct ChoiceCase {
  const char* missing;
  const char* classes;
  std::string errors;
};

TEST_F(ConfigurationTest, SettingsChoiceIsCheckedBeforeAnythingChanges) {
  // An empty class count has its own message, while one outside the range gets another with the
  // upper limit 100 filled in. Two bad fields give both messages, the missing code's first.
  const ChoiceCase cases[] = {
      {"", "6", message(59)},
      {"   ", "6", message(59)},
      {"abc", "6", message(58)},
      {"-123456789012", "6", message(58)},
      {"-9", "", message(329)},
      {"-9", "1", format_message(message(330), 100)},
      {"x", "101", std::string(message(58)) + format_message(message(330), 100)},
      {"-998", "6", format_message(message(1047), "-998")},      // the invalid code itself
      {"-998.25", "6", format_message(message(1047), "-998.25")},  // the same whole number
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(std::string(c.missing) + " / " + c.classes);
    reset_shell();
    // The language, help type and threshold are valid in every row, so finding English and
    // "-9999." afterwards shows that one bad field refuses the whole choice.
    SettingsChoice choice{LANGUAGE_ITALIAN, HELP_HTMLHELP, c.missing, c.classes, 1};
    EXPECT_FALSE(accept_settings_choice(choice));
    EXPECT_EQ(diagnostics().text(), c.errors);
    EXPECT_EQ(shell().settings.language, LANGUAGE_ENGLISH);
    EXPECT_FALSE(shell().language_changed);
    EXPECT_EQ(shell().settings.missing_text, "-9999.");
  }

  reset_shell();
  // Blanks around typed values are dropped and numbers are cut as in the file: " -5.5 " is stored
  // as "-5.5" with -5 as its whole number, and " 7.9" gives 7. The language differs from the
  // default and raises its flag, while this help type does not.
  SettingsChoice choice{LANGUAGE_ITALIAN, HELP_WINHELP, " -5.5 ", " 7.9", 1};
  ASSERT_TRUE(accept_settings_choice(choice));
  EXPECT_TRUE(shell().language_changed);
  EXPECT_FALSE(shell().help_kind_changed);
  EXPECT_EQ(shell().settings.missing_text, "-5.5");
  EXPECT_EQ(shell().settings.missing_value_int, -5);
  EXPECT_EQ(shell().settings.default_n_classes, 7);
  EXPECT_EQ(shell().settings.default_threshold_type, THRESHOLD_EQUAL_FREQUENCY);
}

TEST_F(ConfigurationTest, WorkingFolderIsRememberedAcrossRuns) {
  // The current folder belongs to the whole process, so it is saved here and put back at the end.
  const std::string before = current_dir();
  TempDir work;
  ASSERT_TRUE(set_working_dir(work.dir()));
  EXPECT_EQ(shell().working_dir, work.dir());
  EXPECT_EQ(scratch.read("kostore.ini"), work.dir() + "\n");

  make_current_folder(before);
  // With the current folder put back and the remembered one cleared, restore_working_dir can learn
  // the folder only from kostore.ini.
  shell().working_dir.clear();
  restore_working_dir();
  EXPECT_EQ(shell().working_dir, work.dir());
  EXPECT_EQ(current_dir(), work.dir());

  scratch.write("kostore.ini", program.dir() + "gone\n");
  restore_working_dir();
  EXPECT_EQ(shell().working_dir, work.dir()) << "a folder that is gone leaves the current one";
  // Leaves the temporary folder before its object is destroyed at the end of the test.
  make_current_folder(before);
}

TEST_F(ConfigurationTest, WorkingFolderThatCannotBeEnteredIsRefused) {
  // A marker value that must survive the refused change.
  shell().working_dir = "/kept/";
  EXPECT_FALSE(set_working_dir(program.dir() + "missing"));
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].text, "Could not change folder to <" + program.dir() + "missing>!");
  EXPECT_EQ(ui->boxes[0].caption, "KOLMEN error!");
  EXPECT_EQ(shell().working_dir, "/kept/");
}

}  // namespace
}  // namespace kolm::test
