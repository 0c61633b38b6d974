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
// entry. The table reads a number as 32 bits in two halves of 16. Each entry
// goes, in order, to a list for its high half, which keeps its low half and
// its value. finish() reads each list in order with a table by low half
// that points at the last entry read with it; that entry takes the value of
// the entry now read (and a second reading clears the table for the next
// list). The answers are then taken from the same lists in the same order. Each step takes constant time, whatever the numbers (numbers all
// alike, all different, all in one high half or spread over all of them);
// an entry takes sizeof(Value) + 2 bytes and a link per 16 entries, beside
// tables that grow with the numbers up to a fixed size: a list head per
// high half, 2^20 bits for seen(), and in finish() a pointer per low half.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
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
  // (a new page, a new chunk, a larger seen table) is out of line.
  [[gnu::always_inline]] void add(int32_t number, const Value& value) {
    const auto n = static_cast<uint32_t>(number);
    mark_seen(n & (kSeenBits - 1));
    List& list = list_of(n, true);
    if (list.last == nullptr || list.fill == kPerChunk) [[unlikely]] append_chunk(list);
    const auto low = static_cast<uint16_t>(n & 0xFFFF);
    list.last->low[list.fill] = low;
    list.last->value[list.fill] = value;
    ++list.fill;
    most_low_ = std::max(most_low_, low);
  }

  // Once every entry is in: each value moves to the entry before it with
  // its number, and the last entry of each number gets Value{}.
  void finish() {
    std::vector<Value*> latest(size_t{most_low_} + 1, nullptr);  // by low half
    for (const auto& page : pages_) {
      if (page == nullptr) continue;
      for (size_t i = 0; i < kListsAPage; ++i) {
        List& list = page[i];
        each_entry(list, [&](uint16_t low, Value& value) {
          if (Value* earlier = latest[low]) *earlier = value;
          latest[low] = &value;
        });
        // What the walk left in `latest` has no later entry; the table is
        // clear again for the next list.
        each_entry(list, [&](uint16_t low, Value&) {
          if (Value* last = latest[low]) {
            *last = Value{};
            latest[low] = nullptr;
          }
        });
      }
    }
  }

  // Answering: every entry, in the order of add(), by its number. A number
  // asked out of turn gets the answer of another entry of its high half, or
  // Value{} once that list is used up.
  Value take(int32_t number) {
    List& list = list_of(static_cast<uint32_t>(number), false);
    if (list.first == nullptr || (list.first == list.last && list.taken == list.fill)) return Value{};
    const Value answer = list.first->value[list.taken];
    if (++list.taken == kPerChunk) {
      list.first = list.first->next;
      list.taken = 0;
    }
    return answer;
  }

 private:
  static constexpr size_t kHalves = size_t{1} << 16;
  static constexpr size_t kListsAPage = 256;
  static constexpr uint32_t kSeenBits = uint32_t{1} << 20;
  static constexpr size_t kPerChunk = 16;
  static constexpr size_t kFirstBlockChunks = 16;

  struct Chunk {
    Chunk* next;
    uint16_t low[kPerChunk];
    Value value[kPerChunk];
  };
  static constexpr size_t kMostChunksABlock = (size_t{2} << 20) / sizeof(Chunk);
  struct List {
    Chunk* first = nullptr;
    Chunk* last = nullptr;
    uint32_t fill = 0;   // entries in the last chunk
    uint32_t taken = 0;  // answers taken from the first chunk
  };

  // The list of a number's high half. Lists come in pages of kListsAPage,
  // each made when an entry first needs it, so that a script whose numbers
  // keep to a few high halves sets up a few lists only.
  [[gnu::always_inline]] List& list_of(uint32_t n, bool make) {
    std::unique_ptr<List[]>& page = pages_[n >> 16 >> 8];
    if (page == nullptr) [[unlikely]] {
      if (!make) return no_list_;
      make_page(page);
    }
    return page[(n >> 16) % kListsAPage];
  }
  [[gnu::noinline]] static void make_page(std::unique_ptr<List[]>& page) {
    page = std::make_unique<List[]>(kListsAPage);
  }

  // The bits of seen() grow with the numbers, up to kSeenBits.
  [[gnu::always_inline]] void mark_seen(uint32_t bit) {
    const size_t word = bit / 64;
    if (word >= seen_.size()) [[unlikely]] grow_seen(word);
    seen_[word] |= uint64_t{1} << (bit % 64);
  }
  [[gnu::noinline]] void grow_seen(size_t word) {
    seen_.resize(std::max(word + 1, std::min(2 * seen_.size(), size_t{kSeenBits / 64})));
  }

  template <class F>
  void each_entry(List& list, F f) {
    for (Chunk* c = list.first; c != nullptr; c = c->next) {
      const size_t n = c == list.last ? list.fill : kPerChunk;
      for (size_t i = 0; i < n; ++i) f(c->low[i], c->value[i]);
    }
  }

  // Chunks come from blocks that never move, each twice the one before (up
  // to kMostChunksABlock): a few entries take little room, and many leave at
  // most one block partly unused.
  [[gnu::noinline]] void append_chunk(List& list) {
    if (block_free_ == 0) {
      block_size_ = block_size_ == 0 ? kFirstBlockChunks : std::min(2 * block_size_, kMostChunksABlock);
      blocks_.push_back(make_block(block_size_));
      block_free_ = block_size_;
    }
    Chunk* const c = &blocks_.back()[block_size_ - block_free_--];
    c->next = nullptr;
    (list.last != nullptr ? list.last->next : list.first) = c;
    list.last = c;
    list.fill = 0;
  }

  std::vector<std::unique_ptr<List[]>> pages_ = std::vector<std::unique_ptr<List[]>>(kHalves / kListsAPage);
  List no_list_;                // the list of a high half without a page
  std::vector<uint64_t> seen_;  // a bit for each low 20 bits of a number added
  uint16_t most_low_ = 0;       // the largest low half added
  // The largest blocks are whole large pages, asked for as such: a big
  // table then costs far fewer page faults.
  static constexpr size_t kLargePage = size_t{2} << 20;
  struct BlockFree {
    std::align_val_t alignment;
    void operator()(Chunk* p) const { ::operator delete[](p, alignment); }
  };
  static std::unique_ptr<Chunk[], BlockFree> make_block(size_t n) {
    const bool large = n == kMostChunksABlock;
    const std::align_val_t alignment{large ? kLargePage : alignof(Chunk)};
    void* const p = ::operator new[](large ? kLargePage : n * sizeof(Chunk), alignment);
    if (large) host::advise_large_pages(p, kLargePage);
    Chunk* const chunks = static_cast<Chunk*>(p);
    std::uninitialized_default_construct_n(chunks, n);
    return std::unique_ptr<Chunk[], BlockFree>(chunks, BlockFree{alignment});
  }
  std::vector<std::unique_ptr<Chunk[], BlockFree>> blocks_;
  size_t block_size_ = 0;
  size_t block_free_ = 0;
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
