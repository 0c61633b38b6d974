#include "driver/pool.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvex {

void run_ordered(const OrderedRun& run) {
  std::mutex m;
  std::condition_variable finished;  // a task ended
  std::condition_variable room;      // a task was reported
  std::vector<char> done(run.count, 0);
  size_t next = 0, reported = 0;

  auto work = [&] {
    std::unique_lock lock(m);
    for (;;) {
      room.wait(lock, [&] { return next >= run.count || next < reported + run.window; });
      if (next >= run.count) return;
      const size_t i = next++;
      if (const size_t a = run.after(i); a != kNoTask) finished.wait(lock, [&] { return done[a] != 0; });
      lock.unlock();
      run.task(i, i % run.window);
      lock.lock();
      done[i] = 1;
      finished.notify_all();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(run.workers);
  for (unsigned w = 0; w < run.workers; ++w) threads.emplace_back(work);
  for (size_t r = 0; r < run.count; ++r) {
    {
      std::unique_lock lock(m);
      finished.wait(lock, [&] { return done[r] != 0; });
    }
    run.report(r, r % run.window);
    {
      const std::lock_guard lock(m);
      reported = r + 1;
    }
    room.notify_all();
  }
  for (std::thread& t : threads) t.join();
}

}  // namespace quorvex
