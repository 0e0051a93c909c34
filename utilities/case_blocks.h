#pragma once
// Reading case i of several data sets together, a block of cases at a time, for the passes that
// evaluate expressions over blocks (expression_block.h): conditions, selection and the merge.

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "formats/cache_block_reader.h"
#include "utilities/expression_block.h"

namespace kolm {

// Cases per block when the widest record a pass reads has record_size bytes: EXPR_BLOCK_CASES,
// or a smaller power of two (so that blocks still end on every PROGRESS_STEP) that keeps one block
// of very wide records within a few megabytes.
int block_cases_for(std::size_t record_size);

// Reads the next block.n cases from every reader (reader k into block.base[k], the number of
// cases it had into counts[k]). Returns the fewest cases a reader had: block.n unless a cache
// ends early.
int read_case_block(const std::vector<std::unique_ptr<CacheBlockReader>>& readers, RecordBlock& block,
                    std::array<int, MAX_NAMED_DATA_SETS>& counts);

}  // namespace kolm
