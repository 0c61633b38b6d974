#include "driver/pool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace quorvex {

void run_ordered(const OrderedRun& run) {
  std::mutex m;
  // Each waiter is woken only by what it waits for: a worker by room to
  // start a batch (a task reported or a batch taken that leaves room for the
  // next: one worker), the caller by the task it reports next, a worker held
  // by an earlier task by any task's end while one is held.
  std::condition_variable room, turn, earlier;
  std::vector<char> done(run.count, 0);
  size_t next = 0, reported = 0;
  size_t held = 0;  // workers waiting for an earlier task

  // The batch that starts at `next` ends at `next_end`; it is taken whole
  // once it fits in the window.
  const auto batch_end = [&](size_t i) {
    const size_t end = run.batch_end ? run.batch_end(i) : i + 1;
    return std::clamp(end, i + 1, std::min(run.count, i + std::max<size_t>(run.window, 1)));
  };
  size_t next_end = run.count > 0 ? batch_end(0) : 0;

  auto work = [&](unsigned worker) {
    std::unique_lock lock(m);
    for (;;) {
      room.wait(lock, [&] { return next >= run.count || next_end <= reported + run.window; });
      if (next >= run.count) {
        room.notify_one();  // pass the end on
        return;
      }
      const size_t first = next, end = next_end;
      next = end;
      if (next < run.count) {
        next_end = batch_end(next);
        if (next_end <= reported + run.window) room.notify_one();  // room for one more batch
      }
      for (size_t i = first; i < end; ++i) {
        if (const size_t a = run.after(i); a != kNoTask && !done[a]) {
          ++held;
          earlier.wait(lock, [&] { return done[a] != 0; });
          --held;
        }
        lock.unlock();
        run.task(i, i % run.window, worker);
        lock.lock();
        done[i] = 1;
        if (i == reported) turn.notify_one();
        if (held != 0) earlier.notify_all();
      }
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(run.workers);
  for (unsigned w = 0; w < run.workers; ++w) {
    try {
      threads.emplace_back(work, w);
    } catch (const std::system_error&) {
      break;  // the system gives no more threads: those there are do the work
    }
  }
  if (threads.empty()) {
    for (size_t r = 0; r < run.count; ++r) {
      run.task(r, r % run.window, 0);
      run.report(r, r % run.window);
    }
    return;
  }
  for (size_t r = 0; r < run.count; ++r) {
    {
      std::unique_lock lock(m);
      turn.wait(lock, [&] { return done[r] != 0; });
    }
    run.report(r, r % run.window);
    bool fits = false;
    {
      const std::lock_guard lock(m);
      reported = r + 1;
      fits = next >= run.count || next_end <= reported + run.window;
    }
    if (fits) room.notify_one();
  }
  room.notify_all();
  for (std::thread& t : threads) t.join();
}

}  // namespace quorvex
