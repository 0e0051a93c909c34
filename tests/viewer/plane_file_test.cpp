// The plane file: what the writer puts on each line and what the reader makes of good and bad files.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "formats/plane_file.h"
#include "support/temp_dir.h"

namespace kolm {
namespace {

using test::TempDir;

TEST(PlaneFileWriter, WritesHeaderFactorsAndElementLinesInTheirFormats) {
  TempDir dir;
  PlaneFileData data;
  data.inertia_pct = {41.26, 22.5};
  data.groups[ACTIVE_OBJECTS] = {{"New York", 0, {-0.0004, 0.0016}, {0.5, 0.25}, {0.1, 0.002}}};
  data.groups[SUPPLEMENTARY_OBJECTS] = {{"Rome", 0, {-1.2346, 0.0025}, {0.9, 0.0}, {}}};
  data.groups[ACTIVE_VARIABLES] = {{"AGE", 0, {0.7, -0.3}, {0.49, 0.09}, {0.2, 0.1}}};
  const PlaneWriteResult result = write_plane_file(dir.file("p.vnt"), data);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.clamped_values, 0);
  EXPECT_EQ(dir.read("p.vnt"),
            "2 1 1 1 0 0\n"
            "41.3\n"
            "22.5\n"
            "New_York 0      0      2  500  250  100    2\n"
            "Rome 0  -1235      2  900    0    0    0\n"
            "AGE 0 700 -300  490   90  200  100\n");
}

TEST(PlaneFileWriter, ClampsValuesBeyondSixteenBitsAndRefusesBadFactorCounts) {
  bool clamped = false;
  EXPECT_EQ(plane_thousandths(40.0, &clamped), 32767);
  EXPECT_TRUE(clamped);
  EXPECT_EQ(plane_thousandths(-40.0, &clamped), -32768);
  EXPECT_TRUE(clamped);
  EXPECT_EQ(plane_thousandths(32.767, &clamped), 32767);
  EXPECT_FALSE(clamped);

  TempDir dir;
  PlaneFileData data;
  data.inertia_pct = {50.0};
  data.groups[ACTIVE_OBJECTS] = {{"far", 0, {100.0}, {1.0}, {1.0}}};
  PlaneWriteResult result = write_plane_file(dir.file("far.vnt"), data);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.clamped_values, 1);
  EXPECT_EQ(dir.read("far.vnt"), "1 1 0 0 0 0\n50.0\nfar 0  32767 1000 1000\n");

  data.inertia_pct.assign(7, 1.0);
  EXPECT_FALSE(write_plane_file(dir.file("seven.vnt"), data).ok);
  data.inertia_pct = {1.0};
  EXPECT_FALSE(write_plane_file(dir.file("no/such/folder/x.vnt"), data).ok);
}

// Names are written whole; only a name that would push a line past the format's 599 characters is
// cut, at a character boundary, so that every line still fits, the clustering's copy included.
TEST(PlaneFileWriter, WritesWholeNamesWithinTheLineLimit) {
  // The clustering copies a line as name, " -32768 " and 18 numbers "-32768 ", then the line break.
  ASSERT_EQ(PLANE_NAME_WRITE_MAX, 599u - (8u + 18u * 7u + 1u));
  const std::string sixty = "Comune di San Giovanni in Persiceto, provincia di Bologna";
  // "à" is two bytes; after the 4-byte lead the 464th byte cut would split one.
  std::string long_name = "abcd";
  while (long_name.size() < 1000) long_name += "Città ";
  ASSERT_EQ(static_cast<unsigned char>(long_name[464]) & 0xC0, 0x80);
  TempDir dir;
  PlaneFileData data;
  data.inertia_pct.assign(6, 10.0);
  const std::vector<double> extreme(6, -40.0);
  data.groups[ACTIVE_OBJECTS] = {{sixty, 0, {1, 2, 3, 4, 5, 6}, {}, {}},
                                 {long_name, 0, extreme, extreme, extreme}};
  data.groups[SUPPLEMENTARY_VARIABLES] = {{long_name, -32768, extreme, extreme, extreme}};
  ASSERT_TRUE(write_plane_file(dir.file("n.vnt"), data).ok);
  std::stringstream file(dir.read("n.vnt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u + 6u + 3u);
  EXPECT_EQ(lines[7].substr(0, sixty.size() + 3), "Comune_di_San_Giovanni_in_Persiceto,_provincia_di_Bologna 0 ");
  std::string cut = long_name.substr(0, 463);
  std::replace(cut.begin(), cut.end(), ' ', '_');
  for (size_t i : {8u, 9u}) {
    EXPECT_EQ(lines[i].substr(0, lines[i].find(' ')), cut);
    EXPECT_LE(lines[i].size() + 1, PLANE_LINE_LIMIT);
  }
  // The viewer keeps its 40 characters.
  PlaneContents in;
  ASSERT_TRUE(read_plane_file(dir.file("n.vnt"), in).ok);
  EXPECT_EQ(in.groups[ACTIVE_OBJECTS][0].name, "Comune_di_San_Giovanni_in_Persiceto,_pro");
  EXPECT_EQ(in.groups[ACTIVE_OBJECTS][1].coord[5], -32768);
}

TEST(PlaneFileReader, ReadsWhatTheWriterWrote) {
  TempDir dir;
  PlaneFileData data;
  data.inertia_pct = {60.0, 30.0, 10.0};
  data.groups[ACTIVE_OBJECTS] = {{"a", 0, {1, 2, 3}, {0.1, 0.2, 0.3}, {0.01, 0.02, 0.03}}};
  data.groups[SUPPLEMENTARY_VARIABLES] = {{"clas01", 1, {-1, -2, -3}, {0.01, 0.01, 0.01}, {0.01, 0.01, 0.01}}};
  ASSERT_TRUE(write_plane_file(dir.file("r.vnt"), data).ok);
  PlaneContents in;
  ASSERT_TRUE(read_plane_file(dir.file("r.vnt"), in).ok);
  EXPECT_EQ(in.factor_count, 3);
  EXPECT_FLOAT_EQ(in.inertia_pct[1], 30.0f);
  ASSERT_EQ(in.groups[ACTIVE_OBJECTS].size(), 1u);
  const PlaneElement& a = in.groups[ACTIVE_OBJECTS][0];
  EXPECT_EQ(a.name, "a");
  EXPECT_EQ(a.coord[2], 3000);
  EXPECT_EQ(a.rel_contrib[1], 200);
  EXPECT_EQ(a.abs_contrib[2], 30);
  EXPECT_EQ(a.coord[3], 0);  // beyond factor_count
  ASSERT_EQ(in.groups[SUPPLEMENTARY_VARIABLES].size(), 1u);
  EXPECT_EQ(in.groups[SUPPLEMENTARY_VARIABLES][0].class_no, 1);
  EXPECT_EQ(in.groups[SUPPLEMENTARY_VARIABLES][0].coord[0], -1000);
}

TEST(PlaneFileReader, SplitsElementLinesByTheTokenRules) {
  struct Case {
    std::string line;
    std::string name;
    int class_no;
    int coord0, coord1, rel1, abs1;
  };
  const Case cases[] = {
      {"abc 2 10 -20 30 40 50 60\n", "abc", 2, 10, -20, 40, 60},
      {"  lead   0 1   2 3 4 5 6\n", "lead", 0, 1, 2, 4, 6},
      {std::string(45, 'n') + " 0 1 2 3 4 5 6\n", std::string(40, 'n'), 0, 1, 2, 4, 6},
      {"tab 0 7\t8 9 1 2 3 4\n", "tab", 0, 7, 9, 2, 4},       // a tab keeps two numbers in one token
      {"x 0 1 2 3 4 5 6", "x", 0, 1, 2, 4, 0},                 // no line break: the last digit is lost
      {"short 3 5\n", "short", 3, 5, 0, 0, 0},                 // missing numbers read as 0
      {"bad zz 1x -y 4 5 6 7\n", "bad", 0, 1, 0, 5, 7},        // leading-integer conversion
      {"big 99999 99999999999 1 1 1 1 1 extra 9\n", "big", 32767, 2147483647, 1, 1, 1},
      {"\n", "", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    PlaneElement e;
    split_element_line(c.line.data(), c.line.size(), 2, e);
    EXPECT_EQ(e.name, c.name) << c.line;
    EXPECT_EQ(e.class_no, c.class_no) << c.line;
    EXPECT_EQ(e.coord[0], c.coord0) << c.line;
    EXPECT_EQ(e.coord[1], c.coord1) << c.line;
    EXPECT_EQ(e.rel_contrib[1], c.rel1) << c.line;
    EXPECT_EQ(e.abs_contrib[1], c.abs1) << c.line;
  }
}

TEST(PlaneFileReader, RefusesImpossibleHeadersWithAClearMessage) {
  TempDir dir;
  const std::pair<const char*, const char*> cases[] = {
      {"", "is empty"},
      {"0 1 0 0 0 0\n", "0 factors"},
      {"9 1 0 0 0 0\n", "9 factors"},
      {"x y\n", "0 factors"},
      {"2 -1 0 0 0 0\n", "negative"},
      {"2 0 0 0 -5 0\n", "negative"},
  };
  for (const auto& [content, why] : cases) {
    dir.write("bad.vnt", content);
    PlaneContents in;
    const PlaneReadResult result = read_plane_file(dir.file("bad.vnt"), in);
    EXPECT_FALSE(result.ok) << content;
    EXPECT_NE(result.error.find(why), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(dir.file("bad.vnt")), std::string::npos) << result.error;
  }
  PlaneContents in;
  EXPECT_FALSE(read_plane_file(dir.file("missing.vnt"), in).ok);
}

TEST(PlaneFileReader, KeepsWhatATruncatedOrOverlongFileHolds) {
  TempDir dir;
  // The header announces a billion objects; the file holds two, then nothing.
  dir.write("short.vnt", "2 1000000000 5 3 0 0\n50.0\n30.0\na 0 1 2 3 4 5 6\nb 0 1 2 3 4 5 6\n");
  PlaneContents in;
  ASSERT_TRUE(read_plane_file(dir.file("short.vnt"), in).ok);
  EXPECT_EQ(in.announced[ACTIVE_OBJECTS], 1000000000);
  EXPECT_EQ(in.groups[ACTIVE_OBJECTS].size(), 2u);
  EXPECT_TRUE(in.groups[SUPPLEMENTARY_OBJECTS].empty());
  EXPECT_TRUE(in.groups[ACTIVE_VARIABLES].empty());

  // A line of 10,000 characters is read in pieces of 599: it takes the place of several elements.
  dir.write("long.vnt", "1 20 0 0 0 0\n10.0\n" + std::string(10000, 'q') + "\nz 0 5 6 7\n");
  ASSERT_TRUE(read_plane_file(dir.file("long.vnt"), in).ok);
  ASSERT_EQ(in.groups[ACTIVE_OBJECTS].size(), 18u);  // 17 pieces of the long line, then z
  EXPECT_EQ(in.groups[ACTIVE_OBJECTS][0].name, std::string(40, 'q'));
  EXPECT_EQ(in.groups[ACTIVE_OBJECTS][17].name, "z");
  EXPECT_EQ(in.groups[ACTIVE_OBJECTS][17].abs_contrib[0], 7);

  // Factor lines missing: percentages 0, no element.
  dir.write("header.vnt", "3 1 0 0 0 0\n");
  ASSERT_TRUE(read_plane_file(dir.file("header.vnt"), in).ok);
  EXPECT_EQ(in.inertia_pct[0], 0.0f);
  EXPECT_TRUE(in.groups[ACTIVE_OBJECTS].empty());
}

}  // namespace
}  // namespace kolm
