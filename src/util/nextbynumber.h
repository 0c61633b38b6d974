// Entries given in order, each a number and a value; then, in the same
// order, each entry's answer: the value of the next entry that carries the
// same number, or Value{} when no later entry does.
//
//   NextByNumber<int> next;
//   next.add(5, 10);
//   next.add(7, 20);
//   next.add(5, 30);
//   next.finish();
//   next.take(5);  // 30
//   next.take(7);  // 0: no later 7
//   next.take(5);  // 0
//
// next_by_number_plain below is the plain definition, a look ahead from each
// entry.
//
// Numbers from 0 to 2^20 - 1, where scripts count, are answered as they
// come: a table by number holds the place of the last entry with each
// number, whose answer the value of a new entry with that number is. Such
// an entry keeps only its answer (sizeof(Value) bytes), beside the table of
// 4 bytes a number, which grows with the numbers up to 2^20 of them.
//
// Other numbers (below 0, or from 2^20 on) are kept with their values and
// answered in finish(), read backwards with a table by the low 16 bits of
// the number that holds the value of the entry read last with them: that is
// the answer of the entry now read, whose value then takes its place.
// Numbers are so read in groups of one high half each: all at once where
// the entries have but one; else a group at a time over the span of entries
// where it lies, passing over the other groups' entries there, while the
// spans overlap little, or else after a counting sort of the entries' places
// by high half. A few entries of more than one high half are sorted by
// number instead, as tables by half would be far larger than they are. Such
// an entry takes sizeof(Value) + 4 bytes, and 4 more in finish() where the
// counting sort is needed, beside tables that grow with the numbers up to a
// fixed size: 2^20 bits for seen(), and in finish() an answer per low half
// and a span (or a count) per high half.
//
// Each step takes constant time, whatever the numbers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

// An array of trivially copyable items that grows: from malloc, doubling
// in place where the system can (realloc), until it reaches its full size,
// where it moves into large pages (fewer page faults for a table that is
// filled at once). Its first `used` items are kept.
inline constexpr size_t kLargePage = size_t{2} << 20;
template <class T>
struct ArrayFree {
  bool large;
  void operator()(T* p) const {
    if (large) ::operator delete[](p, std::align_val_t{kLargePage});
    else std::free(p);
  }
};
template <class T>
using Array = std::unique_ptr<T[], ArrayFree<T>>;
// A full size of whole large pages.
template <class T>
Array<T> large_page_array(size_t n) {
  void* const p = ::operator new[](n * sizeof(T), std::align_val_t{kLargePage});
  for (size_t page = 0; page < n * sizeof(T); page += kLargePage)
    host::advise_large_pages(static_cast<char*>(p) + page, kLargePage);
  return Array<T>(static_cast<T*>(p), ArrayFree<T>{true});
}
template <class T>
Array<T> grow_array(Array<T> array, size_t used, size_t n, size_t full) {
  static_assert(std::is_trivially_copyable_v<T>, "items move by realloc and memcpy");
  if (n == full) {
    Array<T> large = large_page_array<T>(n);
    if (used != 0) std::memcpy(large.get(), array.get(), used * sizeof(T));
    return large;
  }
  void* const p = std::realloc(array.get(), n * sizeof(T));
  if (p == nullptr) throw std::bad_alloc();
  (void)array.release();
  return Array<T>(static_cast<T*>(p), ArrayFree<T>{false});
}

// Items kept in the order they come, in blocks of kPerBlock, each whole
// large pages (an item's size is a multiple of 4 bytes, so 2^19 of them are a
// multiple of 2 MB). The first block grows to that size as items come (a
// growing Array), so that a list of any size takes little more room than
// its items. Item i is so item i % kPerBlock of block i / kPerBlock. The
// items are read once more in their order through current() and pass(). A
// list holds at most kMaxItems (rounded down to whole blocks): a push beyond
// throws std::length_error.
template <class T, size_t kMaxItems = SIZE_MAX>
class Blocks {
 public:
  static constexpr int kBlockBits = 19;
  static constexpr size_t kPerBlock = size_t{1} << kBlockBits;

  // Inline, as it is called for every line of a script; a new block is out
  // of line.
  [[gnu::always_inline]] void push_back(const T& item) {
    if (fill_ == block_end_) [[unlikely]] new_block();
    *fill_++ = item;
    ++count_;
  }
  size_t size() const { return count_; }
  T& operator[](size_t i) { return blocks_[i >> kBlockBits].get()[i & (kPerBlock - 1)]; }
  // The item pushed last, of a list that has one.
  T& back() { return fill_[-1]; }

  // Block by block, for the passes of a reader of them all.
  size_t blocks() const { return blocks_.size(); }
  T* block(size_t b) { return blocks_[b].get(); }
  size_t in_block(size_t b) const { return b + 1 < blocks_.size() ? kPerBlock : count_ - b * kPerBlock; }
  template <class F>
  void each(F f) {
    for (size_t b = 0; b < blocks_.size(); ++b) {
      T* const first = block(b);
      for (T* e = first; e != first + in_block(b); ++e) f(*e);
    }
  }

  // Reading in order: the item at the turn, or null past the last one;
  // pass() moves the turn on from an item current() gave.
  T* current() {
    if (read_ == read_end_) [[unlikely]] {
      if (read_block_ >= blocks_.size()) return nullptr;
      read_ = block(read_block_);
      read_end_ = read_ + in_block(read_block_);
      ++read_block_;
      if (read_ == read_end_) return nullptr;
    }
    return read_;
  }
  void pass() { ++read_; }

 private:
  static_assert(kPerBlock * sizeof(T) % kLargePage == 0);
  static constexpr size_t kFirstBlock = 256;

  [[gnu::noinline]] void new_block() {
    if (blocks_.size() == 1 && count_ < kPerBlock) {  // the first block grows
      const size_t size = std::min(2 * count_, kPerBlock);
      blocks_[0] = grow_array(std::move(blocks_[0]), count_, size, kPerBlock);
      fill_ = block(0) + count_;
      block_end_ = block(0) + size;
      return;
    }
    if (count_ > kMaxItems - kPerBlock) throw std::length_error("more items than a list holds");
    blocks_.push_back(blocks_.empty() ? grow_array(Block(nullptr, ArrayFree<T>{false}), 0, kFirstBlock, kPerBlock)
                                      : large_page_array<T>(kPerBlock));
    fill_ = blocks_.back().get();
    block_end_ = fill_ + (blocks_.size() == 1 ? kFirstBlock : kPerBlock);
  }

  using Block = Array<T>;
  std::vector<Block> blocks_;
  T* fill_ = nullptr;       // where the next item goes
  T* block_end_ = nullptr;  // the end of its block
  size_t count_ = 0;
  // The turn of current(): the items left in its block, and the block after.
  T* read_ = nullptr;
  T* read_end_ = nullptr;
  size_t read_block_ = 0;
};

// Numbers from 0 to kNumbers - 1, answered as they come.
template <class Value>
class AnsweredAsTheyCome {
 public:
  static constexpr uint32_t kNumbers = uint32_t{1} << 20;

  bool seen(uint32_t number) const { return number < size_ && last_[number] != 0; }

  template <class ValueOf>
  [[gnu::always_inline]] void add(uint32_t number, ValueOf value_of) {
    if (number >= size_) [[unlikely]] grow_table(number);
    uint32_t& last = last_[number];
    if (last != 0) answer_of(last - 1) = value_of();
    answers_.push_back(Value{});
    last = static_cast<uint32_t>(answers_.size());
  }

  // The answer of the next entry, in the order of add().
  Value take() {
    Value* const answer = answers_.current();
    if (answer == nullptr) return Value{};
    answers_.pass();
    return *answer;
  }

 private:
  // Nearly always the entry just before.
  Value& answer_of(size_t place) { return place + 1 == answers_.size() ? answers_.back() : answers_[place]; }

  // The table grows with the numbers, doubling up to kNumbers (4 MB, in
  // large pages), so that it takes at most 8 bytes a number.
  [[gnu::noinline]] void grow_table(uint32_t number) {
    const size_t size = std::max<size_t>(number + 1, std::min<size_t>(std::max<size_t>(2 * size_, 4096), kNumbers));
    last_ = grow_array(std::move(last_), size_, size, kNumbers);
    std::memset(last_.get() + size_, 0, (size - size_) * sizeof(uint32_t));
    size_ = size;
  }

  Blocks<Value, UINT32_MAX> answers_;  // places + 1 are kept in 32 bits
  Array<uint32_t> last_{nullptr, ArrayFree<uint32_t>{false}};  // by number: one more than the place of its last entry, or 0
  size_t size_ = 0;
};

// Any numbers, answered in finish() by a backward pass.
template <class Value>
class AnsweredBackwards {
 public:
  // Whether an entry with this number may have been added already: never
  // false once one has. Numbers whose low 20 bits are alike share an answer.
  bool seen(int32_t number) const {
    const uint32_t bit = static_cast<uint32_t>(number) & (kSeenBits - 1);
    return bit / 64 < seen_.size() && (seen_[bit / 64] >> (bit % 64) & 1) != 0;
  }

  void add(int32_t number, const Value& value) {
    const auto n = static_cast<uint32_t>(number);
    mark_seen(n & (kSeenBits - 1));
    if (entries_.size() == 0) first_ = n;
    entries_.push_back(Entry{number, value});
    highs_differ_ |= (n ^ first_) >> 16;
  }

  // Each value moves to the entry before it with its number, and the last
  // entry of each number gets Value{}.
  void finish() {
    if (entries_.size() == 0) return;
    if (highs_differ_ != 0 && entries_.size() < kFew) {
      answer_few();
    } else {
      answer_by_low_half();
    }
  }

  // The answer of the entry at the turn, if it has this number; else
  // Value{}, leaving the turn where it was.
  Value take(int32_t number) {
    Entry* const e = entries_.current();
    if (e == nullptr || e->number != number) return Value{};
    entries_.pass();
    return e->value;
  }

 private:
  static constexpr uint32_t kSeenBits = uint32_t{1} << 20;
  static constexpr size_t kHalves = size_t{1} << 16;
  static constexpr size_t kFew = 1024;  // entries that answer_few() sorts

  struct Entry {
    int32_t number;
    Value value;
  };
  // For a low half, the value of the entry read last with it (the next one
  // in the order of add()) and the group it was read in; 0 is none.
  struct Later {
    Value value{};
    uint32_t group = 0;
  };

  // A few entries of more than one high half (a small script with numbers
  // far apart, or below 0): tables by half would be far larger than the
  // entries, so their places are sorted by number instead (in the order of
  // add() within a number), and each takes the value of the one after it.
  // A sort of fewer than kFew places takes at most 10 steps a place.
  void answer_few() {
    std::vector<std::pair<int32_t, uint32_t>> order;  // number, place
    order.reserve(entries_.size());
    uint32_t place = 0;
    entries_.each([&](Entry& e) { order.emplace_back(e.number, place++); });
    std::sort(order.begin(), order.end());
    for (size_t k = 0; k < order.size(); ++k) {
      const bool next = k + 1 < order.size() && order[k + 1].first == order[k].first;
      entries_[order[k].second].value = next ? entries_[order[k + 1].second].value : Value{};
    }
  }

  // The entries read backwards with a table by low half, a high half at a time.
  void answer_by_low_half() {
    if (highs_differ_ == 0) {
      // One group: by low half, the value of the entry read last with it,
      // which each entry read trades for its own.
      std::vector<Value> later(lows());
      for (size_t b = entries_.blocks(); b-- > 0;) {
        Entry* const first = entries_.block(b);
        for (Entry* e = first + entries_.in_block(b); e-- != first;)
          std::swap(later[static_cast<uint32_t>(e->number) & 0xFFFF], e->value);
      }
      return;
    }
    std::vector<Later> later(lows());  // by low half
    if (!by_spans(later)) {
      if (entries_.size() <= UINT32_MAX) by_high_half<uint32_t>(later);
      else by_high_half<uint64_t>(later);
    }
  }

  // The size of the table by low half: every low half where the entries
  // are many (the table is then small beside them), else one more than the
  // largest, so that a small script sets up little.
  size_t lows() {
    if (entries_.size() >= kHalves) return kHalves;
    uint32_t most = 0;
    entries_.each([&](Entry& e) { most = std::max(most, static_cast<uint32_t>(e.number) & 0xFFFF); });
    return size_t{most} + 1;
  }

  // The answer of `e` from the entry after it with its number, read before
  // it in `group`; then its own value waits for the entry before it.
  static void answer(Entry& e, std::vector<Later>& later, uint32_t group) {
    Later& l = later[static_cast<uint32_t>(e.number) & 0xFFFF];
    const Value next = l.group == group ? l.value : Value{};
    l.value = e.value;
    l.group = group;
    e.value = next;
  }

  // Entries whose high halves differ, where each high half keeps to a span
  // of the entries and the spans overlap little (as where numbers rise):
  // each group is read backwards over its span, passing over the other
  // groups' entries there. Returns false, having changed nothing, where the
  // spans would cover more than two readings of all entries.
  bool by_spans(std::vector<Later>& later) {
    constexpr size_t kNone = SIZE_MAX;
    std::vector<size_t> first(kHalves, kNone), last(kHalves, 0);
    size_t i = 0;
    entries_.each([&](Entry& e) {
      const uint32_t h = static_cast<uint32_t>(e.number) >> 16;
      if (first[h] == kNone) first[h] = i;
      last[h] = i++;
    });
    size_t spans = 0;
    for (size_t h = 0; h < kHalves; ++h)
      if (first[h] != kNone) spans += last[h] - first[h] + 1;
    if (spans > 2 * entries_.size()) return false;
    constexpr int kBits = Blocks<Entry>::kBlockBits;
    for (size_t h = 0; h < kHalves; ++h) {
      if (first[h] == kNone) continue;
      // Block by block, from the end of the span.
      for (size_t end = last[h] + 1; end > first[h];) {
        const size_t b = (end - 1) >> kBits, base = b << kBits;
        const size_t begin = std::max(first[h], base);
        Entry* const block = entries_.block(b);
        for (Entry* e = block + (end - base); e-- != block + (begin - base);)
          if (static_cast<uint32_t>(e->number) >> 16 == h) answer(*e, later, static_cast<uint32_t>(h) + 1);
        end = begin;
      }
    }
    return true;
  }

  // Entries whose high halves differ: their places, put in order by high
  // half (in the order of add() within each), are read backwards group by
  // group, each group with its own mark in `later`.
  template <class Place>
  void by_high_half(std::vector<Later>& later) {
    std::vector<Place> start(kHalves + 1, 0);  // where each group begins
    entries_.each([&](Entry& e) { ++start[(static_cast<uint32_t>(e.number) >> 16) + 1]; });
    for (size_t h = 0; h < kHalves; ++h) start[h + 1] += start[h];
    const std::unique_ptr<Place[]> places(new Place[entries_.size()]);  // filled below: no zeroing
    {
      std::vector<Place> next(start.begin(), start.end() - 1);
      Place i = 0;
      entries_.each([&](Entry& e) { places[next[static_cast<uint32_t>(e.number) >> 16]++] = i++; });
    }
    for (size_t h = 0; h < kHalves; ++h) {
      for (Place k = start[h + 1]; k-- > start[h];)
        answer(entries_[places[k]], later, static_cast<uint32_t>(h) + 1);
    }
  }

  // The seen bits grow with the numbers, up to kSeenBits.
  void mark_seen(uint32_t bit) {
    const size_t word = bit / 64;
    if (word >= seen_.size()) [[unlikely]] grow_seen(word);
    seen_[word] |= uint64_t{1} << (bit % 64);
  }
  [[gnu::noinline]] void grow_seen(size_t word) {
    seen_.resize(std::max(word + 1, std::min(2 * seen_.size(), size_t{kSeenBits / 64})));
  }

  Blocks<Entry> entries_;
  uint32_t first_ = 0;          // the number of the first entry
  uint32_t highs_differ_ = 0;   // not 0 once two entries' high halves differ
  std::vector<uint64_t> seen_;  // a bit for each low 20 bits of a number added
};

}  // namespace detail

template <class Value>
class NextByNumber {
 public:
  // Whether an entry with this number may have been added already: never
  // false once one has, and exact from 0 to 2^20 - 1, where scripts count.
  // A value given with a number not seen before is nobody's answer, so a
  // caller may leave it unworked (Value{}) when this is false.
  bool seen(int32_t number) const {
    return counted(number) ? as_they_come_.seen(static_cast<uint32_t>(number)) : backwards_.seen(number);
  }

  // Building: every entry, in order.
  void add(int32_t number, const Value& value) {
    add(number, [&value] { return value; });
  }
  // The same, where the value takes work: value_of() is asked only where it
  // may be an answer (where seen() is true).
  template <class ValueOf>
  [[gnu::always_inline]] void add(int32_t number, ValueOf value_of) requires std::is_invocable_r_v<Value, ValueOf> {
    if (counted(number)) [[likely]] as_they_come_.add(static_cast<uint32_t>(number), value_of);
    else backwards_.add(number, seen(number) ? value_of() : Value{});
  }

  // Once every entry is in.
  void finish() { backwards_.finish(); }

  // Answering: every entry, in the order of add(), by its number. A number
  // past the last entry of its kind gets Value{}; one of the kind answered
  // backwards that is asked out of turn gets Value{} and leaves the turn
  // where it was.
  Value take(int32_t number) {
    return counted(number) ? as_they_come_.take() : backwards_.take(number);
  }

 private:
  static constexpr bool counted(int32_t number) {
    return static_cast<uint32_t>(number) < detail::AnsweredAsTheyCome<Value>::kNumbers;
  }

  detail::AnsweredAsTheyCome<Value> as_they_come_;
  detail::AnsweredBackwards<Value> backwards_;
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
