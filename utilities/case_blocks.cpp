#include "utilities/case_blocks.h"

namespace kolm {

int block_cases_for(std::size_t record_size) {
  constexpr std::size_t MOST_BYTES = std::size_t{4} << 20;
  int n = EXPR_BLOCK_CASES;
  while (n > 1 && record_size * static_cast<std::size_t>(n) > MOST_BYTES) n /= 2;
  return n;
}

int read_case_block(const std::vector<std::unique_ptr<CacheBlockReader>>& readers, RecordBlock& block) {
  int shortest = block.n;
  int ends = -1;
  for (size_t k = 0; k < readers.size() && k < block.base.size(); ++k) {
    int count = 0;
    block.base[k] = readers[k]->next(count);
    if (count < shortest) {
      shortest = count;
      ends = static_cast<int>(k);
    }
  }
  return ends;
}

}  // namespace kolm
