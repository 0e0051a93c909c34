#pragma once
// Reading a data file (delimited or in fixed columns) into the column cache, with the error
// listing "errors" in the scratch folder and the variables' statistics gathered in the same pass.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/progress.h"
#include "datasets/data_set.h"

namespace kolm {

constexpr int MAX_ID_WIDTH = 255;  // longest ID text kept in the cache
constexpr int EARLY_STOP_ERRORS = 10;

// What an earlier pass over a delimited file found: its records after the heading line and the
// widest trimmed text of each field (0-based field index). Given only for a file whose every
// record has all the fields, it stands for the reader's own measuring pass.
struct MeasuredFields {
  std::int32_t records = 0;
  std::vector<int> widths;
};

// How a reading shares its work: the file is cut into chunks of whole lines, about chunk_bytes
// each and with at most record_bytes of cache records, built on threads (0: as many as the
// machine has cores; 1: all on the calling thread). The cache, the listing and the statistics are
// the same whatever the plan.
struct ReadingPlan {
  int threads = 0;
  size_t chunk_bytes = size_t{1} << 20;
  size_t record_bytes = size_t{8} << 20;
};
// The plan of every later reading (tests and the fuzz targets try others).
void set_reading_plan(const ReadingPlan& plan);
const ReadingPlan& reading_plan();
// The threads a reading uses: the plan's, or as many as the machine has cores.
int reading_threads();

// Reads data_path into a new cache. Returns -1 when no usable cache could be built (the failure
// has been reported), otherwise the number of errors listed (0 = clean). Afterwards the
// statistics, classes and output formats are set. progress may stop the reading (a failure).
int read_data_file(DataSet& data_set, Progress* progress = nullptr, const MeasuredFields* measured = nullptr);

// The error listing's path: scratch_dir + "errors".
std::string error_listing_path();

// Sets each variable's value_format (and value_format_fine) from its widths and decimals.
void set_output_formats(DataSet& data_set);

}  // namespace kolm
