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
// entry. The table keeps the entries as they come, each its number and its
// value, one after the other. finish() reads them backwards with a table by
// the low 16 bits of the number that holds the value of the entry read last
// with them: that is the answer of the entry now read, whose value then takes
// its place. Numbers are so read in groups of one high half each: all at
// once where the entries have but one (nearly every script); else a group
// at a time over the span of entries where it lies, passing over the other
// groups' entries there, while the spans overlap little (as the rising
// numbers of a script make them), or else after a counting sort of the
// entries' places by high half. A few entries of more than one high half
// are sorted by number instead, as tables by half would be far larger than
// they are. The answers take the values' places, and take() reads them in
// order. Each step takes constant time, whatever the numbers; an entry takes
// sizeof(Value) + 4 bytes, and 4 more in finish() where the counting sort
// is needed, beside tables that grow with the numbers up to a fixed size:
// 2^20 bits for seen(), and in finish() an answer per low half and a span
// (or a count) per high half.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "util/host.h"

namespace quorvex {

template <class Value>
class NextByNumber {
 public:
  // Whether an entry with this number may have been added already: never
  // false once one has. Numbers whose low 20 bits are alike share an
  // answer, so below 2^20 (where scripts count) it is exact. A value given
  // with a number not seen before is nobody's answer, so a caller may leave
  // it unworked (Value{}) when this is false.
  bool seen(int32_t number) const {
    const uint32_t bit = static_cast<uint32_t>(number) & (kSeenBits - 1);
    return bit / 64 < seen_.size() && (seen_[bit / 64] >> (bit % 64) & 1) != 0;
  }

  // Building: every entry, in order.
  // Inline, as it is called for every line of a script; what seldom happens
  // (a new block, a larger seen table) is out of line.
  [[gnu::always_inline]] void add(int32_t number, const Value& value) {
    const auto n = static_cast<uint32_t>(number);
    mark_seen(n & (kSeenBits - 1));
    if (fill_ == block_end_) [[unlikely]] new_block(n);
    *fill_++ = Entry{number, value};
    ++count_;
    highs_differ_ |= (n ^ first_) >> 16;
  }

  // Once every entry is in: each value moves to the entry before it with
  // its number, and the last entry of each number gets Value{}.
  void finish() {
    if (count_ == 0) return;
    if (highs_differ_ != 0 && count_ < kFew) {
      answer_few();
    } else {
      answer_by_low_half();
    }
    take_block_ = 0;
    take_ = blocks_[0].get();
    take_end_ = take_ + entries_in(0);
  }

  // Answering: every entry, in the order of add(), by its number. A number
  // asked out of turn, or past the last entry, gets Value{} and leaves the
  // turn where it was.
  Value take(int32_t number) {
    if (take_ == take_end_) [[unlikely]] {
      if (take_block_ + 1 >= blocks_.size()) return Value{};
      ++take_block_;
      take_ = blocks_[take_block_].get();
      take_end_ = take_ + entries_in(take_block_);
    }
    if (take_->number != number) return Value{};
    return (take_++)->value;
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
    order.reserve(count_);
    uint32_t place = 0;
    each_entry([&](Entry& e) { order.emplace_back(e.number, place++); });
    std::sort(order.begin(), order.end());
    Entry* const entries = blocks_[0].get();  // fewer than kPerBlock: all in the first block
    for (size_t k = 0; k < order.size(); ++k) {
      const bool next = k + 1 < order.size() && order[k + 1].first == order[k].first;
      entries[order[k].second].value = next ? entries[order[k + 1].second].value : Value{};
    }
  }

  // The entries read backwards with a table by low half, a high half at a time.
  void answer_by_low_half() {
    if (highs_differ_ == 0) {
      // One group: by low half, the value of the entry read last with it,
      // which each entry read trades for its own.
      std::vector<Value> later(lows());
      for (size_t b = blocks_.size(); b-- > 0;) {
        Entry* const first = blocks_[b].get();
        for (Entry* e = first + entries_in(b); e-- != first;)
          std::swap(later[static_cast<uint32_t>(e->number) & 0xFFFF], e->value);
      }
      return;
    }
    std::vector<Later> later(lows());  // by low half
    if (!by_spans(later)) {
      if (count_ <= UINT32_MAX) by_high_half<uint32_t>(later);
      else by_high_half<uint64_t>(later);
    }
  }

  // The size of the table by low half: every low half where the entries
  // are many (the table is then small beside them), else one more than the
  // largest, so that a small script sets up little.
  size_t lows() {
    if (count_ >= kHalves) return kHalves;
    uint32_t most = 0;
    each_entry([&](Entry& e) { most = std::max(most, static_cast<uint32_t>(e.number) & 0xFFFF); });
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
  // of the entries and the spans overlap little (the numbers of a script
  // rise, so a group's span meets the next one's only where stop lines lag
  // behind): each group is read backwards over its span, passing over the
  // other groups' entries there. Returns false, having changed nothing,
  // where the spans would cover more than two readings of all entries.
  bool by_spans(std::vector<Later>& later) {
    constexpr size_t kNone = SIZE_MAX;
    std::vector<size_t> first(kHalves, kNone), last(kHalves, 0);
    size_t i = 0;
    each_entry([&](Entry& e) {
      const uint32_t h = static_cast<uint32_t>(e.number) >> 16;
      if (first[h] == kNone) first[h] = i;
      last[h] = i++;
    });
    size_t spans = 0;
    for (size_t h = 0; h < kHalves; ++h)
      if (first[h] != kNone) spans += last[h] - first[h] + 1;
    if (spans > 2 * count_) return false;
    for (size_t h = 0; h < kHalves; ++h) {
      if (first[h] == kNone) continue;
      // Block by block, from the end of the span.
      for (size_t end = last[h] + 1; end > first[h];) {
        const size_t b = (end - 1) >> kBlockBits, base = b << kBlockBits;
        const size_t begin = std::max(first[h], base);
        Entry* const block = blocks_[b].get();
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
    each_entry([&](Entry& e) { ++start[(static_cast<uint32_t>(e.number) >> 16) + 1]; });
    for (size_t h = 0; h < kHalves; ++h) start[h + 1] += start[h];
    const std::unique_ptr<Place[]> places(new Place[count_]);  // filled below: no zeroing
    {
      std::vector<Place> next(start.begin(), start.end() - 1);
      Place i = 0;
      each_entry([&](Entry& e) { places[next[static_cast<uint32_t>(e.number) >> 16]++] = i++; });
    }
    for (size_t h = 0; h < kHalves; ++h) {
      for (Place k = start[h + 1]; k-- > start[h];) {
        const Place i = places[k];
        answer(blocks_[i >> kBlockBits][i & (kPerBlock - 1)], later, static_cast<uint32_t>(h) + 1);
      }
    }
  }

  // The seen bits grow with the numbers, up to kSeenBits.
  [[gnu::always_inline]] void mark_seen(uint32_t bit) {
    const size_t word = bit / 64;
    if (word >= seen_.size()) [[unlikely]] grow_seen(word);
    seen_[word] |= uint64_t{1} << (bit % 64);
  }
  [[gnu::noinline]] void grow_seen(size_t word) {
    seen_.resize(std::max(word + 1, std::min(2 * seen_.size(), size_t{kSeenBits / 64})));
  }

  // Entries lie in blocks of kPerBlock, each whole large pages (the entry
  // size is a multiple of 4 bytes, so 2^19 of them are a multiple of 2 MB);
  // the first one grows to that size as entries come, doubling in place
  // where the system can (realloc), so that a script of any size takes
  // little more room than its entries. Entry i is so entry i % kPerBlock of
  // block i / kPerBlock.
  static constexpr size_t kLargePage = size_t{2} << 20;
  static constexpr int kBlockBits = 19;
  static constexpr size_t kPerBlock = size_t{1} << kBlockBits;
  static_assert(kPerBlock * sizeof(Entry) % kLargePage == 0);
  static constexpr size_t kFirstBlock = 256;
  static_assert(std::is_trivially_copyable_v<Entry>, "the first block grows by realloc");
  // The first block comes from malloc, to grow by realloc; the others are
  // aligned to large pages.
  struct BlockFree {
    bool large;
    void operator()(Entry* p) const {
      if (large) ::operator delete[](p, std::align_val_t{kLargePage});
      else std::free(p);
    }
  };
  using Block = std::unique_ptr<Entry[], BlockFree>;
  static Block make_large_block() {
    void* const p = ::operator new[](kPerBlock * sizeof(Entry), std::align_val_t{kLargePage});
    for (size_t page = 0; page < kPerBlock * sizeof(Entry); page += kLargePage)
      host::advise_large_pages(static_cast<char*>(p) + page, kLargePage);
    return Block(static_cast<Entry*>(p), BlockFree{true});
  }
  // The first block, or a larger one for its entries: `block` is reused.
  static Block grow_small_block(Block block, size_t n) {
    void* const p = std::realloc(block.get(), n * sizeof(Entry));
    if (p == nullptr) throw std::bad_alloc();
    (void)block.release();
    return Block(static_cast<Entry*>(p), BlockFree{false});
  }
  size_t entries_in(size_t b) const { return b + 1 < blocks_.size() ? kPerBlock : count_ - b * kPerBlock; }
  template <class F>
  void each_entry(F f) {
    for (size_t b = 0; b < blocks_.size(); ++b) {
      Entry* const first = blocks_[b].get();
      for (Entry* e = first; e != first + entries_in(b); ++e) f(*e);
    }
  }
  [[gnu::noinline]] void new_block(uint32_t n) {
    if (blocks_.empty()) {
      first_ = n;
      blocks_.push_back(grow_small_block(Block(nullptr, BlockFree{false}), kFirstBlock));
      fill_ = blocks_[0].get();
      block_end_ = fill_ + kFirstBlock;
    } else if (blocks_.size() == 1 && count_ < kPerBlock) {  // the first block grows
      const size_t size = std::min(2 * count_, kPerBlock);
      blocks_[0] = grow_small_block(std::move(blocks_[0]), size);
      fill_ = blocks_[0].get() + count_;
      block_end_ = blocks_[0].get() + size;
    } else {
      blocks_.push_back(make_large_block());
      fill_ = blocks_.back().get();
      block_end_ = fill_ + kPerBlock;
    }
  }

  std::vector<Block> blocks_;
  Entry* fill_ = nullptr;       // where the next entry goes
  Entry* block_end_ = nullptr;  // the end of its block
  size_t count_ = 0;            // entries added
  uint32_t first_ = 0;          // the number of the first entry
  uint32_t highs_differ_ = 0;   // not 0 once two entries' high halves differ
  std::vector<uint64_t> seen_;  // a bit for each low 20 bits of a number added
  // The turn of take(): its block and the entries left in it.
  size_t take_block_ = 0;
  Entry* take_ = nullptr;
  Entry* take_end_ = nullptr;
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
