/*
 * Converts between a factorial analysis in memory and its plane text file. Reading goes from
 * read_plane_file, which opens the file, to read_plane_stream, which takes the header, the
 * percentages and the groups in file order and passes each element line to split_element_line.
 * Writing goes from write_plane_file through write_element, which turns reals into thousandths.
 * Fields are found by position alone, so both directions must agree on the order of the numbers,
 * and a name may hold no space.
 */
#include "formats/plane_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/number_text.h"
#include "platform/input_file.h"
#include "platform/output_file.h"

namespace kolm {
namespace {

// Reads one line of at most PLANE_LINE_LIMIT characters, the line break included; the rest of a
// longer line is left for the next call. Returns the length, 0 at the end of the file.
size_t read_limited_line(std::FILE* file, char* buffer) {
  size_t length = 0;
  // The buffer needs PLANE_LINE_LIMIT + 1 bytes, the last for the terminator that leading_real
  // relies on. A line of 700 characters comes back as 599 and then 101, the second part being
  // taken as a line of its own.
  while (length < PLANE_LINE_LIMIT) {
    int c = std::getc(file);
    if (c == EOF) break;
    buffer[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[length] = '\0';
  return length;
}

bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The leading-integer conversion: blanks skipped, optional sign, digits; anything else reads as 0.
// Values beyond 64 bits saturate instead of overflowing.
int64_t leading_integer(const char* p, const char* end) {
  while (p < end && is_c_space(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = (*p++ == '-');
  int64_t value = 0;
  // Below the cap, one more digit cannot overflow. Later digits are passed over without being
  // added: twenty 9s stop after eighteen, a value still far beyond 32 bits, so the callers' clamps
  // bring it to the edge of their range.
  const int64_t cap = INT64_MAX / 10 - 10;
  while (p < end && *p >= '0' && *p <= '9') {
    if (value < cap) value = value * 10 + (*p - '0');
    ++p;
  }
  return negative ? -value : value;
}

int32_t to_int32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Calls visit(index, begin, end) for each token separated by runs of spaces; stops after max_tokens.
template <typename Visit>
void for_each_token(const char* line, size_t length, int max_tokens, Visit visit) {
  const char* p = line;
  const char* end = line + length;
  int index = 0;
  // Only spaces separate tokens; a tab or a line break stays inside its token. Tokens that are
  // absent cause no visit, so the caller's defaults stand for them.
  while (index < max_tokens) {
    while (p < end && *p == ' ') ++p;
    if (p >= end) break;
    const char* start = p;
    while (p < end && *p != ' ') ++p;
    visit(index++, start, p);
  }
}

float leading_real(const char* line) {
  // Leading blanks are skipped; the number stops at the first character that cannot continue it.
  const float value = static_cast<float>(read_real(line));
  // An infinity or a NaN counts as 0, so the percentages handed on are finite.
  return std::isfinite(value) ? value : 0.0f;
}

PlaneReadResult refuse(const std::string& path, const std::string& why) {
  // ok keeps its default of false, which is what marks the refusal.
  PlaneReadResult result;
  result.error = "The plane file <" + path + "> " + why;
  return result;
}

}  // namespace

void split_element_line(const char* line, size_t length, int factor_count, PlaneElement& out) {
  // Clearing first means that a line with too few numbers leaves zeros, not values of an earlier
  // element.
  out = PlaneElement{};
  if (length > 0) --length;  // the line break (or, on a cut line, its last character)
  const int n = std::clamp(factor_count, 0, PLANE_MAX_FACTORS);
  // The tokens are the name, the class and three runs of n numbers. With n = 2, indices 2 and 3
  // are coordinates, 4 and 5 relative contributions, 6 and 7 absolute ones (6 - 2 x 2 - 2 = 0);
  // anything further is ignored.
  for_each_token(line, length, 3 * n + 2, [&](int index, const char* begin, const char* end) {
    if (index == 0) {
      out.name.assign(begin, std::min<size_t>(static_cast<size_t>(end - begin), PLANE_NAME_MAX));
      return;
    }
    const int64_t value = leading_integer(begin, end);
    if (index == 1) {
      out.class_no = static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
    } else if (index < n + 2) {
      out.coord[index - 2] = to_int32(value);
    } else if (index < 2 * n + 2) {
      out.rel_contrib[index - n - 2] = to_int32(value);
    } else {
      out.abs_contrib[index - 2 * n - 2] = to_int32(value);
    }
  });
}

PlaneReadResult read_plane_stream(std::FILE* file, const std::string& path, PlaneContents& out,
                                  const PlaneProgress& progress) {
  out = PlaneContents{};
  char line[PLANE_LINE_LIMIT + 1];
  size_t length = read_limited_line(file, line);
  if (length == 0) return refuse(path, "is empty.");

  std::array<int64_t, 6> header{};
  // The line break may still hang on the last token, where leading_integer stops at it. Numbers
  // the header lacks stay 0, so "2 10" announces ten active objects and nothing else.
  for_each_token(line, length, 6, [&](int index, const char* begin, const char* end) {
    header[index] = leading_integer(begin, end);
  });
  if (header[0] < 1 || header[0] > PLANE_MAX_FACTORS) {
    return refuse(path, "announces " + std::to_string(header[0]) +
                            " factors; a plane file describes 1 to 6 factors.");
  }
  for (int g = 0; g < GROUP_COUNT; ++g) {
    if (header[g + 1] < 0) {
      return refuse(path, "announces a negative number of elements (" + std::to_string(header[g + 1]) +
                              ").");
    }
    out.announced[g] = header[g + 1];
  }
  out.factor_count = static_cast<int>(header[0]);

  for (int k = 0; k < out.factor_count; ++k) {
    length = read_limited_line(file, line);
    // A missing percentage line gives 0 and is no reason for refusal.
    out.inertia_pct[k] = length == 0 ? 0.0f : leading_real(line);
  }

  // Elements: only the lines the file holds are kept, so a lying header costs no memory.
  bool exhausted = false;
  for (int g = 0; g < GROUP_COUNT && !exhausted; ++g) {
    std::vector<PlaneElement>& group = out.groups[g];
    // Reserves 65536 elements at most, whatever the header announces; a larger group grows as its
    // lines arrive.
    group.reserve(static_cast<size_t>(std::min<int64_t>(out.announced[g], 1 << 16)));
    for (int64_t i = 0; i < out.announced[g]; ++i) {
      length = read_limited_line(file, line);
      // Only the end of the data gives length 0. A blank line has length 1 and still counts as an
      // element, with an empty name and zeros.
      if (length == 0) {
        exhausted = true;
        break;
      }
      group.emplace_back();
      split_element_line(line, length, out.factor_count, group.back());
      if (progress) progress(g, i + 1, out.announced[g]);
    }
  }
  // getc returns EOF for a read error too, so without this check a failing disk would pass for a
  // file that is merely short. On this refusal, out still holds the elements read so far.
  if (std::ferror(file)) return refuse(path, "could not be read to its end.");
  PlaneReadResult result;
  result.ok = true;
  return result;
}

PlaneReadResult read_plane_file(const std::string& path, PlaneContents& out, const PlaneProgress& progress) {
  InputOpen opened = InputOpen::CannotOpen;
  std::FILE* file = open_input_file(path, opened);
  if (file == nullptr) {
    // read_plane_stream, which otherwise clears out, does not run on this path.
    out = PlaneContents{};
    if (opened == InputOpen::NotRegular) return refuse(path, "is not a regular file (a folder, device or pipe).");
    return refuse(path, "cannot be opened: " + std::string(std::strerror(errno)) + ".");
  }
  PlaneReadResult result = read_plane_stream(file, path, out, progress);
  std::fclose(file);
  return result;
}

int16_t plane_thousandths(double value, bool* clamped) {
  double scaled = value * 1000.0;
  // The offset is a little under one half: 1.6 becomes 2.0999999 and truncates to 2, -1.6 gives
  // -2, and an exact 2.5 becomes 2.9999999 and gives 2.
  scaled += scaled < 0 ? -0.4999999 : 0.4999999;
  scaled = std::trunc(scaled);
  // The range is tested before the cast, because converting an out-of-range double to a 16-bit
  // integer is undefined. The negated form makes NaN fail the test.
  bool out_of_range = !(scaled >= INT16_MIN && scaled <= INT16_MAX);  // NaN counts as out of range
  if (clamped != nullptr) *clamped = out_of_range;
  if (!out_of_range) return static_cast<int16_t>(scaled);
  // NaN has no nearer limit, so it is written as 0, though still reported as clamped.
  if (std::isnan(scaled)) return 0;
  return scaled < 0 ? INT16_MIN : INT16_MAX;
}

void write_plane_name(std::FILE* file, std::string_view name) {
  size_t length = name.size();
  if (length > PLANE_NAME_WRITE_MAX) {
    // name[length] is the first byte left out. While it is a UTF-8 continuation byte the cut would
    // split a character, so the end moves back to that character's first byte. The limit is 599 -
    // 135 = 464: a three-byte character starting at index 463 is dropped whole, leaving 463 bytes.
    length = PLANE_NAME_WRITE_MAX;
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  }
  for (size_t i = 0; i < length; ++i) std::fputc(name[i] == ' ' ? '_' : name[i], file);
  if (length == 0) std::fputc('_', file);
}

namespace {

// One element line; object lines pad coordinates to 6 places, column lines do not.
void write_element(std::FILE* file, const PlaneElementValues& e, size_t n, bool object_line,
                   int& clamped_values) {
  write_plane_name(file, e.name);
  // INT16_MIN + 0 is an int like class_no, since std::clamp needs one common type. A class changed
  // here is not counted in clamped_values.
  const int16_t class_no = static_cast<int16_t>(std::clamp(e.class_no, INT16_MIN + 0, INT16_MAX + 0));
  std::fprintf(file, " %d", class_no);
  // A vector shorter than n reads as 0 past its end, so the line always has 3n numbers; a missing
  // one would shift those after it into the wrong field.
  auto value_at = [](const std::vector<double>& v, size_t k) { return k < v.size() ? v[k] : 0.0; };
  auto emit = [&](const std::vector<double>& values, const char* format) {
    for (size_t k = 0; k < n; ++k) {
      bool clamped = false;
      int16_t thousandths = plane_thousandths(value_at(values, k), &clamped);
      if (clamped) ++clamped_values;
      std::fprintf(file, format, thousandths);
    }
  };
  // The widths are minimums, and a reader skips the run of spaces they leave. The longest line
  // stays within the limit: 464 bytes of name, 7 for the class, 18 x 7 for the numbers and the
  // line break make 598.
  emit(e.coord, object_line ? " %6d" : " %d");
  emit(e.rel_contrib, " %4d");
  emit(e.abs_contrib, " %4d");
  std::fputc('\n', file);
}

}  // namespace

PlaneWriteResult write_plane_file(const std::string& path, const PlaneFileData& data) {
  PlaneWriteResult result;
  const size_t n = data.inertia_pct.size();
  // Checked before the output is opened, so a refused call creates nothing.
  if (n < 1 || n > static_cast<size_t>(PLANE_MAX_FACTORS)) {
    result.error = "A plane file describes 1 to 6 factors, not " + std::to_string(n) + ".";
    return result;
  }
  OutputFile output;
  if (!output.open(path)) {
    result.error = "Cannot create the plane file <" + path + ">.";
    return result;
  }
  std::FILE* file = output.get();
  // The sizes come from the same groups that are written below, in the same order, so a reader
  // finds as many lines as the header announces.
  std::fprintf(file, "%d %ld %ld %d %d 0\n", static_cast<int>(n),
               static_cast<long>(data.groups[ACTIVE_OBJECTS].size()),
               static_cast<long>(data.groups[SUPPLEMENTARY_OBJECTS].size()),
               static_cast<int>(data.groups[ACTIVE_VARIABLES].size()),
               static_cast<int>(data.groups[SUPPLEMENTARY_VARIABLES].size()));
  for (double pct : data.inertia_pct) std::fprintf(file, "%4.1f\n", pct);
  for (int g = 0; g < GROUP_COUNT; ++g) {
    const bool object_line = g == ACTIVE_OBJECTS || g == SUPPLEMENTARY_OBJECTS;
    for (const PlaneElementValues& e : data.groups[g]) write_element(file, e, n, object_line, result.clamped_values);
  }
  // An earlier plane file under this name stays as it was unless the whole new one is written.
  if (!output.commit()) {
    result.error = "Writing the plane file <" + path + "> failed.";
    return result;
  }
  // Clamped numbers do not make the write fail; a caller that cares must look at clamped_values.
  result.ok = true;
  return result;
}

}  // namespace kolm
