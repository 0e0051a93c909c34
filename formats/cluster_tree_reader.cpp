/*
 * Loads a tree file into memory under a size limit and checks it strictly before handing it over.
 * The text is split into its three lines, each line into tokens, and the number of tokens must
 * match the announced levels before any is converted. Both entry points empty the caller's tree
 * first, so it holds either a complete result or nothing.
 */
#include "formats/cluster_tree_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/number_text.h"
#include "platform/input_file.h"

namespace kolm {

namespace {

constexpr long MAX_LEVELS = 1L << 20;  // far above any hierarchy; guards a damaged count
constexpr std::streamsize MAX_TREE_FILE = 64L << 20;

std::vector<std::string> tokens_of(const std::string& line) {
  std::vector<std::string> tokens;
  std::istringstream in(line);
  std::string token;
  while (in >> token) tokens.push_back(token);
  return tokens;
}

bool whole_number(const std::string& text, long& value) {
  if (text.empty()) return false;
  // strtol sets errno on overflow but doesn't clear it on success, so an old value would look like
  // a failure.
  errno = 0;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

bool real_number(const std::string& text, double& value) {
  if (text.empty()) return false;
  // Text that reads as an infinity or a NaN is refused, so the shares are finite numbers.
  return read_whole_real(text, value) && std::isfinite(value);
}

// The three lines, each without its line break (LF or CR LF).
bool split_lines(const std::string& text, std::string (&lines)[3]) {
  size_t at = 0;
  for (std::string& line : lines) {
    // An empty line is accepted as long as text follows it: "1 0\n\npart \n" splits into "1 0", an
    // empty label line and "part ". That is a tree without levels.
    if (at >= text.size()) return false;
    size_t end = text.find('\n', at);
    // The last line may lack its line break and then runs to the end of the text.
    if (end == std::string::npos) end = text.size();
    line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = end + 1;
  }
  return true;
}

}  // namespace

TreeReadStatus parse_tree_file(const std::string& text, ClusterTree& tree) {
  tree = ClusterTree();
  std::string lines[3];
  if (!split_lines(text, lines)) return TreeReadStatus::Damaged;
  const std::vector<std::string> head = tokens_of(lines[0]);
  long levels = 0;
  if (head.size() != 2 || head[0] != "1" || !whole_number(head[1], levels) || levels < 0 || levels > MAX_LEVELS)
    return TreeReadStatus::Damaged;
  const std::vector<std::string> labels = tokens_of(lines[1]);
  std::vector<std::string> shares = tokens_of(lines[2]);
  if (shares.empty() || shares.front() != "part") return TreeReadStatus::Damaged;
  // The keyword goes first, so that the number of tokens left can be compared with the levels.
  shares.erase(shares.begin());
  if (static_cast<long>(labels.size()) != levels || static_cast<long>(shares.size()) != levels)
    return TreeReadStatus::Damaged;
  // Filled apart from tree, so that a bad token halfway leaves the caller with an empty tree
  // instead of half a one.
  ClusterTree read;
  read.labels.reserve(labels.size());
  read.shares.reserve(shares.size());
  for (const std::string& token : labels) {
    long classes = 0;
    if (token == "-") {
      read.labels.push_back(0);
    } else if (whole_number(token, classes) && classes >= 1 && classes <= 65535) {
      read.labels.push_back(static_cast<int>(classes));
    } else {
      return TreeReadStatus::Damaged;
    }
  }
  for (const std::string& token : shares) {
    double share = 0;
    if (!real_number(token, share)) return TreeReadStatus::Damaged;
    read.shares.push_back(share);
  }
  tree = std::move(read);
  return TreeReadStatus::Ok;
}

TreeReadStatus read_tree_file(const std::string& path, ClusterTree& tree) {
  tree = ClusterTree();
  // Only a regular file: a FIFO would hold the display before its window, a device never ends.
  InputOpen opened = InputOpen::CannotOpen;
  FilePtr in = open_regular_input(path, opened);
  if (!in) return TreeReadStatus::CannotOpen;
  std::string text;
  char buffer[65536];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;) {
    text.append(buffer, got);
    // Tested after each piece, so the text outgrows the limit by one 64 KiB buffer at most.
    if (static_cast<std::streamsize>(text.size()) > MAX_TREE_FILE) return TreeReadStatus::Damaged;
  }
  // fread returns 0 at the end and on an error alike. Without this test a file read in part would
  // be parsed as if it were whole.
  if (std::ferror(in.get())) return TreeReadStatus::CannotOpen;
  return parse_tree_file(text, tree);
}

}  // namespace kolm
