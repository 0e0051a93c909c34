/*
 * Checks that numbers and raw bytes survive a trip through the binary readers and writers, both
 * over an open file and over a byte vector in memory. Values are written in a fixed sequence and
 * must be read back in that same sequence and width, since the stream carries no type marks.
 * Expected byte values pin the layout to low byte first. Further cases run past the end of the
 * data and open a path that does not exist.
 */
#include "platform/byte_io.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/temp_dir.h"

namespace kolm {
namespace {

// One record of every width, written to a file and read back field by field.
TEST(ByteIo, FileRoundTripIsLittleEndian) {
  test::TempDir dir;
  const std::string path = dir.file("record.bin");
  {
    // The block ends the lifetime of the writer and its file handle before the file is read back.
    FilePtr out = open_file(path, "wb");
    ASSERT_TRUE(out);
    ByteWriter w(out.get());
    w.u8(0xAB);
    w.i16(-2);
    w.u16(0x1234);
    w.i32(-100000);
    w.u32(0xDEADBEEF);
    w.i64(-5000000000LL);
    w.f32(1.5f);
    w.f64(-0.1);
    w.bytes("xyz", 3);
    ASSERT_TRUE(w.flush());
  }
  const std::string raw = dir.read("record.bin");
  ASSERT_EQ(raw.size(), 1u + 2 + 2 + 4 + 4 + 8 + 4 + 8 + 3);
  // One byte for the u8 and two for the i16 come first, so the u16 occupies offsets 3 and 4.
  EXPECT_EQ(static_cast<unsigned char>(raw[3]), 0x34);  // low byte of 0x1234 first
  EXPECT_EQ(static_cast<unsigned char>(raw[4]), 0x12);

  FilePtr in = open_file(path, "rb");
  ASSERT_TRUE(in);
  ByteReader r(in.get());
  EXPECT_EQ(r.u8(), 0xAB);
  EXPECT_EQ(r.i16(), -2);
  EXPECT_EQ(r.u16(), 0x1234);
  EXPECT_EQ(r.i32(), -100000);
  EXPECT_EQ(r.u32(), 0xDEADBEEFu);
  EXPECT_EQ(r.i64(), -5000000000LL);
  EXPECT_EQ(r.f32(), 1.5f);
  EXPECT_EQ(r.f64(), -0.1);
  char tail[3];
  EXPECT_TRUE(r.bytes(tail, 3));
  EXPECT_EQ(std::string(tail, 3), "xyz");
  EXPECT_TRUE(r.ok());
  EXPECT_FALSE(r.short_read());
}

TEST(ByteIo, ShortFileReadFailsAndStaysFailed) {
  test::TempDir dir;
  dir.write("short.bin", std::string("\x01\x02\x03", 3));
  FilePtr in = open_file(dir.file("short.bin"), "rb");
  ASSERT_TRUE(in);
  ByteReader r(in.get());
  EXPECT_EQ(r.u16(), 0x0201);
  // The u16 took two of the three bytes, so a four-byte read cannot be filled and yields 0 instead
  // of a partial value.
  EXPECT_EQ(r.i32(), 0);  // only one byte left
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.short_read());
  EXPECT_EQ(r.u8(), 0);  // sticky: the remaining byte is not handed out after a failure
}

TEST(ByteIo, BufferRoundTripAndShortRead) {
  std::vector<std::uint8_t> bytes;
  BufferWriter w(bytes);
  w.i16(-7777);
  w.f64(std::numeric_limits<double>::infinity());
  w.u32(30000);
  w.f32(std::nanf(""));
  // 2 + 8 + 4 + 4 bytes, with no padding between fields.
  ASSERT_EQ(bytes.size(), 18u);
  EXPECT_EQ(bytes[0], 0x9F);  // -7777 = 0xE19F
  EXPECT_EQ(bytes[1], 0xE1);

  BufferReader r(bytes);
  EXPECT_EQ(r.i16(), -7777);
  EXPECT_TRUE(std::isinf(r.f64()));
  EXPECT_EQ(r.u32(), 30000u);
  // NaN compares unequal even to itself, so an equality check could not pass here.
  EXPECT_TRUE(std::isnan(r.f32()));
  // Using up the buffer exactly is not an error; the read after it is what sets short_read.
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_EQ(r.u8(), 0);
  EXPECT_TRUE(r.short_read());
}

TEST(ByteIo, OpenMissingFileGivesNull) {
  test::TempDir dir;
  EXPECT_FALSE(open_file(dir.file("none/such.bin"), "rb"));
}

}  // namespace
}  // namespace kolm
