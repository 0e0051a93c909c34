/*
 * Writes and reads the head of a .PCS file. write_pcs_head lays down the paths, the parameters'
 * image and the names in that order, and read_pcs_head takes them in the same order, since the
 * column count inside the image says how many names follow. Both rely on the image's fixed
 * offsets, so encode_params_image and decode_params_image must change together. Once records
 * follow the head, rewrite_pcs_params can replace the image alone, at the offset pcs_params_offset
 * works out from the same two paths.
 */
#include "formats/pcs_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace kolm {

namespace {

constexpr std::size_t FILE_BUFFER = 1 << 16;

bool write_path(ByteWriter& out, const std::string& path) {
  if (path.size() + 1 > 32767) return false;  // the length field is 16-bit
  // The stored length counts the terminating zero: "ab" goes out as 3, 'a', 'b', 0, and the
  // longest path accepted has 32766 bytes.
  out.i16(static_cast<std::int16_t>(path.size() + 1));
  out.bytes(path.c_str(), path.size() + 1);
  return out.ok();
}

bool read_path(ByteReader& in, std::string& path) {
  const int length = in.i16();
  // Even an empty path stores its terminator, so 0 is invalid; a negative length would become a
  // huge size in the cast below.
  if (!in.ok() || length < 1) return false;
  std::string text(static_cast<std::size_t>(length), '\0');
  if (!in.bytes(text.data(), text.size())) return false;
  path.assign(text.c_str());
  return true;
}

}  // namespace

FilePtr create_private_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "w+b");
  // A failed fdopen leaves the descriptor open, so it must be closed here or it would leak.
  if (file == nullptr) {
    ::close(fd);
    return nullptr;
  }
  std::setvbuf(file, nullptr, _IOFBF, FILE_BUFFER);
  return FilePtr(file);
}

void encode_params_image(const FactorialParams& p, std::uint8_t* image) {
  // The order of this list is the file layout: 14 values of 2 bytes fill offsets 4 to 31, and
  // decode_params_image lists the same fields in the same order.
  const std::int16_t head[] = {p.is_pca,        p.covariance,      p.weight_var,    p.label_var,
                               p.n_active_vars, p.n_supp_vars,     p.n_active_cols, p.n_supp_cols,
                               p.n_vars_total,  p.n_cols_total,    p.n_active_groups,
                               p.n_supp_groups, p.ca_mode,         p.tmp_record_size};
  store_u32(image, 0);
  std::uint8_t* at = image + 4;
  for (std::int16_t v : head) {
    store_u16(at, static_cast<std::uint16_t>(v));
    at += 2;
  }
  store_u32(image + 32, static_cast<std::uint32_t>(p.n_active_objects));
  store_u32(image + 36, static_cast<std::uint32_t>(p.n_supp_objects));
  store_u16(image + 40, static_cast<std::uint16_t>(p.n_factors_saved));
  store_u16(image + 42, static_cast<std::uint16_t>(p.n_factors_objects));
  store_u16(image + 44, static_cast<std::uint16_t>(p.n_factors_variables));
  store_u16(image + 46, static_cast<std::uint16_t>(p.n_factors_plane));
}

void decode_params_image(const std::uint8_t* image, FactorialParams& p) {
  std::int16_t* head[] = {&p.is_pca,        &p.covariance,   &p.weight_var,    &p.label_var,
                          &p.n_active_vars, &p.n_supp_vars,  &p.n_active_cols, &p.n_supp_cols,
                          &p.n_vars_total,  &p.n_cols_total, &p.n_active_groups,
                          &p.n_supp_groups, &p.ca_mode,      &p.tmp_record_size};
  p.data_set = nullptr;
  const std::uint8_t* at = image + 4;
  for (std::int16_t* v : head) {
    *v = static_cast<std::int16_t>(load_u16(at));
    at += 2;
  }
  p.n_active_objects = static_cast<std::int32_t>(load_u32(image + 32));
  p.n_supp_objects = static_cast<std::int32_t>(load_u32(image + 36));
  p.n_factors_saved = static_cast<std::int16_t>(load_u16(image + 40));
  p.n_factors_objects = static_cast<std::int16_t>(load_u16(image + 42));
  p.n_factors_variables = static_cast<std::int16_t>(load_u16(image + 44));
  p.n_factors_plane = static_cast<std::int16_t>(load_u16(image + 46));
}

bool write_pcs_head(std::FILE* file, const std::string& matrix_path, const std::string& plane_path,
                    const FactorialParams& params, const std::vector<ColumnName>& names) {
  ByteWriter out(file);
  if (!write_path(out, matrix_path) || !write_path(out, plane_path)) return false;
  std::uint8_t image[FACTORIAL_PARAMS_IMAGE_SIZE];
  encode_params_image(params, image);
  out.bytes(image, sizeof image);
  // No count is written with the names; the reader takes it from n_cols_total, which must
  // therefore equal names.size().
  for (const ColumnName& name : names) out.bytes(name.data(), name.size());
  return out.ok();
}

long pcs_params_offset(const std::string& matrix_path, const std::string& plane_path) {
  // Each path takes 2 length bytes, its text and a terminator: paths of 5 and 4 bytes put the
  // image at 2 + 6 + 2 + 5 = 15.
  return static_cast<long>(2 + matrix_path.size() + 1 + 2 + plane_path.size() + 1);
}

bool rewrite_pcs_params(std::FILE* file, long offset, const FactorialParams& params) {
  std::uint8_t image[FACTORIAL_PARAMS_IMAGE_SIZE];
  encode_params_image(params, image);
  if (std::fseek(file, offset, SEEK_SET) != 0) return false;
  ByteWriter out(file);
  out.bytes(image, sizeof image);
  // Flushing first makes a failed write show in the result; the seek then lets the caller go on
  // appending after the last record.
  return out.flush() && std::fseek(file, 0, SEEK_END) == 0;
}

bool read_pcs_head(std::FILE* file, PcsHead& head) {
  ByteReader in(file);
  if (!read_path(in, head.matrix_path) || !read_path(in, head.plane_path)) return false;
  std::uint8_t image[FACTORIAL_PARAMS_IMAGE_SIZE];
  if (!in.bytes(image, sizeof image)) return false;
  decode_params_image(image, head.params);
  // A negative count would skip the loop below and pass for a file without columns.
  if (head.params.n_cols_total < 0) return false;
  head.column_names.clear();
  for (int c = 0; c < head.params.n_cols_total; ++c) {
    ColumnName name{};
    if (!in.bytes(name.data(), name.size())) return false;
    // Forces a terminator into the 13th byte, so a damaged name yields at most 12 characters
    // instead of running past the buffer.
    name.back() = '\0';
    head.column_names.emplace_back(name.data());
  }
  return true;
}

}  // namespace kolm
