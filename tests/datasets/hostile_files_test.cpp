// Files that are not plain data: devices, pipes, folders and lines past the line limit. Each must
// be refused or listed at once with its reason, never wait for ever or exhaust memory.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "data_set_fixture.h"
#include "datasets/content_description.h"
#include "datasets/data_reader.h"
#include "datasets/load_data_set.h"
#include "datasets/param_file.h"
#include "core/diagnostics.h"

namespace kolm {
namespace {

using test::DataSetTest;

// Runs step in a child process: true when it ended normally within the limit. A reader that
// waits on a pipe or reads an endless device is killed instead of hanging the test program.
bool ends_in_time(const std::function<void()>& step) {
  const pid_t child = fork();
  if (child == 0) {
    step();
    _exit(0);
  }
  if (child < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const char* const PARAM = "FIELD_DELIMITER COMMA\nVARIABLE \"a\" COUNT\n";

// A listing line: the message text on a line of its own.
std::string listed(int number, int record) {
  std::string text = format_message(message(number), record, 8191);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text + "\n";
}

class HostileFilesTest : public DataSetTest {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    files.write("param.txt", PARAM);
    files.write("data.csv", "1\n2\n");
    pipe_ = files.file("pipe");
    ASSERT_EQ(mkfifo(pipe_.c_str(), 0600), 0);
  }
  bool last_box_names(const std::string& path) {
    return !ui->boxes.empty() && ui->boxes.back().text.find(format_message(message(858), path.c_str())) != std::string::npos;
  }
  std::string pipe_;
};

TEST_F(HostileFilesTest, LoaderRefusesDevicesPipesAndFoldersAtOnce) {
  const std::string param = files.file("param.txt");
  const std::string data = files.file("data.csv");
  struct Case {
    const char* name;
    std::string data, param, refused;
  };
  const Case cases[] = {
      {"device as data", "/dev/zero", param, "/dev/zero"},
      {"device as description", data, "/dev/zero", "/dev/zero"},
      {"pipe as data", pipe_, param, pipe_},
      {"pipe as description", data, pipe_, pipe_},
      {"folder as data", files.path().string(), param, files.path().string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadRequest request{c.data, c.param, "H"};
    ASSERT_TRUE(ends_in_time([&] {
      DataSet set;
      load_data_set(set, request);
    }));
    DataSet set;
    EXPECT_EQ(load_data_set(set, request).outcome, LoadOutcome::EntriesRefused);
    EXPECT_TRUE(last_box_names(c.refused)) << (ui->boxes.empty() ? "" : ui->boxes.back().text);
  }
}

// The readers check again: a file can be replaced between the loader's check and the reading.
TEST_F(HostileFilesTest, ReadersRefuseDevicesAndPipes) {
  for (const std::string& path : {std::string("/dev/zero"), pipe_}) {
    SCOPED_TRACE(path);
    DataSet& set = new_set("R", PARAM, "1\n");
    ASSERT_EQ(read_parameter_file(set), STATUS_OK);
    set.data_path = path;
    ASSERT_TRUE(ends_in_time([&] { read_data_file(set); }));
    EXPECT_EQ(read_data_file(set), -1);
    EXPECT_TRUE(last_box_names(path));
    set.param_path = path;
    ASSERT_TRUE(ends_in_time([&] { read_parameter_file(set); }));
    EXPECT_EQ(read_parameter_file(set), 0);
    EXPECT_TRUE(last_box_names(path));
    reset_data_sets();
  }
}

struct LineCase {
  size_t length;  // characters before the line end
  const char* line_end;
  bool read;
};

// Lines hold at most 8191 characters before their line end ("\n" or "\r\n"); a longer record is
// listed and left out, the records after it are read.
TEST_F(HostileFilesTest, RecordsPastTheLineLimitAreListedAndLeftOut) {
  const LineCase cases[] = {{8191, "\n", true}, {8191, "\r\n", true}, {8192, "\n", false}, {8192, "\r\n", false},
                            {3u << 20, "\n", false}};
  for (const LineCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + (c.line_end[0] == '\r' ? " CR LF" : " LF"));
    std::string data = "1\n7";
    data.append(c.length - 1, ' ').append(c.line_end).append("3\n");
    DataSet& set = new_set("L", PARAM, data);
    ASSERT_EQ(read_parameter_file(set), STATUS_OK);
    EXPECT_EQ(read_data_file(set), c.read ? 0 : 1);
    EXPECT_EQ(set.n_units, c.read ? 3 : 2);
    EXPECT_EQ(set.vars[0].max, c.read ? 7 : 3);
    EXPECT_EQ(listing(), c.read ? "" : listed(860, 2));
    reset_data_sets();
  }
  // A file of one endless line, read through block by block; in fixed columns alike.
  DataSet& endless = new_set("Z", PARAM, std::string(3u << 20, '0'));
  ASSERT_EQ(read_parameter_file(endless), STATUS_OK);
  EXPECT_EQ(read_data_file(endless), -1);
  EXPECT_EQ(listing(), listed(860, 1));
  // No record was used: the box gives the reason from the listing.
  EXPECT_NE(ui->boxes.back().text.find(listed(860, 1)), std::string::npos) << ui->boxes.back().text;
  EXPECT_NE(ui->boxes.back().text.find("No record of the data file"), std::string::npos) << ui->boxes.back().text;
  DataSet& fixed = new_set("F", "FIELD_DELIMITER NONE\nVARIABLE \"a\" COUNT\nSTARTLEN 1 2\n",
                           "12\n" + std::string(9000, 'x') + "\n34\n");
  ASSERT_EQ(read_parameter_file(fixed), STATUS_OK);
  EXPECT_EQ(read_data_file(fixed), 1);
  EXPECT_EQ(fixed.n_units, 2);
  EXPECT_EQ(listing(), listed(860, 2));
}

TEST_F(HostileFilesTest, DescriptionLinesPastTheLimitAreErrorsOfTheirLine) {
  DataSet& set = new_set("D", "FIELD_DELIMITER COMMA\n#" + std::string(9000, '-') + "\nVARIABLE \"a\" COUNT\n", "");
  EXPECT_EQ(read_parameter_file(set), 2);
  EXPECT_EQ(diagnostics().text(), format_message(message(859), 2, 8191));
  EXPECT_EQ(set.vars.size(), 1u);  // the lines after it are still read
}

}  // namespace
}  // namespace kolm

namespace kolm {
namespace {

// A reading that is asked to stop fails with the stop message and builds no cache.
class StopAtOnce : public Progress {
 public:
  bool advance(const char*, std::int64_t done, std::int64_t) override {
    seen = done;
    return false;
  }
  std::int64_t seen = 0;
};

TEST_F(HostileFilesTest, ReadingStopsWhenAsked) {
  std::string data;
  for (int r = 0; r < 5000; ++r) data.append(std::to_string(r)).append("\n");
  DataSet& set = new_set("S", PARAM, data);
  ASSERT_EQ(read_parameter_file(set), STATUS_OK);
  StopAtOnce stop;
  EXPECT_EQ(read_data_file(set, &stop), -1);
  EXPECT_EQ(stop.seen, PROGRESS_STEP);
  EXPECT_NE(diagnostics().text().find(message(STOPPED_MESSAGE)), std::string::npos) << diagnostics().text();
  EXPECT_TRUE(set.cache_name.empty());
}

// Describing a large headed file is a pass of its own: it reports how far it is and stops too.
TEST_F(HostileFilesTest, DescribingStopsWhenAsked) {
  std::string data = "a,b\n";
  for (int r = 0; r < 5000; ++r) data.append(std::to_string(r)).append(",x\n");
  files.write("headed.csv", data);
  ContentDescription description;
  StopAtOnce stop;
  EXPECT_EQ(describe_data_file(files.file("headed.csv"), description, &stop), STATUS_FAIL);
  EXPECT_EQ(stop.seen, PROGRESS_STEP);
  EXPECT_NE(diagnostics().text().find(message(STOPPED_MESSAGE)), std::string::npos) << diagnostics().text();
}

}  // namespace
}  // namespace kolm
