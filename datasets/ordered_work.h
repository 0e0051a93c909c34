#pragma once
// Work shared among threads and taken back in order: fill() readies the next slot on this
// thread, work() runs on any thread, take() gets the slots back on this thread in the order they
// were filled. A fixed number of slots is in flight, so memory does not grow with the input.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kolm {

// Runs until fill() has no more or take() says stop (then false). threads below 2 (or threads
// the system refuses) run everything on this thread, in the same order.
template <class Slot, class Fill, class Work, class Take>
bool run_in_order(int threads, Fill&& fill, Work&& work, Take&& take) {
  const auto inline_run = [&]() {
    Slot slot;
    while (fill(slot)) {
      work(slot);
      if (!take(slot)) return false;
    }
    return true;
  };
  if (threads < 2) return inline_run();
  const size_t count = static_cast<size_t>(threads) * 2 + 1;
  std::vector<Slot> slots(count);
  std::vector<char> ready(count, 0);
  std::deque<size_t> queue;
  std::mutex mutex;
  std::condition_variable queued;
  std::condition_variable done;
  bool quit = false;
  const auto worker = [&]() {
    for (;;) {
      size_t k = 0;
      {
        std::unique_lock<std::mutex> lock(mutex);
        queued.wait(lock, [&]() { return quit || !queue.empty(); });
        if (queue.empty()) return;
        k = queue.front();
        queue.pop_front();
      }
      work(slots[k]);
      {
        std::lock_guard<std::mutex> lock(mutex);
        ready[k] = 1;
      }
      done.notify_one();
    }
  };
  std::vector<std::thread> pool;
  const auto stop_pool = [&]() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      quit = true;
      queue.clear();
    }
    queued.notify_all();
    for (std::thread& t : pool) t.join();
  };
  try {
    for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
  } catch (const std::system_error&) {
    stop_pool();
    return inline_run();
  }
  size_t filled = 0;
  size_t taken = 0;
  bool more = true;
  bool ok = true;
  while (ok) {
    while (more && filled - taken < count) {
      const size_t k = filled % count;
      if (!fill(slots[k])) {
        more = false;
        break;
      }
      {
        std::lock_guard<std::mutex> lock(mutex);
        ready[k] = 0;
        queue.push_back(k);
      }
      queued.notify_one();
      ++filled;
    }
    if (taken == filled) break;
    const size_t k = taken % count;
    {
      std::unique_lock<std::mutex> lock(mutex);
      done.wait(lock, [&]() { return ready[k] != 0; });
    }
    ok = take(slots[k]);
    ++taken;
  }
  stop_pool();
  return ok;
}

}  // namespace kolm
