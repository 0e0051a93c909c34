#pragma once
// Little-endian binary fields over a buffered FILE* or a byte vector. Every binary file of the
// package is written and read field by field with these, never by dumping a struct.
// Failures are sticky: after a short read or a failed write every further call is a no-op, so a
// caller reads a whole record and checks ok() once.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kolm {

// The one little-endian codec: encoding into / decoding from raw memory (p must hold the field's
// width). Inline, since the cache and the analyses call it for every value of every record.
inline void store_u16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
// On a little-endian machine a field is its bytes as they stand: one copy the compiler turns into
// a single load or store (the byte loops stay for other machines, where they are the swap).
inline constexpr bool NATIVE_LITTLE = std::endian::native == std::endian::little;

inline void store_u32(std::uint8_t* p, std::uint32_t v) {
  if constexpr (NATIVE_LITTLE) {
    std::memcpy(p, &v, sizeof v);
  } else {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}
inline void store_u64(std::uint8_t* p, std::uint64_t v) {
  if constexpr (NATIVE_LITTLE) {
    std::memcpy(p, &v, sizeof v);
  } else {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}
inline std::uint16_t load_u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t load_u32(const std::uint8_t* p) {
  std::uint32_t v = 0;
  if constexpr (NATIVE_LITTLE) {
    std::memcpy(&v, p, sizeof v);
  } else {
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  }
  return v;
}
inline std::uint64_t load_u64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  if constexpr (NATIVE_LITTLE) {
    std::memcpy(&v, p, sizeof v);
  } else {
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  }
  return v;
}

// The value fields of the column cache and the analysis files: signed 32-bit integers and doubles.
inline void put_le32(unsigned char* out, std::int32_t value) { store_u32(out, static_cast<std::uint32_t>(value)); }
inline std::int32_t get_le32(const unsigned char* in) { return static_cast<std::int32_t>(load_u32(in)); }
inline void put_le_double(unsigned char* out, double value) { store_u64(out, std::bit_cast<std::uint64_t>(value)); }
inline double get_le_double(const unsigned char* in) { return std::bit_cast<double>(load_u64(in)); }

// A FILE* that closes itself.
struct FileCloser {
  void operator()(std::FILE* f) const;
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
// fopen with a large buffer for sequential reading or writing; null when it cannot be opened.
FilePtr open_file(const std::string& path, const char* mode);

class ByteWriter {
 public:
  explicit ByteWriter(std::FILE* file) : file_(file) {}  // the file is not owned
  void u8(std::uint8_t v);
  void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
  void u16(std::uint16_t v);
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void u32(std::uint32_t v);
  void i64(std::int64_t v);
  void f32(float v);
  void f64(double v);
  void bytes(const void* data, std::size_t size);
  bool flush();
  bool ok() const { return ok_; }

 private:
  std::FILE* file_;
  bool ok_ = true;
};

class ByteReader {
 public:
  explicit ByteReader(std::FILE* file) : file_(file) {}  // the file is not owned
  // Each returns 0 once the reader has failed.
  std::uint8_t u8();
  std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
  std::uint16_t u16();
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::uint32_t u32();
  std::int64_t i64();
  float f32();
  double f64();
  // Reads exactly size bytes; false (and the reader fails) on a short read.
  bool bytes(void* data, std::size_t size);
  bool ok() const { return ok_; }
  // The file ended before a field was complete (as opposed to a read error).
  bool short_read() const { return short_read_; }

 private:
  bool fill(std::uint8_t* p, std::size_t size);
  std::FILE* file_;
  bool ok_ = true;
  bool short_read_ = false;
};

// The same fields appended to a byte vector.
class BufferWriter {
 public:
  explicit BufferWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void u8(std::uint8_t v) { out_.push_back(v); }
  void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
  void u16(std::uint16_t v);
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void u32(std::uint32_t v);
  void i64(std::int64_t v);
  void f32(float v);
  void f64(double v);
  void bytes(const void* data, std::size_t size);

 private:
  std::vector<std::uint8_t>& out_;
};

// The same fields read from memory (not owned), with the same sticky short-read rule.
class BufferReader {
 public:
  BufferReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit BufferReader(const std::vector<std::uint8_t>& data) : BufferReader(data.data(), data.size()) {}
  std::uint8_t u8();
  std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
  std::uint16_t u16();
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::uint32_t u32();
  std::int64_t i64();
  float f32();
  double f64();
  bool bytes(void* data, std::size_t size);
  bool ok() const { return ok_; }
  bool short_read() const { return !ok_; }
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return size_ - pos_; }

 private:
  const std::uint8_t* take(std::size_t size);
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace kolm
