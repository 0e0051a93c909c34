// Failures say what happened: one row per input that used to give a message beside the point
// (a count of 0 records, an unknown keyword that was a byte-order mark, a range for a kind, a
// file shorter than expected that was no file), each with the words the message must now hold.
// Input quoted in a message reaches the terminal with its control characters escaped.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/batch_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using kolm::test::BatchRun;
using kolm::test::TempDir;

const std::string EXAMPLES = std::string(KOLM_SOURCE_DIR) + "/examples/";

struct MessageCase {
  const char* input;                       // what the row feeds
  std::vector<std::pair<std::string, std::string>> files;  // written in the case's folder first
  std::vector<std::string> arguments;      // {dir} stands for the case's folder
  int status;
  std::vector<std::string> says;           // each must be in standard error
  std::vector<std::string> never;          // none may be
};

std::string filled(std::string text, const std::string& dir) {
  for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir);
  return text;
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

const std::string FIXED_PARAM = "FIELD_DELIMITER NONE\n#\nVARIABLE \"a\" A QUANTITATIVE\nSTARTLEN 1 3\n";
const std::string SHORT_FIXED_PARAM = "FIELD_DELIMITER NONE\n#\nVARIABLE \"a\" A QUANTITATIVE\nSTARTLEN 1 3\n"
                                      "VARIABLE \"b\" B QUANTITATIVE\nSTARTLEN 10 3\n";
const std::string COMMA_PARAM = "FIELD_DELIMITER COMMA\nVARIABLE \"a\" A QUANTITATIVE\n";

TEST(KolmbatchMessages, EachFailureSaysWhatHappened) {
  std::string thresholds;
  for (int i = 1; i <= 101; ++i) {
    thresholds += ' ';
    thresholds += std::to_string(i);
  }
  const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("1\0\n\0" "2\0\n\0", 8);
  const std::vector<MessageCase> cases = {
      {"fixed columns past every line's end",
       {{"p.TXT", SHORT_FIXED_PARAM}, {"d.dat", "123\n456\n"}},
       {"stats", "--param", "{dir}/p.TXT", "--data", "{dir}/d.dat", "--report", "{dir}/r.stat"},
       1,
       {"No record of the data file", "Record 1 is too short", "Record 2 is too short"},
       {"0 records expected"}},
      {"an empty data file",
       {{"p.TXT", FIXED_PARAM}, {"d.dat", ""}},
       {"stats", "--param", "{dir}/p.TXT", "--data", "{dir}/d.dat", "--report", "{dir}/r.stat"},
       1,
       {"is empty: it holds no record"},
       {"0 records expected"}},
      {"UTF-16 data",
       {{"p.TXT", COMMA_PARAM}, {"d.csv", utf16}},
       {"stats", "--param", "{dir}/p.TXT", "--data", "{dir}/d.csv", "--report", "{dir}/r.stat"},
       1,
       {"is UTF-16 text"},
       {"invalid value"}},
      {"a parameter file with a UTF-8 byte-order mark",
       {{"p.TXT", "\xEF\xBB\xBF" + COMMA_PARAM}, {"d.csv", "1\n2\n"}},
       {"stats", "--param", "{dir}/p.TXT", "--data", "{dir}/d.csv", "--report", "{dir}/r.stat"},
       0,
       {},
       {"unknown"}},
      {"an empty parameter file",
       {{"p.TXT", ""}, {"d.csv", "1\n"}},
       {"stats", "--param", "{dir}/p.TXT", "--data", "{dir}/d.csv", "--report", "{dir}/r.stat"},
       1,
       {"Line 1: the parameter file is empty"},
       {"not allowed here"}},
      {"a description without a VARIABLE line",
       {{"p.TXT", "FIELD_DELIMITER COMMA\n"}, {"d.csv", "1\n"}},
       {"stats", "--param", "{dir}/p.TXT", "--data", "{dir}/d.csv", "--report", "{dir}/r.stat"},
       1,
       {"Line 1: the description ends without any VARIABLE line"},
       {"not allowed here"}},
      {"a COUNT variable among the components' active variables",
       {},
       {"pca", "--param", EXAMPLES + "survey.TXT", "--data", EXAMPLES + "survey.csv", "--out", "{dir}", "--active",
        "3,4"},
       1,
       {"Variable Age in years cannot be analysed here", "QUANTITATIVE variables"},
       {"out of range"}},
      {"a CATEGORIAL weight",
       {},
       {"pca", "--param", EXAMPLES + "survey.TXT", "--data", EXAMPLES + "survey.csv", "--out", "{dir}", "--active",
        "4,10", "--weight", "2"},
       1,
       {"cannot be the weight"},
       {"out of range"}},
      {"over 100 recode thresholds",
       {{"m.merge", "DATASET " + EXAMPLES + "survey.TXT " + EXAMPLES + "survey.csv\nNAME t\nRECODE A4 \"Income\" "
                        "THRESHOLDS" + thresholds + "\n"}},
       {"merge", "--script", "{dir}/m.merge"},
       1,
       {"at most 100 thresholds"},
       {"not a valid number"}},
      {"a spreadsheet export whose every cell is empty",
       {{"in.csv", ";;\n;;\n"}},
       {"convert", "--in", "{dir}/in.csv", "--out", "{dir}/out.dat"},
       1,
       {"Every cell of", "no column to write"},
       {}},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.input);
    TempDir temp, dir;
    for (const auto& [name, text] : c.files) dir.write(name, filled(text, dir.path().string()));
    std::vector<std::string> arguments;
    for (const std::string& a : c.arguments) arguments.push_back(filled(a, dir.path().string()));
    const BatchRun run = kolm::test::run_kolmbatch(arguments, "", temp.path().string());
    EXPECT_EQ(run.status, c.status) << run.err;
    for (const std::string& part : c.says) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
    for (const std::string& part : c.never) EXPECT_EQ(run.err.find(part), std::string::npos) << run.err;
    if (std::string(c.input) == "a spreadsheet export whose every cell is empty") {
      EXPECT_FALSE(fs::exists(dir.file("out.dat")));
    }
  }
}

// A clustering input whose .PCS names a device or a folder as its matrix file: the reason is
// that it is no regular file, said before the run, and nothing waits on it.
TEST(KolmbatchMessages, AClusteringInputNamingNoRegularFileSaysSo) {
  TempDir temp, out;
  const BatchRun pca = kolm::test::run_kolmbatch({"pca", "--param", EXAMPLES + "survey.TXT", "--data",
                                                  EXAMPLES + "survey.csv", "--out", out.dir(), "--active", "4,5,10",
                                                  "--factors", "2,2,2,2"},
                                                 "", temp.path().string());
  ASSERT_EQ(pca.status, 0) << pca.err;
  for (const char* target_name : {"/dev/zero", "folder", "fifo"}) {
    const std::string target = target_name;
    SCOPED_TRACE(target);
    // The matrix file named at the head of the .PCS file is replaced by the target.
    const std::string matrix = out.file("survey.tmp");
    fs::remove_all(matrix);
    if (target == "/dev/zero") fs::create_symlink("/dev/zero", matrix);
    if (target == "folder") fs::create_directory(matrix);
    if (target == "fifo") {
      ASSERT_EQ(::mkfifo(matrix.c_str(), 0600), 0);
    }
    const BatchRun run = kolm::test::run_kolmbatch({"cluster", "--pcs", out.file("survey.PCS"), "--runs", "2",
                                                    "--kept", "1", "--classes", "3", "--choose", "2"},
                                                   "", temp.path().string());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("is not a regular file"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("shorter than expected"), std::string::npos) << run.err;
  }
}

// A project whose data set cannot be read tells the reason once.
TEST(KolmbatchMessages, AProjectLoadTellsAFailedReadingOnce) {
  TempDir temp, dir;
  dir.write("d.csv", "");
  std::string line = "\"";
  line += dir.file("d.csv");
  line += "\" \"";
  line += EXAMPLES;
  line += "survey.TXT\" \"S\"\n";
  dir.write("p.APF", line);
  const BatchRun run = kolm::test::run_kolmbatch({"project", "--load", dir.file("p.APF")}, "", temp.path().string());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(occurrences(run.err, "is empty: it holds no record"), 1u) << run.err;
}

// A category value holding escape sequences (a title, a colour) is listed as invalid with its
// control characters shown escaped: nothing of it reaches the terminal raw.
TEST(KolmbatchMessages, InputQuotedInMessagesHasItsControlCharactersEscaped) {
  TempDir temp, dir;
  dir.write("p.TXT", "FIELD_DELIMITER COMMA\nVARIABLE \"Zone\" ZONE CATEGORIAL 1\nVAL n \"North\"\n");
  dir.write("d.csv", "n\n\x1b]0;owned\x07\x1b[31mX\n\xc2\x9b" "2J\n");
  const BatchRun run = kolm::test::run_kolmbatch({"stats", "--param", dir.file("p.TXT"), "--data", dir.file("d.csv"),
                                                  "--report", dir.file("r.stat")},
                                                 "", temp.path().string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("\\x1b]0;owned\\x07\\x1b[31mX"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\\xc2\\x9b2J"), std::string::npos) << run.err;
  for (char c : run.err) EXPECT_TRUE(c == '\n' || c == '\t' || static_cast<unsigned char>(c) >= 0x20) << int(c);
  EXPECT_EQ(run.err.find("\xc2\x9b"), std::string::npos);
}

}  // namespace
