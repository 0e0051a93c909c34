/*
 * Moves fixed-width numbers between little-endian bytes and a stdio stream or a block of memory.
 * Writers encode a value into a small local array and hand it on whole; readers fetch the bytes
 * through fill (stream) or take (memory) and then decode them. Floating-point values travel as the
 * integer with the same bits. Except in BufferWriter, the first failure clears ok_ and nothing
 * here sets it again.
 */
#include "platform/byte_io.h"

#include <cstring>

namespace kolm {

namespace {
// Copying the bytes avoids the undefined behaviour of reading a float through an integer pointer.
// 1.0f gives 0x3F800000, stored as 00 00 80 3F.
std::uint32_t float_bits(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}
std::uint64_t double_bits(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}
float bits_float(std::uint32_t bits) {
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
double bits_double(std::uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
constexpr std::size_t FILE_BUFFER_SIZE = 1 << 16;
}  // namespace

// The result of fclose is dropped, so a writer learns of a late write error only by calling flush
// before the file closes.
void FileCloser::operator()(std::FILE* f) const {
  if (f != nullptr) std::fclose(f);
}

// The buffer has to be set before the first read or write on the stream, hence here.
FilePtr open_file(const std::string& path, const char* mode) {
  FilePtr file(std::fopen(path.c_str(), mode));
  // A larger buffer than stdio's default; stdio allocates and frees it with the stream.
  if (file) std::setvbuf(file.get(), nullptr, _IOFBF, FILE_BUFFER_SIZE);
  return file;
}

// ---- ByteWriter

void ByteWriter::bytes(const void* data, std::size_t size) {
  if (!ok_ || size == 0) return;
  if (std::fwrite(data, 1, size, file_) != size) ok_ = false;
}

void ByteWriter::u8(std::uint8_t v) { bytes(&v, 1); }

void ByteWriter::u16(std::uint16_t v) {
  std::uint8_t b[2];
  store_u16(b, v);
  bytes(b, 2);
}

void ByteWriter::u32(std::uint32_t v) {
  std::uint8_t b[4];
  store_u32(b, v);
  bytes(b, 4);
}

void ByteWriter::i64(std::int64_t v) {
  std::uint8_t b[8];
  store_u64(b, static_cast<std::uint64_t>(v));
  bytes(b, 8);
}

void ByteWriter::f32(float v) { u32(float_bits(v)); }

void ByteWriter::f64(double v) {
  std::uint8_t b[8];
  store_u64(b, double_bits(v));
  bytes(b, 8);
}

// A successful fwrite may only have reached the stdio buffer, so a full disk can first show up
// here.
bool ByteWriter::flush() {
  if (ok_ && std::fflush(file_) != 0) ok_ = false;
  return ok_;
}

// ---- ByteReader

bool ByteReader::fill(std::uint8_t* p, std::size_t size) {
  if (!ok_) {
    std::memset(p, 0, size);
    return false;
  }
  std::size_t got = std::fread(p, 1, size, file_);
  if (got == size) return true;
  ok_ = false;
  short_read_ = std::feof(file_) != 0;
  // Bytes that did arrive are cleared too: a u32 with three bytes left in the file yields 0, not a
  // number made from those three.
  std::memset(p, 0, size);
  return false;
}

std::uint8_t ByteReader::u8() {
  std::uint8_t b[1];
  fill(b, 1);
  return b[0];
}

std::uint16_t ByteReader::u16() {
  std::uint8_t b[2];
  fill(b, 2);
  return load_u16(b);
}

std::uint32_t ByteReader::u32() {
  std::uint8_t b[4];
  fill(b, 4);
  return load_u32(b);
}

std::int64_t ByteReader::i64() {
  std::uint8_t b[8];
  fill(b, 8);
  return static_cast<std::int64_t>(load_u64(b));
}

float ByteReader::f32() { return bits_float(u32()); }

double ByteReader::f64() {
  std::uint8_t b[8];
  fill(b, 8);
  return bits_double(load_u64(b));
}

bool ByteReader::bytes(void* data, std::size_t size) {
  if (size == 0) return ok_;
  return fill(static_cast<std::uint8_t*>(data), size);
}

// ---- BufferWriter

void BufferWriter::u16(std::uint16_t v) {
  std::uint8_t b[2];
  store_u16(b, v);
  out_.insert(out_.end(), b, b + 2);
}

void BufferWriter::u32(std::uint32_t v) {
  std::uint8_t b[4];
  store_u32(b, v);
  out_.insert(out_.end(), b, b + 4);
}

void BufferWriter::i64(std::int64_t v) {
  std::uint8_t b[8];
  store_u64(b, static_cast<std::uint64_t>(v));
  out_.insert(out_.end(), b, b + 8);
}

void BufferWriter::f32(float v) { u32(float_bits(v)); }

void BufferWriter::f64(double v) {
  std::uint8_t b[8];
  store_u64(b, double_bits(v));
  out_.insert(out_.end(), b, b + 8);
}

// The source must not lie inside the target vector, since insert may move its storage.
void BufferWriter::bytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  out_.insert(out_.end(), p, p + size);
}

// ---- BufferReader

const std::uint8_t* BufferReader::take(std::size_t size) {
  // Comparing with the space left cannot overflow as pos_ + size could, and pos_ never passes
  // size_. With size_ 10 and pos_ 8, take(4) fails and leaves pos_ at 8; a later take(1) fails as
  // well.
  if (!ok_ || size > size_ - pos_) {
    ok_ = false;
    return nullptr;
  }
  const std::uint8_t* p = data_ + pos_;
  pos_ += size;
  return p;
}

std::uint8_t BufferReader::u8() {
  const std::uint8_t* p = take(1);
  return p != nullptr ? p[0] : 0;
}

std::uint16_t BufferReader::u16() {
  const std::uint8_t* p = take(2);
  return p != nullptr ? load_u16(p) : 0;
}

std::uint32_t BufferReader::u32() {
  const std::uint8_t* p = take(4);
  return p != nullptr ? load_u32(p) : 0;
}

std::int64_t BufferReader::i64() {
  const std::uint8_t* p = take(8);
  return p != nullptr ? static_cast<std::int64_t>(load_u64(p)) : 0;
}

float BufferReader::f32() { return bits_float(u32()); }

double BufferReader::f64() {
  const std::uint8_t* p = take(8);
  return p != nullptr ? bits_double(load_u64(p)) : 0.0;
}

bool BufferReader::bytes(void* data, std::size_t size) {
  if (size == 0) return ok_;
  const std::uint8_t* p = take(size);
  if (p == nullptr) {
    std::memset(data, 0, size);
    return false;
  }
  std::memcpy(data, p, size);
  return true;
}

}  // namespace kolm
