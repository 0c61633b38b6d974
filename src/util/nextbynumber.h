// Entries given in order, each a number and a value; then, in the same
// order, each entry's answer: the value of the next entry that carries the
// same number, or Value{} when no later entry does.
//
//   NextByNumber<int> next;
//   next.add(5, 10);
//   next.add(7, 20);
//   next.add(5, 30);
//   next.finish();
//   next.take();  // 30
//   next.take();  // 0: no later 7
//   next.take();  // 0
//
// next_by_number_plain below is the plain definition, a look ahead from each
// entry.
//
// Every entry's answer has its place in one array, in the order of add().
// The first entry of a number is nobody's answer, so its value is asked for
// (for SubSonic, a line's stop time read) only where its number may have
// come before.
//
// Numbers from 0 to 2^20 - 1, where scripts count, are answered as they
// come: a table by number holds the place of the last entry with each
// number, and the next entry with that number writes its value there.
//
// Other numbers (below 0, or from 2^20 on) are rare. Such an entry keeps its
// own value in its place, and a pair (number, place), until finish(): there
// the pairs are put in order by the high 16 bits of their numbers (a
// counting sort) and each high half's entries are read backwards with a
// table by the low 16 bits, where each entry takes the value of the one read
// before it with its number and leaves its own. Whether such a number may
// have come before is a bit by its low 20 bits: a false yes costs only a
// value asked for, never a wrong answer. No hashing: each step takes
// constant time, whatever the numbers.
//
// Memory, for a Value of 8 bytes: 8 bytes an entry, beside the table of 4
// bytes a number, which grows with the largest number up to 4 MB; an entry
// of an other number takes 8 bytes more for its pair, and 4 more in
// finish() for the order. An array that doubles is alive twice for the
// moment it moves: 24 bytes an entry at most (20 in finish), beside 128 KB
// of bits from the first other number on and 1.25 MB of tables in finish().
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "util/host.h"

namespace quorvex {

namespace detail {

// An array of trivially copyable items that grows, doubling, and moves at
// each doubling: into whole large pages once it takes 2 MB or more (a page
// fault for every 2 MB of it rather than for every 4 KB).
template <class T>
class GrowingArray {
  static_assert(std::is_trivially_copyable_v<T>, "items are zeroed and moved as bytes");

 public:
  GrowingArray() = default;
  GrowingArray(const GrowingArray&) = delete;
  GrowingArray& operator=(const GrowingArray&) = delete;
  ~GrowingArray() { release(); }

  size_t size() const { return size_; }
  T& operator[](size_t i) { return items_[i]; }
  [[gnu::always_inline]] void push_back(const T& item) {
    if (size_ == capacity_) [[unlikely]] reserve(size_ + 1);
    items_[size_++] = item;
  }
  // Grows to n items; the new ones are zero bytes.
  void grow_zeroed(size_t n) {
    reserve(n);
    std::memset(static_cast<void*>(items_ + size_), 0, (n - size_) * sizeof(T));
    size_ = n;
  }

 private:
  static constexpr size_t kLargePage = size_t{2} << 20;

  [[gnu::noinline]] void reserve(size_t n) {
    if (n <= capacity_) return;
    size_t bytes = std::max({n, 2 * capacity_, 4096 / sizeof(T)}) * sizeof(T);
    const bool large = bytes >= kLargePage;
    if (large) bytes = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* const p = large ? ::operator new(bytes, std::align_val_t{kLargePage}) : ::operator new(bytes);
    if (large) {
      for (size_t page = 0; page < bytes; page += kLargePage)
        host::advise_large_pages(static_cast<char*>(p) + page, kLargePage);
    }
    if (size_ != 0) std::memcpy(p, items_, size_ * sizeof(T));
    release();
    items_ = static_cast<T*>(p);
    capacity_ = bytes / sizeof(T);
    large_ = large;
  }
  void release() {
    if (large_) ::operator delete(items_, std::align_val_t{kLargePage});
    else ::operator delete(items_);
  }

  T* items_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  bool large_ = false;
};

}  // namespace detail

template <class Value>
class NextByNumber {
 public:
  // Building: every entry, in order.
  void add(int32_t number, const Value& value) {
    add(number, [&value] { return value; });
  }
  // The same, where the value takes work: value_of() is asked only where it
  // may be an answer, and always for a number from 0 to 2^20 - 1 that came
  // before.
  template <class ValueOf>
  [[gnu::always_inline]] void add(int32_t number, ValueOf value_of) requires std::is_invocable_r_v<Value, ValueOf> {
    const auto n = static_cast<uint32_t>(number);
    if (answers_.size() == kPlaces) [[unlikely]] throw std::length_error("more entries than places");
    const auto place = static_cast<uint32_t>(answers_.size());
    if (n < kCounted) [[likely]] {
      if (n >= last_.size()) [[unlikely]] grow_table(n);
      uint32_t& last = last_[n];  // one more than its place, or 0
      if (last != 0) answers_[last - 1] = value_of();
      last = place + 1;
      answers_.push_back(Value{});
    } else {
      answers_.push_back(seen(n) ? value_of() : Value{});
      others_.push_back(Other{n, place});
    }
  }

  // Once every entry is in: the entries of other numbers, put in order by
  // the high 16 bits of their numbers (in the order of add() within each),
  // are read backwards a high half at a time, with a table by the low 16
  // bits that holds the value of the entry read last with them and its high
  // half: the answer of the entry now read, if of the same high half.
  void finish() {
    const size_t n = others_.size();
    if (n == 0) return;
    std::vector<uint32_t> end(kHalves);  // by high half: where its entries begin, then end
    for (size_t k = 0; k < n; ++k) ++end[others_[k].number >> 16];
    for (uint32_t h = 0, begin = 0; h < kHalves; ++h) begin += std::exchange(end[h], begin);
    const std::unique_ptr<uint32_t[]> order(new uint32_t[n]);  // entries of others_, by high half
    for (size_t k = 0; k < n; ++k) order[end[others_[k].number >> 16]++] = static_cast<uint32_t>(k);
    std::vector<Later> later(kHalves);  // by low half
    for (uint32_t h = 0, begin = 0; h < kHalves; begin = end[h++]) {
      for (uint32_t i = end[h]; i-- > begin;) {
        const Other& o = others_[order[i]];
        Later& l = later[o.number & 0xFFFF];
        Value& answer = answers_[o.place];  // its own value, then its answer
        const Value next = l.half == h + 1 ? l.value : Value{};
        l = Later{answer, h + 1};
        answer = next;
      }
    }
  }

  // Answering: each entry's answer in the order of add(); Value{} past the
  // last one.
  Value take() { return taken_ < answers_.size() ? answers_[taken_++] : Value{}; }

 private:
  static constexpr uint32_t kCounted = uint32_t{1} << 20;
  static constexpr size_t kPlaces = UINT32_MAX;  // places + 1 are kept in 32 bits
  static constexpr uint32_t kHalves = uint32_t{1} << 16;

  struct Other {
    uint32_t number;
    uint32_t place;
  };
  struct Later {
    Value value;
    uint32_t half;  // one more than the high half it was read in; 0 for none
  };

  // The table grows with the numbers, doubling up to kCounted.
  [[gnu::noinline]] void grow_table(uint32_t n) {
    last_.grow_zeroed(std::max<size_t>(n + 1, std::min<size_t>(std::max<size_t>(2 * last_.size(), 4096), kCounted)));
  }

  // Whether an other number may have come before; marks it as come.
  bool seen(uint32_t n) {
    if (seen_.empty()) seen_.resize(kCounted / 64);
    uint64_t& word = seen_[n % kCounted / 64];
    const uint64_t bit = uint64_t{1} << (n % 64);
    const bool was = (word & bit) != 0;
    word |= bit;
    return was;
  }

  detail::GrowingArray<Value> answers_;  // by place
  detail::GrowingArray<uint32_t> last_;  // by number from 0 to kCounted - 1
  detail::GrowingArray<Other> others_;   // the entries of other numbers, in order
  std::vector<uint64_t> seen_;           // a bit by the low 20 bits of those numbers
  size_t taken_ = 0;
};

// The plain definition: each entry's answer found by looking ahead.
template <class Value>
std::vector<Value> next_by_number_plain(const std::vector<std::pair<int32_t, Value>>& entries) {
  std::vector<Value> answers(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    for (size_t j = i + 1; j < entries.size(); ++j) {
      if (entries[j].first == entries[i].first) {
        answers[i] = entries[j].second;
        break;
      }
    }
  }
  return answers;
}

}  // namespace quorvex
