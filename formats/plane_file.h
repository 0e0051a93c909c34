#pragma once
// The plane file: the text file that carries a factorial analysis (or a clustering) to the viewer.
// Header "n A B C D 0", n factor percentages, then one line per element in four groups: active
// objects, supplementary objects, active columns, supplementary columns. Each element line holds
// name, class, n coordinates, n relative and n absolute contributions, all in thousandths.
// Qt-free: the main program writes plane files with it and the viewer reads them.

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kolm {

constexpr int PLANE_MAX_FACTORS = 6;
constexpr size_t PLANE_NAME_MAX = 40;    // a reader keeps at most this many characters of a name
constexpr size_t PLANE_LINE_LIMIT = 599; // longest line, its line break included
// Longest name a writer puts on an element line, in bytes: the rest of the longest line must still
// fit in PLANE_LINE_LIMIT, also in the clustering's copy, which writes a 16-bit class and the 18
// numbers of six factors each followed by a blank: " -32768 " + 18 x "-32768 " + line break.
constexpr size_t PLANE_NAME_WRITE_MAX = PLANE_LINE_LIMIT - (8 + 18 * 7 + 1);

enum ElementGroup : int {
  ACTIVE_OBJECTS = 0,
  SUPPLEMENTARY_OBJECTS = 1,
  ACTIVE_VARIABLES = 2,
  SUPPLEMENTARY_VARIABLES = 3,
};
constexpr int GROUP_COUNT = 4;

// One element line as the viewer holds it; entries past factor_count stay 0.
struct PlaneElement {
  std::string name;
  int16_t class_no = 0;
  std::array<int32_t, PLANE_MAX_FACTORS> coord{};
  std::array<int32_t, PLANE_MAX_FACTORS> rel_contrib{};
  std::array<int32_t, PLANE_MAX_FACTORS> abs_contrib{};
};

struct PlaneContents {
  int factor_count = 0;
  std::array<float, PLANE_MAX_FACTORS> inertia_pct{};
  std::array<int64_t, GROUP_COUNT> announced{};  // group sizes the header announces
  std::array<std::vector<PlaneElement>, GROUP_COUNT> groups;
};

// Reading. A file shorter than its header announces keeps the elements it holds (the groups after
// the shortfall stay empty); a header with a factor count outside 1..6 or a negative group size is
// refused. Progress is told after each element line (group, lines read, lines announced).
struct PlaneReadResult {
  bool ok = false;
  std::string error;  // English text of the refusal, with the path
};
using PlaneProgress = std::function<void(int group, int64_t done, int64_t announced)>;

PlaneReadResult read_plane_file(const std::string& path, PlaneContents& out,
                                const PlaneProgress& progress = {});
// Same rules over a buffered stream that is already open (the fuzz target and tests use memory files).
PlaneReadResult read_plane_stream(std::FILE* file, const std::string& path, PlaneContents& out,
                                  const PlaneProgress& progress = {});

// Splits one element line (its last character, taken to be the line break, is dropped first).
void split_element_line(const char* line, size_t length, int factor_count, PlaneElement& out);

// Writing. Values are the analysis' own reals; the writer turns them into thousandths.
struct PlaneElementValues {
  std::string name;  // blanks become "_"
  int class_no = 0;
  std::vector<double> coord;        // coordinate on factors 1..n
  std::vector<double> rel_contrib;  // squared cosines
  std::vector<double> abs_contrib;  // shares of each factor's inertia (0 for supplementary elements)
};

struct PlaneFileData {
  std::vector<double> inertia_pct;  // one per factor, 1 to 6 factors
  std::array<std::vector<PlaneElementValues>, GROUP_COUNT> groups;
};

// Writes the name field of an element line: blanks become "_", an empty name is written "_" (else
// the class would be read as the name), and a name longer than PLANE_NAME_WRITE_MAX bytes is cut
// there, keeping a multi-byte character whole or dropping it. No allocation: it runs per object.
void write_plane_name(std::FILE* file, std::string_view name);

// Rounds value x 1000 half away from zero by 0.4999999 and truncates; values beyond the 16-bit
// range are clamped to it (the file holds 16-bit numbers) and clamped is set when given.
int16_t plane_thousandths(double value, bool* clamped = nullptr);

struct PlaneWriteResult {
  bool ok = false;
  std::string error;
  int clamped_values = 0;  // numbers that did not fit 16 bits and were clamped
};
PlaneWriteResult write_plane_file(const std::string& path, const PlaneFileData& data);

}  // namespace kolm
