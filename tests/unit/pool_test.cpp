// The ordered job pool: tasks reported in their order whatever order they
// end in, a task that waits for an earlier one starting only after it ended,
// no more tasks started ahead of the one reported than the window, and a
// batch run by one worker in its order (one longer than the window cut).
#include "driver/pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace quorvex {
namespace {

TEST(OrderedPool, ReportsInOrderAndKeepsWaits) {
  struct Case {
    size_t count;
    unsigned workers;
    size_t window;
    size_t every;  // task i waits for task i - every when i % 3 == 0 (0: none)
    size_t batch;  // tasks in batches of this many (0: none)
  };
  const std::vector<Case> cases = {
      {0, 4, 16, 0, 0},   {1, 4, 16, 0, 0},   {500, 1, 4, 0, 0},  {500, 8, 32, 0, 0},
      {500, 8, 32, 1, 0}, {500, 8, 32, 7, 0}, {500, 3, 3, 2, 0},  {200, 16, 64, 50, 0},
      {500, 8, 64, 0, 7}, {500, 8, 64, 1, 8}, {500, 4, 32, 40, 5}, {300, 8, 6, 2, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " tasks, " << c.workers << " workers, window " << c.window
                                    << ", waits " << c.every << ", batches " << c.batch);
    std::vector<std::atomic<int>> started(c.count), ended(c.count);
    std::atomic<size_t> reported{0};
    std::atomic<size_t> most_ahead{0};
    std::vector<size_t> order;
    std::vector<size_t> slots(c.count, 0);
    std::vector<unsigned> workers(c.count, 0);
    std::mutex m;
    OrderedRun run;
    run.count = c.count;
    run.workers = c.workers;
    run.window = c.window;
    auto after = [&](size_t i) { return c.every != 0 && i % 3 == 0 && i >= c.every ? i - c.every : kNoTask; };
    run.after = after;
    if (c.batch != 0) run.batch_end = [&](size_t i) { return std::min(c.count, (i / c.batch + 1) * c.batch); };
    std::atomic<int> clock{0};
    run.task = [&](size_t i, size_t slot, unsigned worker) {
      EXPECT_LT(worker, c.workers);
      started[i] = ++clock;
      const size_t ahead = i - std::min(i, reported.load());
      for (size_t seen = most_ahead.load(); ahead > seen && !most_ahead.compare_exchange_weak(seen, ahead);) {
      }
      // Tasks end in a scrambled order.
      std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 200));
      slots[i] = slot;
      workers[i] = worker;
      ended[i] = ++clock;
    };
    run.report = [&](size_t i, size_t slot) {
      EXPECT_NE(ended[i].load(), 0);
      EXPECT_EQ(slot, i % c.window);
      EXPECT_EQ(slots[i], slot);
      const std::lock_guard lock(m);
      order.push_back(i);
      reported = i + 1;
    };
    run_ordered(run);
    ASSERT_EQ(order.size(), c.count);
    for (size_t i = 0; i < c.count; ++i) {
      EXPECT_EQ(order[i], i);
      if (const size_t a = after(i); a != kNoTask) {
        EXPECT_GT(started[i].load(), ended[a].load()) << "task " << i;
      }
      if (c.batch != 0 && c.batch <= c.window && i % c.batch != 0) {
        EXPECT_EQ(workers[i], workers[i - 1]) << "task " << i;
        EXPECT_GT(started[i].load(), ended[i - 1].load()) << "task " << i;
      }
    }
    EXPECT_LT(most_ahead.load(), c.window);
  }
}

}  // namespace
}  // namespace quorvex
