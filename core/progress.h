#pragma once
// How a long pass (reading a data file, the factorial data pass, the results) says how far it has
// come and learns whether to go on. The GUI and kolmbatch --progress give their own; without one a
// pass runs to its end.

#include <cstdint>

namespace kolm {

class Progress {
 public:
  virtual ~Progress() = default;
  // units done of total (0 when the total is not known) in the named stage; false asks the pass
  // to stop, which it does as a failure that leaves every earlier file as it was.
  virtual bool advance(const char* stage, std::int64_t done, std::int64_t total) = 0;
};

constexpr std::int64_t PROGRESS_STEP = 4096;  // units between two calls, so the loops stay cheap
constexpr int STOPPED_MESSAGE = 864;          // "Stopped at the user's request."

// True when the pass may go on; asks progress once every PROGRESS_STEP units.
inline bool go_on(Progress* progress, const char* stage, std::int64_t done, std::int64_t total) {
  return progress == nullptr || done % PROGRESS_STEP != 0 || progress->advance(stage, done, total);
}

}  // namespace kolm
