#pragma once
// The .PCS file: what a factorial analysis leaves for the clustering. Two paths (the analysis
// matrix file and the plane file), the 48-byte image of FactorialParams, the column names, and,
// when object coordinates are kept, their records (pcs_objects). All fields little-endian.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/byte_io.h"

namespace kolm {

struct DataSet;

// Table kind of a correspondence analysis; always CA_MODE_UNDECIDED (1) for principal components.
enum CaMode : int { CA_MODE_UNDECIDED = 1, CA_MODE_COUNT = 2, CA_MODE_CATEGORIAL = 4 };

constexpr int SHORT_NAME_SIZE = 13;           // bytes of one column_names buffer, terminator included
constexpr int FACTORIAL_PARAMS_IMAGE_SIZE = 48;  // bytes of the parameters' image in the .PCS file
constexpr int MAX_FACTORS = 6;                // factors a table page pair or a plane file can show
constexpr int MAX_COLUMNS = 32767;            // columns counted in the 16-bit fields

// The parameters of a factorial analysis, as the .PCS file keeps them for the clustering.
struct FactorialParams {
  DataSet* data_set = nullptr;  // stored as 0 in the file image: a memory reference means nothing there
  std::int16_t is_pca = 1;
  std::int16_t covariance = 0;
  std::int16_t weight_var = -1;
  std::int16_t label_var = -1;
  std::int16_t n_active_vars = 0;
  std::int16_t n_supp_vars = 0;
  std::int16_t n_active_cols = 0;
  std::int16_t n_supp_cols = 0;
  std::int16_t n_vars_total = 0;
  std::int16_t n_cols_total = 0;
  std::int16_t n_active_groups = 0;
  std::int16_t n_supp_groups = 0;
  std::int16_t ca_mode = CA_MODE_UNDECIDED;
  std::int16_t tmp_record_size = 0;
  std::int32_t n_active_objects = 0;
  std::int32_t n_supp_objects = 0;
  std::int16_t n_factors_saved = 0;
  std::int16_t n_factors_objects = 0;
  std::int16_t n_factors_variables = 0;
  std::int16_t n_factors_plane = 0;
};

using ColumnName = std::array<char, SHORT_NAME_SIZE>;  // at most 12 bytes of text, zero-terminated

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
