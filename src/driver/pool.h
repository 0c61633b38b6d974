// Tasks run on several threads and reported one by one in their order, as a
// single thread would have run them. A task may have to wait for an earlier
// one to end (two inputs that write one output); a task starts only when
// few enough are finished and not yet reported, so that what waits to be
// reported stays small however many tasks there are. Tasks may be handed
// out in batches, so that workers tend to work apart (in other folders).
#pragma once

#include <cstddef>
#include <functional>

namespace quorvex {

inline constexpr size_t kNoTask = static_cast<size_t>(-1);

struct OrderedRun {
  size_t count = 0;     // tasks 0 .. count-1
  unsigned workers = 1;  // threads that run tasks beside the caller
  size_t window = 1;     // at most this many tasks started and not yet reported
  // The earlier task that task i waits for, or kNoTask.
  std::function<size_t(size_t)> after;
  // Where the batch of tasks starting at task i ends: tasks i .. end-1 go to
  // one worker, which runs them in their order. Null: one task at a time.
  std::function<size_t(size_t i)> batch_end;
  // Runs task i in slot i % window, on worker `worker` (0 .. workers-1);
  // must not throw.
  std::function<void(size_t i, size_t slot, unsigned worker)> task;
  // Reports task i from its slot, on the calling thread, in order.
  std::function<void(size_t i, size_t slot)> report;
};

void run_ordered(const OrderedRun& run);

}  // namespace quorvex
