/*
 * Compares two binary files by reading both whole and walking them in step, so the order of the
 * calls is the file layout. A field method moves on and returns true when the field agrees;
 * otherwise it records the difference and returns false, and the comparison ends, as later fields
 * can no longer be placed. How many fields follow is worked out from counts in a .PCS file, which
 * is why the matrix comparison needs the path of one.
 */
#include "support/result_files.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/batch_run.h"

namespace kolm::test {
namespace {

constexpr int PARAMS_IMAGE = 48;
constexpr int NAME_BYTES = 13;

// Walks an expected and an actual file in step, one typed field at a time.
class FieldWalk {
 public:
  FieldWalk(std::string expected, std::string actual, double tolerance)
      : e_(std::move(expected)), a_(std::move(actual)), tolerance_(tolerance) {}

  bool bytes(std::size_t n, const char* what) {
    if (!have(n, what)) return false;
    if (e_.compare(at_, n, a_, at_, n) != 0) return differ(what);
    at_ += n;
    return true;
  }
  bool i16(const char* what, int* value = nullptr) {
    if (!have(2, what)) return false;
    // Low byte first, with the sign kept: FF FF gives -1. The value comes from the actual file,
    // and bytes() then makes sure the expected file has the same.
    const int v = static_cast<std::int16_t>(static_cast<unsigned char>(a_[at_]) |
                                            (static_cast<unsigned char>(a_[at_ + 1]) << 8));
    if (value != nullptr) *value = v;
    return bytes(2, what);
  }
  bool f64(const char* what) {
    if (!have(8, what)) return false;
    const double e = load(e_), a = load(a_);
    // Two NaNs agree, and e == a lets equal infinities through, whose difference would be NaN. The
    // tolerance is relative above 1 and absolute below: with 1e-6 an expected 200 allows 0.0002,
    // an expected 0.01 allows 0.000001.
    const bool close = (std::isnan(e) && std::isnan(a)) || e == a ||
                       std::fabs(e - a) <= tolerance_ * std::max(1.0, std::fabs(e));
    if (!close) return differ(what, std::to_string(e) + " expected, " + std::to_string(a) + " found");
    at_ += 8;
    return true;
  }
  // A length-prefixed path; the actual one has out_dir where the expected one has placeholder.
  bool path(const std::string& out_dir, const std::string& placeholder, const char* what) {
    int ne = 0;
    if (!have(2, what)) return false;
    ne = static_cast<std::int16_t>(static_cast<unsigned char>(e_[at_]) | (static_cast<unsigned char>(e_[at_ + 1]) << 8));
    const int na = static_cast<std::int16_t>(static_cast<unsigned char>(a_[at_]) |
                                             (static_cast<unsigned char>(a_[at_ + 1]) << 8));
    if (ne < 1 || na < 1 || at_ + 2 + static_cast<std::size_t>(std::max(ne, na)) > std::max(e_.size(), a_.size()))
      return differ(what);
    // The text stops at its first zero byte, while the stored length decides where the next field
    // begins.
    std::string pe(e_.c_str() + at_ + 2), pa(a_.c_str() + at_ + 2);
    // With out_dir /tmp/a and placeholder @, the path /tmp/a/x.PCS is compared as @/x.PCS.
    if (pa.compare(0, out_dir.size(), out_dir) == 0) pa = placeholder + pa.substr(out_dir.size());
    if (pe != pa) return differ(what, pe + " expected, " + pa + " found");
    // The two files differ in length from here on by the difference of the path lengths.
    e_.erase(0, at_ + 2 + static_cast<std::size_t>(ne));
    // Both strings lose everything up to the end of their path, so one at_ serves both again.
    // base_ adds up what the actual file lost, which keeps reported positions true to that file.
    a_.erase(0, at_ + 2 + static_cast<std::size_t>(na));
    base_ += at_ + 2 + static_cast<std::size_t>(na);
    at_ = 0;
    return true;
  }
  bool at_end() {
    // Sizes are those left after the paths were cut off, so paths of different length do not count
    // here.
    if (e_.size() != a_.size()) return differ("file length");
    return at_ == e_.size() || differ("data after the last field");
  }
  std::size_t left() const { return a_.size() - at_; }
  const std::string& actual() const { return a_; }
  std::size_t offset() const { return at_; }
  BinaryDifference result() const { return result_; }

 private:
  bool have(std::size_t n, const char* what) {
    return (at_ + n <= e_.size() && at_ + n <= a_.size()) || differ(what, "file ends early");
  }
  double load(const std::string& s) const {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(s[at_ + static_cast<std::size_t>(i)]);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  bool differ(const char* what, const std::string& detail = {}) {
    // Only the first difference is kept; later ones may merely follow from it.
    if (result_.same) {
      result_.same = false;
      result_.where = std::string(what) + " at byte " + std::to_string(base_ + at_) + (detail.empty() ? "" : ": " + detail);
    }
    return false;
  }

  std::string e_, a_;
  double tolerance_;
  std::size_t at_ = 0;
  std::size_t base_ = 0;
  BinaryDifference result_;
};

int field16(const std::string& s, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}

// The parameters that shape the rest of a .PCS file, read from its image.
struct PcsShape {
  bool pca = true;
  int n_cols_total = 0;
  int ca_mode = 1;
  int n_groups = 0;
  int saved = 0;
};

// Offsets count from the start of the image: the columns at 22, two group counts at 24 and 26,
// which are summed, the mode at 28 and the saved count at 40.
PcsShape read_shape(const std::string& image) {
  PcsShape s;
  s.pca = field16(image, 4) != 0;
  s.n_cols_total = field16(image, 4 + 2 * 9);
  s.n_groups = field16(image, 4 + 2 * 10) + field16(image, 4 + 2 * 11);
  s.ca_mode = field16(image, 4 + 2 * 12);
  s.saved = field16(image, 40);
  return s;
}

// Skips the two paths of a .PCS file's head and returns the image that follows.
std::string pcs_image(const std::string& pcs) {
  std::size_t at = 0;
  // A negative length counts as 0, so the position never moves backwards.
  for (int p = 0; p < 2 && at + 2 <= pcs.size(); ++p) at += 2 + static_cast<std::size_t>(std::max(0, field16(pcs, at)));
  // A file that is too short gives an image of zeros, hence no columns and no groups.
  return at + PARAMS_IMAGE <= pcs.size() ? pcs.substr(at, PARAMS_IMAGE) : std::string(PARAMS_IMAGE, '\0');
}

}  // namespace

BinaryDifference compare_pcs_files(const std::string& expected, const std::string& actual,
                                   const std::string& out_dir, const std::string& placeholder,
                                   double tolerance) {
  FieldWalk w(slurp(expected), slurp(actual), tolerance);
  if (!w.path(out_dir, placeholder, "matrix path") || !w.path(out_dir, placeholder, "plane path")) return w.result();
  // Both paths have been cut off by now, so the image is at the start of actual().
  const PcsShape shape = read_shape(w.actual().substr(0, PARAMS_IMAGE));
  if (!w.bytes(PARAMS_IMAGE, "parameters") || !w.bytes(static_cast<std::size_t>(NAME_BYTES * shape.n_cols_total), "column names"))
    return w.result();
  if (shape.saved > 0) {
    int label_width = 0;
    if (!w.f64("sum of the saved eigenvalues") || !w.i16("label width", &label_width) || !w.i16("value digits") ||
        !w.i16("value decimals") || !w.i16("record length"))
      return w.result();
    // Object records carry no count; they run until only the closing doubles are left. With 5
    // columns and pca set these take 40 bytes.
    const std::size_t tail = shape.pca ? 8u * static_cast<std::size_t>(shape.n_cols_total) : 0u;
    while (w.left() > tail) {
      if (!w.bytes(static_cast<std::size_t>(label_width) + 1, "object label") || !w.f64("object weight")) return w.result();
      for (int k = 0; k < shape.saved; ++k)
        if (!w.f64("object coordinate")) return w.result();
    }
    for (int j = 0; shape.pca && j < shape.n_cols_total; ++j)
      if (!w.f64("column spread")) return w.result();
  }
  // The return value is not needed, since a mismatch is already in result().
  w.at_end();
  return w.result();
}

BinaryDifference compare_matrix_files(const std::string& expected, const std::string& actual,
                                      const std::string& pcs_path, double tolerance) {
  const PcsShape shape = read_shape(pcs_image(slurp(pcs_path)));
  FieldWalk w(slurp(expected), slurp(actual), tolerance);
  int label_width = 0, record = 0;
  if (!w.i16("label width", &label_width) || !w.i16("record length", &record) || !w.f64("total weight"))
    return w.result();
  // Group sizes are expected only in mode 2; otherwise the object records follow at once.
  for (int g = 0; shape.ca_mode == 2 && g < shape.n_groups; ++g)
    if (!w.i16("group size")) return w.result();
  while (w.left() > 0) {
    if (!w.bytes(static_cast<std::size_t>(label_width), "object label") || !w.f64("object weight")) return w.result();
    for (int c = 0; c < shape.n_cols_total; ++c)
      if (!w.f64("value")) return w.result();
  }
  w.at_end();
  return w.result();
}

}  // namespace kolm::test
