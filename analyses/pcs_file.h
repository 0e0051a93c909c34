#pragma once
// The .PCS file: what a factorial analysis leaves for the clustering. Two paths (the analysis
// matrix file and the plane file), the 48-byte image of FactorialParams, the column names, and,
// when object coordinates are kept, their records (pcs_objects). All fields little-endian.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "analyses/factorial_params.h"
#include "platform/byte_io.h"

namespace kolm {

// Creates (truncating) a binary file readable and writable by its owner only, opened for
// reading and writing with a large buffer; null when it cannot be created.
FilePtr create_private_file(const std::string& path);

// The 48-byte image; data_set is written as 0 since a memory reference means nothing in a file.
void encode_params_image(const FactorialParams& params, std::uint8_t* image);
void decode_params_image(const std::uint8_t* image, FactorialParams& params);

// Writes the two paths, the parameters and the column names; false on a write failure.
bool write_pcs_head(std::FILE* file, const std::string& matrix_path, const std::string& plane_path,
                    const FactorialParams& params, const std::vector<ColumnName>& names);
// Offset of the parameters' image: after the two length-prefixed paths.
long pcs_params_offset(const std::string& matrix_path, const std::string& plane_path);
// Rewrites the image in place and moves back to the end of the file.
bool rewrite_pcs_params(std::FILE* file, long offset, const FactorialParams& params);

// What a reader finds at the head of a .PCS file.
struct PcsHead {
  std::string matrix_path;
  std::string plane_path;
  FactorialParams params;
  std::vector<std::string> column_names;
};
// False on a short or inconsistent head.
bool read_pcs_head(std::FILE* file, PcsHead& head);

}  // namespace kolm
