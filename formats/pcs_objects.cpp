/*
 * Reads the object records at the end of a .PCS file, from the position where the head stops. The
 * calls follow the file: read_pcs_summary, then read_pcs_objects, then read_pcs_spreads for
 * principal components. pcs_records_fit belongs between the first two and puts the position back
 * where it found it. read_pcs_objects depends on the record length that read_pcs_summary has
 * checked.
 */
#include "formats/pcs_objects.h"

#include "platform/byte_io.h"

namespace kolm {

bool read_pcs_summary(std::FILE* file, int f, PcsSummary& out) {
  ByteReader in(file);
  out.inertia = in.f64();
  out.label_width = in.i16();
  out.value_digits = in.i16();
  out.value_decimals = in.i16();
  out.record_length = in.i16();
  // A record is a label of Lo + 1 bytes, an 8-byte mass and f coordinates of 8 bytes: Lo = 12 and
  // f = 2 give 12 + 16 + 9 = 37.
  return in.ok() && f >= 1 && out.label_width >= 0 && out.record_length == out.label_width + 8 * f + 9;
}

bool pcs_records_fit(std::FILE* file, const PcsSummary& summary, std::int64_t count, int n_spreads) {
  if (count < 0 || n_spreads < 0) return false;
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(file);
  if (std::fseek(file, here, SEEK_SET) != 0 || end < here) return false;
  // Floating point keeps the product from overflowing, whatever count is passed.
  const long double needed = static_cast<long double>(count) * summary.record_length + 8.0L * n_spreads;
  return needed <= static_cast<long double>(end - here);
}

bool read_pcs_objects(std::FILE* file, const PcsSummary& summary, int f, std::int64_t count, PcsObjects& out) {
  out.count = 0;
  out.label_size = summary.label_width + 1;
  const std::size_t n = static_cast<std::size_t>(count);
  out.labels.assign(n * static_cast<std::size_t>(out.label_size), '\0');
  out.masses.assign(n, 0.0);
  out.coords.assign(n * static_cast<std::size_t>(f), 0.0);
  std::vector<std::uint8_t> record(static_cast<std::size_t>(summary.record_length));
  for (std::int64_t o = 0; o < count; ++o) {
    if (std::fread(record.data(), record.size(), 1, file) != 1) return false;
    char* label = out.labels.data() + o * out.label_size;
    // Copies at most Lo bytes; the field's last byte keeps the zero from assign, so the label
    // stays terminated.
    for (int i = 0; i < out.label_size - 1 && record[static_cast<std::size_t>(i)] != 0; ++i)
      label[i] = static_cast<char>(record[static_cast<std::size_t>(i)]);
    // With Lo = 12 the mass fills bytes 13 to 20 and the coordinates start at 21.
    const std::uint8_t* at = record.data() + out.label_size;
    out.masses[static_cast<std::size_t>(o)] = get_le_double(at);
    for (int k = 0; k < f; ++k) out.coords[static_cast<std::size_t>(o) * f + k] = get_le_double(at + 8 + 8 * k);
    // Counts whole records only, so after a short read count tells how many entries are valid.
    out.count = o + 1;
  }
  return true;
}

bool read_pcs_spreads(std::FILE* file, int n, std::vector<double>& out) {
  ByteReader in(file);
  out.assign(static_cast<std::size_t>(n), 0.0);
  for (double& v : out) v = in.f64();
  return in.ok();
}

}  // namespace kolm
