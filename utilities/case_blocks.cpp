/*
 * Chooses how many cases go in one block and advances several cache readers by that same block, so
 * record i belongs to the same case in each.
 */
#include "utilities/case_blocks.h"

#include <algorithm>

namespace kolm {

int block_cases_for(std::size_t record_size) {
  constexpr std::size_t MOST_BYTES = std::size_t{4} << 20;
  // Records of 8,192 bytes get at most 512 cases, exactly 4 MiB.
  int n = EXPR_BLOCK_CASES;
  while (n > 1 && record_size * static_cast<std::size_t>(n) > MOST_BYTES) n /= 2;
  return n;
}

int read_case_block(const std::vector<std::unique_ptr<CacheBlockReader>>& readers, RecordBlock& block,
                    std::array<int, MAX_NAMED_DATA_SETS>& counts) {
  int fewest = block.n;
  for (size_t k = 0; k < readers.size() && k < block.base.size(); ++k) {
    block.base[k] = readers[k]->next(counts[k]);
    fewest = std::min(fewest, counts[k]);
  }
  return fewest;
}

}  // namespace kolm
