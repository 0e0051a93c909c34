/*
 * Works out the shape of a levels file that doesn't state it, and then reads its blocks in order.
 * find_levels_layout tries one number of factors after another: the first block's counts give the
 * objects, and a walk over the block heads confirms that the guess accounts for every byte. The
 * resulting layout goes to ClusterLevelsReader::open, and each call of next then reads one block
 * whole before taking it apart. A damaged block ends the reading until the file is opened again.
 */
#include "formats/cluster_levels_reader.h"

#include <cmath>
#include <limits>

#include "platform/byte_io.h"
#include "platform/input_file.h"

namespace kolm {

namespace {

constexpr int MAX_FACTORS_FIELD = 32767;  // the factors are a 16-bit field of the .PCS file

bool read_at(std::FILE* file, std::int64_t offset, void* out, size_t bytes) {
  if (::fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  return std::fread(out, 1, bytes, file) == bytes;
}

std::int64_t file_size(std::FILE* file) {
  if (::fseeko(file, 0, SEEK_END) != 0) return -1;
  return static_cast<std::int64_t>(::ftello(file));
}

// Size of a block with its 2-byte head; the 12 is a class's 8-byte mass and 4-byte count. With 3
// classes, 2 factors and 10 objects it is 2 + 3 * 28 + 20 = 106.
std::int64_t block_bytes(std::int64_t classes, const LevelsLayout& layout) {
  return 2 + classes * (8 * static_cast<std::int64_t>(layout.factors) + 12) + 2 * layout.objects;
}

// Walks the block heads only: each level below the one before, the last block ending the file.
bool blocks_fill_file(std::FILE* file, std::int64_t size, const LevelsLayout& layout) {
  std::int64_t at = 0;
  // One above the largest 16-bit number, so the first block passes the order test whatever its
  // count.
  int previous = 65536;
  while (at < size) {
    unsigned char head[2];
    if (at + 2 > size || !read_at(file, at, head, 2)) return false;
    const int classes = load_u16(head);
    if (classes < 1 || classes >= previous) return false;
    previous = classes;
    at += block_bytes(classes, layout);
  }
  // A last block that is cut short carries at past size, so only an exact match proves the layout.
  return at == size;
}

// The first block read under f factors: its counts give the objects, which must all hold a class
// number of this level.
bool first_block_fits(std::FILE* file, std::int64_t size, int classes, int factors, LevelsLayout& layout) {
  // With 3 classes and 2 factors the masses start at byte 50, the counts at 74 and the class
  // numbers at 86.
  const std::int64_t masses_at = 2 + 8 * static_cast<std::int64_t>(classes) * factors;
  const std::int64_t counts_at = masses_at + 8 * static_cast<std::int64_t>(classes);
  unsigned char eight[8];
  if (!read_at(file, masses_at, eight, 8)) return false;
  const double first_mass = get_le_double(eight);
  // Under a wrong number of factors these bytes belong to another field. Testing one mass rejects
  // many such guesses before the counts are read.
  if (!std::isfinite(first_mass) || first_mass < 0) return false;
  std::vector<unsigned char> counts(4 * static_cast<size_t>(classes));
  if (!read_at(file, counts_at, counts.data(), counts.size())) return false;
  std::int64_t objects = 0;
  for (int c = 0; c < classes; ++c) {
    const std::int32_t count = get_le32(&counts[4 * static_cast<size_t>(c)]);
    if (count < 0) return false;
    objects += count;
  }
  const std::int64_t classes_at = counts_at + 4 * static_cast<std::int64_t>(classes);
  // The sum may come from a wrong guess, so it is held against the file size before it sets the
  // size of a buffer. At most 65535 counts below 2^31 cannot overflow 64 bits.
  if (objects < 1 || classes_at + 2 * objects > size) return false;
  std::vector<unsigned char> numbers(2 * static_cast<size_t>(objects));
  if (!read_at(file, classes_at, numbers.data(), numbers.size())) return false;
  for (std::int64_t o = 0; o < objects; ++o) {
    if (load_u16(&numbers[2 * static_cast<size_t>(o)]) > classes) return false;
  }
  // Set only once every check has passed, so a rejected guess leaves the layout as it was.
  layout.factors = factors;
  layout.objects = objects;
  return true;
}

}  // namespace

LevelsReadStatus find_levels_layout(const std::string& path, LevelsLayout& layout) {
  layout = LevelsLayout();
  InputOpen opened = InputOpen::CannotOpen;
  FilePtr file(open_input_file(path, opened));  // never a FIFO or a device
  if (!file) return LevelsReadStatus::CannotOpen;
  const std::int64_t size = file_size(file.get());
  // No blocks at all is a valid result and keeps the zero layout; a failed size query gives -1 and
  // falls to the next test.
  if (size == 0) return LevelsReadStatus::Ok;
  unsigned char head[2];
  if (size < 2 || !read_at(file.get(), 0, head, 2)) return LevelsReadStatus::Damaged;
  const int classes = load_u16(head);
  if (classes < 1) return LevelsReadStatus::Damaged;
  for (int factors = 1; factors <= MAX_FACTORS_FIELD; ++factors) {
    // More factors only lengthen the block, so no later guess can fit either. For 3 classes in a
    // 106-byte file, 2 factors need 86 bytes and 3 need 110, which ends the search.
    if (2 + static_cast<std::int64_t>(classes) * (8 * static_cast<std::int64_t>(factors) + 12) > size) break;
    LevelsLayout candidate;
    // The smallest number of factors that passes both tests wins. The head walk comes second
    // because it needs the objects found by the first.
    if (first_block_fits(file.get(), size, classes, factors, candidate) &&
        blocks_fill_file(file.get(), size, candidate)) {
      layout = candidate;
      return LevelsReadStatus::Ok;
    }
  }
  return LevelsReadStatus::Damaged;
}

LevelsReadStatus ClusterLevelsReader::open(const std::string& path, const LevelsLayout& layout) {
  close();
  layout_ = layout;
  previous_classes_ = 65536;
  InputOpen opened = InputOpen::CannotOpen;
  file_ = open_input_file(path, opened);  // never a FIFO or a device
  status_ = file_ != nullptr ? LevelsReadStatus::Ok : LevelsReadStatus::CannotOpen;
  return status_;
}

void ClusterLevelsReader::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool ClusterLevelsReader::next(StoredLevel& level) {
  if (file_ == nullptr || status_ != LevelsReadStatus::Ok) return false;
  unsigned char head[2];
  const size_t got = std::fread(head, 1, 2, file_);
  // Only an end exactly between two blocks leaves the status Ok.
  if (got == 0 && std::feof(file_)) return false;  // the end of the last block
  // Set ahead of the checks so that each early return below reports damage; the last lines put it
  // back to Ok. While it stays Damaged, further calls return false at once.
  status_ = LevelsReadStatus::Damaged;
  if (got != 2 || layout_.factors < 1 || layout_.objects < 0) return false;
  const int n = load_u16(head);
  if (n < 1 || n >= previous_classes_) return false;
  const size_t classes = static_cast<size_t>(n);
  const size_t factors = static_cast<size_t>(layout_.factors);
  const size_t objects = static_cast<size_t>(layout_.objects);
  // The head has already been read, hence 2 bytes less. The buffer is kept between calls and
  // reused.
  buffer_.resize(static_cast<size_t>(block_bytes(n, layout_) - 2));
  if (std::fread(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) return false;
  const unsigned char* at = buffer_.data();
  level.classes = n;
  level.centres.resize(classes * factors);
  for (double& value : level.centres) value = get_le_double(at), at += 8;
  level.masses.resize(classes);
  for (double& value : level.masses) value = get_le_double(at), at += 8;
  level.counts.resize(classes);
  for (std::int32_t& value : level.counts) {
    value = get_le32(at), at += 4;
    // From here on a failure leaves level partly filled, so the caller must not use it after
    // false.
    if (value < 0) return false;
  }
  level.object_classes.resize(objects);
  for (std::uint16_t& value : level.object_classes) {
    value = load_u16(at), at += 2;
    if (value > n) return false;
  }
  previous_classes_ = n;
  status_ = LevelsReadStatus::Ok;
  return true;
}

}  // namespace kolm
