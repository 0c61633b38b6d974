// The text of an event gathered line by line straight into the output's
// room, for the readers that write an event line only when the mark that
// closes it arrives: the head (the two times) is known last but goes first.
// The text is kept behind room for the head's usual width, so that each text
// byte is copied once; a head of another width moves the text along (the
// room keeps space for the widest). A text that outgrows the room, or one
// that another output has to overtake, goes on in a side buffer instead.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "output/output.h"

namespace quorvex {

template <size_t kUsualHead, size_t kWidestHead>
class RoomText {
 public:
  static constexpr size_t kRoom = 8192;
  // The most text a room takes: the rest is for the widest head and the line feed.
  static constexpr size_t kRoomText = kRoom - kWidestHead - 1;

  explicit RoomText(std::string& spill) : spill_(spill) {}

  bool empty() const { return size_ == 0 && !spilt_; }

  // Starts an empty text in a fresh room. Nothing else may be written to
  // the output while the room is open: put_apart() and drop() give it back.
  void open(Output& out) {
    room_ = out.room(kRoom);
    size_ = 0;
    spilt_ = false;
  }

  // " " + line, added to the text.
  void add(std::string_view line) {
    if (!spilt_ && size_ + 1 + line.size() <= kRoomText) [[likely]] {
      char* p = room_ + kUsualHead + size_;
      *p = ' ';
      std::memcpy(p + 1, line.data(), line.size());
      size_ += 1 + line.size();
      return;
    }
    spill();
    spill_.push_back(' ');
    spill_.append(line);
  }

  // Writes `s` to the file alone while the text is kept: the room, with the
  // text moved out of it, is given back first.
  void put_apart(Output& out, std::string_view s) {
    if (size_ != 0) spill();
    give_up_room(out);
    out.file_only(s);
    if (!spilt_) open(out);
  }

  // At the end: the text, if any, is dropped and the room given back.
  void drop(Output& out) { give_up_room(out); }

  // Writes head + text + "\n" and opens the next text. `head` is at most
  // kWidestHead bytes.
  void close(Output& out, std::string_view head) {
    if (spilt_) {
      if (room_ == nullptr) room_ = out.room(kWidestHead);
      std::memcpy(room_, head.data(), head.size());
      out.commit(head.size());
      spill_.push_back('\n');
      out.put(spill_);
    } else {
      if (head.size() == kUsualHead) [[likely]] {
        std::memcpy(room_, head.data(), kUsualHead);  // of known size: a few moves
      } else {
        std::memmove(room_ + head.size(), room_ + kUsualHead, size_);
        std::memcpy(room_, head.data(), head.size());
      }
      room_[head.size() + size_] = '\n';
      out.commit(head.size() + size_ + 1);
    }
    open(out);
  }

 private:
  void give_up_room(Output& out) {
    if (room_ == nullptr) return;
    out.commit(0);
    room_ = nullptr;
  }

  void spill() {
    if (spilt_) return;
    spill_.assign(room_ + kUsualHead, size_);
    spilt_ = true;
  }

  std::string& spill_;
  char* room_ = nullptr;
  size_t size_ = 0;
  bool spilt_ = false;
};

}  // namespace quorvex
