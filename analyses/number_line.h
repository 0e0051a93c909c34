#pragma once
// Right-aligned whole numbers written through a small line buffer instead of printf: the tables
// and plane file of a large analysis hold several numbers per object, millions in all.

#include <cstdio>

namespace kolm {

class NumberLine {
 public:
  explicit NumberLine(std::FILE* out) : out_(out) {}
  NumberLine(const NumberLine&) = delete;
  NumberLine& operator=(const NumberLine&) = delete;
  ~NumberLine() { flush(); }

  // As printf's "%*ld": at least width characters, blanks in front.
  void put(long value, int width) {
    char digits[24];
    int n = 0;
    unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[n++] = '-';
    const int pad = width > n ? width - n : 0;
    reserve(static_cast<size_t>(pad + n));
    for (int i = 0; i < pad; ++i) buffer_[used_++] = ' ';
    while (n > 0) buffer_[used_++] = digits[--n];
  }

  void put_char(char c) {
    reserve(1);
    buffer_[used_++] = c;
  }

  void flush() {
    if (used_ > 0) std::fwrite(buffer_, 1, used_, out_);
    used_ = 0;
  }

 private:
  void reserve(size_t size) {
    if (used_ + size > sizeof buffer_) flush();
  }

  std::FILE* out_;
  char buffer_[1024];
  size_t used_ = 0;
};

}  // namespace kolm
