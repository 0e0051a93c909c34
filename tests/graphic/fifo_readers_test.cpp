// The readers of the tree display and the viewer refuse what is not a regular file at once: a
// FIFO would hold the program before its window, a device never ends, a folder has no bytes.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "formats/cluster_levels_reader.h"
#include "formats/cluster_tree_reader.h"
#include "formats/plane_file.h"
#include "platform/input_file.h"
#include "support/temp_dir.h"

namespace kolm {
namespace {

TEST(FifoReaders, EveryReaderRefusesWhatIsNotARegularFile) {
  test::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.file("folder"));
  for (const std::string& path : {dir.file("fifo"), dir.file("folder"), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    InputOpen opened = InputOpen::Opened;
    EXPECT_EQ(open_input_file(path, opened), nullptr);
    EXPECT_EQ(opened, InputOpen::NotRegular);
    ClusterTree tree;
    EXPECT_EQ(read_tree_file(path, tree), TreeReadStatus::CannotOpen);
    LevelsLayout layout;
    EXPECT_EQ(find_levels_layout(path, layout), LevelsReadStatus::CannotOpen);
    ClusterLevelsReader levels;
    EXPECT_EQ(levels.open(path, layout), LevelsReadStatus::CannotOpen);
    PlaneContents plane;
    const PlaneReadResult read = read_plane_file(path, plane, {});
    EXPECT_FALSE(read.ok);
    EXPECT_NE(read.error.find("not a regular file"), std::string::npos) << read.error;
  }
}

}  // namespace
}  // namespace kolm
