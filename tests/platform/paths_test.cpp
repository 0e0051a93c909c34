/*
 * Checks the path helpers, first as pure string work and then against real files in a fresh
 * temporary folder for each test that needs one. The string cases need nothing on disk, so their
 * paths are made up. The last test changes the current folder, which belongs to the whole process,
 * and so has to put it back.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/temp_dir.h"

namespace kolm {
namespace {

// Known program names match in either case and come out in one fixed spelling, with the folder in
// front kept: NOMINA.DLL gives libNomina.so. Names that are not known, or where the ending is not
// last (.exe.bak, a closing slash), come back unchanged.
TEST(Paths, ProgramFileNames) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"ventrik.exe", "ventrik"},
      {"DIDOVIDA.EXE", "didovida"},
      {"graphic.exe", "graphic"},
      {"NOMINA.DLL", "libNomina.so"},
      {"/opt/kolmen/ventrik.exe", "/opt/kolmen/ventrik"},
      {"/opt/kolmen/Nomina.dll", "/opt/kolmen/libNomina.so"},
      {"other.exe", "other.exe"},
      {"ventrik.exe.bak", "ventrik.exe.bak"},
      {"/x/ventrik.exe/", "/x/ventrik.exe/"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(program_file_name(c.in), c.out) << c.in;
}

TEST(Paths, JoiningAndSeparators) {
  EXPECT_EQ(join_path("/a/b", "c.txt"), "/a/b/c.txt");
  EXPECT_EQ(join_path("/a/b/", "c.txt"), "/a/b/c.txt");
  // No separator is added after an empty folder; "/c.txt" would point into the root folder.
  EXPECT_EQ(join_path("", "c.txt"), "c.txt");
  EXPECT_EQ(with_trailing_separator("/tmp"), "/tmp/");
  EXPECT_EQ(with_trailing_separator("/tmp/"), "/tmp/");
  EXPECT_EQ(with_trailing_separator(""), "");
  // The separator stays with the folder, so folder and name put together give the path again.
  EXPECT_EQ(folder_of("/a/b/c.txt"), "/a/b/");
  EXPECT_EQ(file_name_of("/a/b/c.txt"), "c.txt");
  EXPECT_EQ(folder_of("c.txt"), "");
  EXPECT_EQ(resolve_in_folder("/w/", "survey.csv"), "/w/survey.csv");
  EXPECT_EQ(resolve_in_folder("/w", "data/survey.csv"), "/w/data/survey.csv");
  // An absolute name ignores the folder, and an empty name stays empty instead of turning into the
  // folder itself.
  EXPECT_EQ(resolve_in_folder("/w/", "/x/survey.csv"), "/x/survey.csv");
  EXPECT_EQ(resolve_in_folder("/w/", ""), "");
}

TEST(Paths, ShortPathNeedsAnExistingFile) {
  test::TempDir dir;
  dir.write("plane one.vnt", "x");
  std::string result = "stale";
  EXPECT_TRUE(short_path(dir.file("plane one.vnt"), result));
  EXPECT_EQ(result, dir.file("plane one.vnt"));
  // The failed call has to clear the path that the successful one left in result.
  EXPECT_FALSE(short_path(dir.file("missing.vnt"), result));
  EXPECT_EQ(result, "");
}

TEST(Paths, WildcardListingIgnoresCaseAndFolders) {
  test::TempDir dir;
  for (const char* name : {"NG01.VNT", "ng02.vnt", "ng03.txt", "a.vnt", ".hidden.vnt"}) dir.write(name, "");
  ASSERT_TRUE(create_folder(dir.file("sub.vnt")));
  EXPECT_EQ(list_files(dir.dir(), "NG*.vnt"), (std::vector<std::string>{"NG01.VNT", "ng02.vnt"}));
  // The order is by byte value, capitals first: N, then a, then n. The hidden file and the folder
  // sub.vnt fit the pattern's ending but are left out.
  EXPECT_EQ(list_files(dir.dir(), "*.VNT"), (std::vector<std::string>{"NG01.VNT", "a.vnt", "ng02.vnt"}));
  EXPECT_EQ(list_files(dir.dir(), "ng0?.txt"), (std::vector<std::string>{"ng03.txt"}));
  EXPECT_TRUE(list_files(dir.file("nowhere"), "*").empty());
}

TEST(Paths, FoldersAttributesAndDeletion) {
  test::TempDir dir;
  const std::string nested = dir.file("x/y/z");
  EXPECT_TRUE(create_folder(nested));
  EXPECT_TRUE(create_folder(nested));  // existing is fine
  EXPECT_TRUE(is_directory(nested));

  dir.write("ro.ini", "a");
  ASSERT_EQ(::chmod(dir.file("ro.ini").c_str(), 0444), 0);
  FileAttributes a;
  ASSERT_TRUE(file_attributes(dir.file("ro.ini"), a));
  EXPECT_TRUE(a.read_only);
  EXPECT_FALSE(a.directory);
  dir.write("rw.ini", "a");
  EXPECT_FALSE(is_read_only(dir.file("rw.ini")));
  EXPECT_FALSE(file_attributes(dir.file("none.ini"), a));

  EXPECT_TRUE(delete_file(dir.file("rw.ini")));
  EXPECT_FALSE(file_exists(dir.file("rw.ini")));
  EXPECT_FALSE(delete_file(dir.file("rw.ini")));
}

TEST(Paths, ProgramAndTemporaryFolders) {
  std::string exe = executable_dir();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe.back(), PATH_SEPARATOR);
  EXPECT_TRUE(is_directory(exe));
  std::string tmp;
  ASSERT_TRUE(temporary_dir(tmp));
  EXPECT_EQ(tmp.back(), PATH_SEPARATOR);

  test::TempDir dir;
  // Kept so that later tests do not run inside a folder that is deleted with dir.
  const std::string before = current_dir();
  ASSERT_TRUE(make_current_folder(dir.dir()));
  EXPECT_TRUE(file_exists(current_dir()));
  EXPECT_FALSE(make_current_folder(dir.file("missing")));
  ASSERT_TRUE(make_current_folder(before));
}

}  // namespace
}  // namespace kolm
