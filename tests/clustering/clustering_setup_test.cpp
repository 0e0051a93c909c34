// The set-up checks, the information box about a .PCS file, and .PCS files that are damaged,
// foreign or out of date: each gets its message, none a crash.

#include <gtest/gtest.h>

#include <filesystem>

#include "cluster_fixture.h"
#include "support/batch_run.h"

namespace kolm {
namespace {

using test::RecordingPort;

// Adds one helper to the shared clustering fixture. The set-up tests go through it for refused
// input and call build_clustering_request directly when they need the filled request.
class ClusteringSetupTest : public test::ClusteringTest {
 protected:
  // Builds a request that is then dropped and hands back the diagnostics text. Callers compare
  // that text as a whole, so a message left over from an earlier call would make the next case
  // fail.
  std::string checked(const ClusteringSetup& setup, Status expected) {
    ClusteringRequest r;
    EXPECT_EQ(build_clustering_request(setup, scratch.dir(), r), expected);
    return diagnostics().text();
  }
};

TEST_F(ClusteringSetupTest, EveryCheckRunsAndCollectsItsMessage) {
  const std::string pcs = test::write_pcs_fixture(out.dir(), "objs", test::three_groups(2));
  const std::string classes_range = format_message(message(754), 100);
  struct Case {
    ClusteringSetup setup;
    std::string faults;
  };
  // The messages are joined in the order of the checks. The rows fix the limits: 0 and 201 runs
  // are refused, 1 and 200 pass; 1 and 101 classes are refused, 2 and 100 pass; 4 kept is refused,
  // 3 passes. Blanks around a number are accepted, a fraction is not.
  const std::vector<Case> cases = {
      {{"", "", "", "", 0}, std::string(message(633)) + message(67) + message(755) + message(757) + message(759)},
      {{out.file("none.PCS"), "5", "2", "4", 0}, format_message(message(61), out.file("none.PCS").c_str())},
      {{pcs, "0", "1", "1", 0}, classes_range + message(756)},
      {{pcs, "201", "4", "101", 0}, classes_range + message(756) + message(758)},
      {{pcs, "x", "1.5", "2", 1}, message(756) + std::string(message(758))},
      {{pcs, "200", "3", "100", 1}, ""},
      {{pcs, " 1 ", "1", "2", 0}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(checked(c.setup, c.faults.empty() ? STATUS_OK : STATUS_FAIL), c.faults) << c.setup.runs << " " << c.setup.kept;

  ClusteringRequest r;
  ASSERT_EQ(build_clustering_request({pcs, "7", "3", "12", 1}, scratch.dir(), r), STATUS_OK);
  EXPECT_EQ(r.runs, 7);
  EXPECT_EQ(r.kept, 3);
  EXPECT_EQ(r.classes, 12);
  EXPECT_EQ(r.random_start, 1);
  // The output folder is the one holding the .PCS file, while the scratch folder is passed on
  // unchanged.
  EXPECT_EQ(r.output_dir, out.dir());
  EXPECT_EQ(r.matrix_path, out.file("objs.tmp"));
  EXPECT_EQ(r.plane_path, out.file("objs.vnt"));
  EXPECT_EQ(r.scratch_dir, scratch.dir());
}

TEST_F(ClusteringSetupTest, FilesNamedAtTheHeadMustStillBeThere) {
  const std::string pcs = test::write_pcs_fixture(out.dir(), "objs", test::three_groups(2));
  std::filesystem::remove(out.file("objs.vnt"));
  EXPECT_EQ(checked({pcs, "5", "2", "4", 0}, STATUS_FAIL), format_message(message(61), out.file("objs.vnt").c_str()));
  // Both files are gone now, yet one message is expected: the matrix file is looked for first and
  // the check stops there.
  std::filesystem::remove(out.file("objs.tmp"));
  EXPECT_EQ(checked({pcs, "5", "2", "4", 0}, STATUS_FAIL), format_message(message(61), out.file("objs.tmp").c_str()));
  // Another program's file, or one cut short in its head.
  for (const std::string& content : {std::string("PK\x03\x04 not ours"), std::string("\x05")}) {
    // Both contents go through the same name in turn. Neither literal holds a zero byte, which
    // would end the std::string early.
    out.write("other.PCS", content);
    EXPECT_EQ(checked({out.file("other.PCS"), "5", "2", "4", 0}, STATUS_FAIL),
              format_message(message(622), out.file("other.PCS").c_str()));
  }
}

TEST_F(ClusteringSetupTest, InformationBoxDescribesTheAnalysis) {
  test::PcsFixture fx = test::three_groups(2);
  // One supplementary object, so that the text must count it apart from the 6 active ones.
  fx.supp = {{"S", 0, {1, 1}, {0, 0}}};
  const std::string pcs = test::write_pcs_fixture(out.dir(), "objs", fx);
  PcsInformation info;
  ASSERT_EQ(read_pcs_information(pcs, info), STATUS_OK);
  EXPECT_EQ(info.caption, format_message(message(791), pcs.c_str()));
  const std::string expected = "File < " + pcs + " >:\n\n" + "ACOMP on 2 variables of kind QUANTITATIVE\n" +
                               "  2 active variables:\n" + "  X1           X2           \n\n\n" +
                               "Active objects: 6\nSupplementary objects: 1\nFactors saved: 2\n\n" +
                               "Matrix file: " + out.file("objs.tmp") + "\n" + "Plane file: " + out.file("objs.vnt") + "\n";
  EXPECT_EQ(info.text, expected);
  EXPECT_EQ(read_pcs_information(out.file("missing.PCS"), info), STATUS_FAIL);
  EXPECT_EQ(diagnostics().text(), format_message(message(61), out.file("missing.PCS").c_str()));
}

TEST_F(ClusteringSetupTest, DamagedCoordinatesEndTheRunWithTheirMessage) {
  const std::string pcs = test::write_pcs_fixture(out.dir(), "objs", test::three_groups(3));
  const std::string whole = out.read("objs.PCS");
  // The offset depends on the two path names, so it has to be computed from the same paths the
  // fixture wrote.
  const long params = pcs_params_offset(out.file("objs.tmp"), out.file("objs.vnt"));
  struct Case {
    const char* what;
    std::string content;
    int message_number;
  };
  std::string no_factors = whole, huge = whole;
  no_factors[static_cast<size_t>(params) + 40] = 0;  // n_factors_saved
  // Byte 35 is the top byte of a little-endian four-byte count starting at 32: 0x10 * 2^24 =
  // 268435456, added to the true count.
  huge[static_cast<size_t>(params) + 35] = 0x10;      // n_active_objects of about 268 million
  const std::vector<Case> cases = {
      {"records cut short", whole.substr(0, whole.size() - 30), 622},
      {"summary cut short", whole.substr(0, static_cast<size_t>(params) + 48 + 26 + 5), 622},
      {"no coordinates kept", no_factors, 868},
      {"more objects than the file holds", huge, 622},
  };
  for (const Case& c : cases) {
    // The request is made while the file is still whole. Damaging it first would let the set-up
    // checks meet the fault instead of run_clustering.
    const ClusteringRequest request = request_for(pcs, 3, 2, 3);
    out.write("objs.PCS", c.content);
    RecordingPort port;
    const ClusteringResult result = run_clustering(request, port);
    EXPECT_NE(result.status, STATUS_OK) << c.what;
    EXPECT_EQ(result.message, format_message(message(c.message_number), pcs.c_str())) << c.what;
    // A failed run puts no question to the user, but still reports its end exactly once.
    EXPECT_TRUE(port.asked.empty()) << c.what;
    EXPECT_EQ(port.finished_calls, 1) << c.what;
    // Restores the file, since the next round builds its request from it.
    out.write("objs.PCS", whole);
  }
}

}  // namespace
}  // namespace kolm
