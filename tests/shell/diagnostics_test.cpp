#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/status.h"

namespace kolm {
namespace {

// A worker's messages never reach the GUI thread's text, and a run's scope catches what the run
// says and gives the thread its own text back afterwards.
TEST(Diagnostics, BelongToTheirThreadAndRun) {
  set_message("gui");
  std::string seen_by_worker;
  std::thread worker([&seen_by_worker] {
    seen_by_worker = diagnostics().text();
    for (int i = 0; i < 1000; ++i) append_message("w");
  });
  for (int i = 0; i < 1000; ++i) append_message("g");
  worker.join();
  EXPECT_TRUE(seen_by_worker.empty());
  EXPECT_EQ(diagnostics().text(), "gui" + std::string(1000, 'g'));

  Diagnostics run;
  {
    DiagnosticsScope scope(run);
    set_message("run failed");
    Diagnostics inner;
    {
      DiagnosticsScope nested(inner);
      append_message("inner");
    }
    append_message(": twice");
  }
  EXPECT_EQ(run.text(), "run failed: twice");
  EXPECT_EQ(diagnostics().text(), "gui" + std::string(1000, 'g'));

  run.set(std::string(MESSAGE_BUFFER_SIZE + 10, 'x'));
  EXPECT_EQ(run.text().size(), static_cast<size_t>(MESSAGE_BUFFER_SIZE - 1));
  diagnostics().clear();
}

}  // namespace
}  // namespace kolm
