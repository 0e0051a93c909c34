/*
 * ProgramState keeps one object per type, made when first asked for, and resets it without moving
 * it. The tests cover default and custom resets, their order, and threads asking at once.
 */
#include "platform/program_state.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace kolm {
namespace {

struct Counter {
  int value = 7;
  std::string text = "default";
};

std::vector<std::string>& reset_log() {
  static std::vector<std::string> log;
  return log;
}

struct Early {
  int value = 1;
};
struct Late {
  int value = 2;
};

TEST(ProgramStateTest, PartsStartWithDefaultsAndResetInPlace) {
  ProgramState state;
  Counter& counter = state.part<Counter>();
  EXPECT_EQ(counter.value, 7);
  counter.value = 42;
  counter.text = "changed";
  EXPECT_EQ(&state.part<Counter>(), &counter);  // one part per type
  state.reset();
  // References held across a reset stay valid and see the defaults.
  EXPECT_EQ(counter.value, 7);
  EXPECT_EQ(counter.text, "default");
}

TEST(ProgramStateTest, CustomResetsRunLatestFirst) {
  ProgramState state;
  reset_log().clear();
  // The reset function is handed over with the first request; the later part<Early>() calls
  // without one reach the same object. Early is asked for first, so it is reset last.
  state.part<Early>([](void* p) {
    reset_log().push_back("early");
    static_cast<Early*>(p)->value = 1;
  }).value = 10;
  state.part<Late>([](void*) { reset_log().push_back("late"); }).value = 20;
  state.reset();
  EXPECT_EQ(reset_log(), (std::vector<std::string>{"late", "early"}));
  EXPECT_EQ(state.part<Early>().value, 1);
  EXPECT_EQ(state.part<Late>().value, 20);  // its reset keeps what it holds
}

TEST(ProgramStateTest, ThreadsRacingForAPartGetTheSameObject) {
  struct Shared {
    int value = 0;
  };
  ProgramState state;
  // Each thread writes only its own slot, so the vector needs no lock; the joins come before the
  // slots are compared.
  std::vector<Shared*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &state.part<Shared>(); });
  for (auto& t : threads) t.join();
  for (Shared* p : seen) EXPECT_EQ(p, seen[0]);
}

}  // namespace
}  // namespace kolm
