// The golden suite: every folder under tests/golden/ is one kolmbatch run. Its `command` file holds
// the arguments, one a line ({examples}, {case} and {out} stand for the sample-data folder, the
// case folder and the run's output folder, which is also the working folder); `expected/` holds
// the standard output (`stdout`), the exit status (`status`, 0 when absent) and every file the run
// must leave in the output folder. Reports and plane files must match byte for byte; the binary
// .PCS and matrix files field by field, their doubles within a relative 1e-9; the time a report
// is stamped with is masked.
// KOLM_GOLDEN_UPDATE=1 writes what the runs produce into expected/ instead of comparing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/batch_run.h"
#include "support/result_files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path GOLDEN = fs::path(KOLM_SOURCE_DIR) / "tests" / "golden";
const std::string OUT_TOKEN = "{out}";
// Files that name their inputs (the header of a selected data set) hold the sample-data folder.
const std::string EXAMPLES_DIR = (fs::path(KOLM_SOURCE_DIR) / "examples").string();
constexpr double TOLERANCE = 1e-9;

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(GOLDEN))
    if (entry.is_directory() && fs::exists(entry.path() / "command")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::vector<std::string> read_command(const fs::path& case_dir, const std::string& out_dir) {
  std::ifstream in(case_dir / "command");
  std::vector<std::string> arguments;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    replace_all(line, "{examples}", (fs::path(KOLM_SOURCE_DIR) / "examples").string());
    replace_all(line, "{case}", case_dir.string());
    replace_all(line, OUT_TOKEN, out_dir);
    arguments.push_back(line);
  }
  return arguments;
}

// Reports open with the time of the run ("Wed Dec 16 12:22:13 2026"); the expected files hold
// {time} in its place.
std::string without_times(const std::string& text) {
  static const std::regex stamp("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}");
  return std::regex_replace(text, stamp, "{time}");
}

bool is_binary(const fs::path& name) {
  const std::string ext = name.extension().string();
  return ext == ".PCS" || ext == ".tmp";
}

void write_file(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// The .PCS file with the output folder in its two paths replaced by the token, as stored in expected/.
std::string pcs_with_token(const std::string& pcs, const std::string& out_dir) {
  std::string rest = pcs, head;
  for (int p = 0; p < 2; ++p) {
    const int n = static_cast<unsigned char>(rest[0]) | (static_cast<unsigned char>(rest[1]) << 8);
    std::string path(rest.c_str() + 2);
    replace_all(path, out_dir, OUT_TOKEN);
    const size_t stored = path.size() + 1;
    head += static_cast<char>(stored & 0xff);
    head += static_cast<char>(stored >> 8);
    head += path;
    head += '\0';
    rest.erase(0, 2 + static_cast<size_t>(n));
  }
  return head + rest;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, ReplaysItsCommand) {
  const fs::path case_dir = GOLDEN / GetParam();
  const fs::path expected = case_dir / "expected";
  kolm::test::TempDir temp;
  const fs::path out = temp.path() / "out";
  const fs::path tmp = temp.path() / "tmp";
  fs::create_directories(out);
  fs::create_directories(tmp);
  const std::string out_dir = out.string();
  const kolm::test::BatchRun run = kolm::test::run_kolmbatch(read_command(case_dir, out_dir), out_dir, tmp.string());
  std::string stdout_text = run.out;
  replace_all(stdout_text, out_dir, OUT_TOKEN);

  if (std::getenv("KOLM_GOLDEN_UPDATE") != nullptr) {
    fs::remove_all(expected);
    fs::create_directories(expected);
    write_file(expected / "stdout", stdout_text);
    if (run.status != 0) write_file(expected / "status", std::to_string(run.status) + "\n");
    for (const auto& entry : fs::directory_iterator(out)) {
      std::string content = kolm::test::slurp(entry.path().string());
      if (entry.path().extension() == ".PCS")
        content = pcs_with_token(content, out_dir);
      else if (!is_binary(entry.path().filename())) {
        replace_all(content = without_times(content), out_dir, OUT_TOKEN);
        replace_all(content, EXAMPLES_DIR, "{examples}");
      }
      write_file(expected / entry.path().filename(), content);
    }
    GTEST_SKIP() << "expected files of " << GetParam() << " rewritten";
  }

  const std::string status_text = kolm::test::slurp((expected / "status").string());
  EXPECT_EQ(run.status, status_text.empty() ? 0 : std::atoi(status_text.c_str())) << run.err;
  EXPECT_EQ(stdout_text, kolm::test::slurp((expected / "stdout").string()));

  std::set<std::string> wanted;
  for (const auto& entry : fs::directory_iterator(expected)) {
    const std::string name = entry.path().filename().string();
    if (name == "stdout" || name == "status") continue;
    wanted.insert(name);
    const fs::path produced = out / name;
    ASSERT_TRUE(fs::exists(produced)) << name << " was not written";
    if (entry.path().extension() == ".PCS") {
      const auto d = kolm::test::compare_pcs_files(entry.path().string(), produced.string(), out_dir, OUT_TOKEN, TOLERANCE);
      EXPECT_TRUE(d.same) << name << ": " << d.where;
    } else if (entry.path().extension() == ".tmp") {
      const fs::path pcs = fs::path(produced).replace_extension(".PCS");
      const auto d = kolm::test::compare_matrix_files(entry.path().string(), produced.string(), pcs.string(), TOLERANCE);
      EXPECT_TRUE(d.same) << name << ": " << d.where;
    } else {
      std::string content = without_times(kolm::test::slurp(produced.string()));
      replace_all(content, out_dir, OUT_TOKEN);
      replace_all(content, EXAMPLES_DIR, "{examples}");
      EXPECT_EQ(content, kolm::test::slurp(entry.path().string())) << name << " differs";
    }
  }
  for (const auto& entry : fs::directory_iterator(out))
    EXPECT_TRUE(wanted.count(entry.path().filename().string())) << "unexpected file " << entry.path().filename();
}

// The binary comparison must see a changed count or a real change of a double, and let pass a
// change in the last bits of a double.
TEST(GoldenBinary, TellsRealChangesFromRounding) {
  const fs::path expected = GOLDEN / "ca_shops" / "expected";
  const std::string pcs = kolm::test::slurp((expected / "shops.PCS").string());
  const std::string matrix = kolm::test::slurp((expected / "shops.tmp").string());
  kolm::test::TempDir temp;
  // The matrix file's total weight is the double at offset 4.
  const auto with_total = [&](double factor) {
    std::string m = matrix;
    double total = 0;
    std::memcpy(&total, m.data() + 4, 8);
    total *= factor;
    std::memcpy(m.data() + 4, &total, 8);
    write_file(temp.path() / "shops.tmp", m);
    write_file(temp.path() / "shops.PCS", pcs);
    return kolm::test::compare_matrix_files((expected / "shops.tmp").string(), temp.file("shops.tmp"),
                                            temp.file("shops.PCS"), TOLERANCE);
  };
  EXPECT_TRUE(with_total(1.0 + 1e-14).same);
  const auto changed = with_total(1.0 + 1e-6);
  EXPECT_FALSE(changed.same);
  EXPECT_NE(changed.where.find("total weight"), std::string::npos) << changed.where;

  std::string m = matrix;
  m[2] = static_cast<char>(m[2] + 1);  // the record length
  write_file(temp.path() / "shops.tmp", m);
  EXPECT_FALSE(kolm::test::compare_matrix_files((expected / "shops.tmp").string(), temp.file("shops.tmp"),
                                                temp.file("shops.PCS"), TOLERANCE).same);
  // A .PCS file whose paths name another folder differs; the same paths under {out} do not.
  EXPECT_TRUE(kolm::test::compare_pcs_files((expected / "shops.PCS").string(), (expected / "shops.PCS").string(),
                                            "/elsewhere", OUT_TOKEN, TOLERANCE).same);
  write_file(temp.path() / "shops.PCS", pcs_with_token(pcs, OUT_TOKEN));
  const std::string moved = kolm::test::slurp(temp.file("shops.PCS"));
  std::string other = moved;
  const size_t at = other.find("{out}");
  ASSERT_NE(at, std::string::npos);
  other[at + 1] = 'x';
  write_file(temp.path() / "other.PCS", other);
  EXPECT_FALSE(kolm::test::compare_pcs_files((expected / "shops.PCS").string(), temp.file("other.PCS"), "/elsewhere",
                                             OUT_TOKEN, TOLERANCE).same);
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
