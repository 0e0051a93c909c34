#pragma once
// The little-endian value fields of a cache record, read and written with one load or store where
// the machine is little-endian, for the passes that touch every value of every case (the
// byte-by-byte codec of platform/byte_io.h serves the other machines).

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/byte_io.h"

namespace kolm {

inline double record_double(const unsigned char* at) {
  if constexpr (std::endian::native != std::endian::little) return get_le_double(at);
  double x;
  std::memcpy(&x, at, sizeof x);
  return x;
}

inline std::int32_t record_int32(const unsigned char* at) {
  if constexpr (std::endian::native != std::endian::little) return get_le32(at);
  std::int32_t k;
  std::memcpy(&k, at, sizeof k);
  return k;
}

inline void put_record_double(unsigned char* at, double x) {
  if constexpr (std::endian::native != std::endian::little) return put_le_double(at, x);
  std::memcpy(at, &x, sizeof x);
}

inline void put_record_int32(unsigned char* at, std::int32_t k) {
  if constexpr (std::endian::native != std::endian::little) return put_le32(at, k);
  std::memcpy(at, &k, sizeof k);
}

}  // namespace kolm
