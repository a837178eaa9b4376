// A line of a sheet or key, made whole before it is written to its channel
// in one piece: a fixed buffer as long as any line may be, so that making a
// line never allocates. A text that would not fit ends the process; no line
// the generator makes comes near the capacity (80 columns).

#ifndef QUADSHEETS_GENERATOR_LINE_TEXT_H_
#define QUADSHEETS_GENERATOR_LINE_TEXT_H_

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "services/channels/short_text.h"

namespace quadsheets {

class LineText {
 public:
  static constexpr std::size_t kCapacity = 128;

  void Clear() { size_ = 0; }

  void Append(std::string_view text) {
    if (text.size() > kCapacity - size_) std::abort();
    CopyText(data_ + size_, text.data(), text.size());
    size_ += text.size();
  }

  void Append(std::size_t count, char c) {
    if (count > kCapacity - size_) std::abort();
    std::memset(data_ + size_, c, count);
    size_ += count;
  }

  // Room for `size` more characters after the line, for a service to write
  // its text into in place; Grow then keeps the `size` characters written.
  // Text written this way is not read back at once, as a copy of it would
  // be, so it never waits for its own stores. REQUIRES (Grow): size is at
  // most the room last asked for.
  char* Room(std::size_t size) {
    if (size > kCapacity - size_) std::abort();
    return data_ + size_;
  }
  void Grow(std::size_t size) { size_ += size; }

  std::string_view View() const { return {data_, size_}; }

 private:
  char data_[kCapacity];
  std::size_t size_ = 0;
};

}  // namespace quadsheets

#endif  // QUADSHEETS_GENERATOR_LINE_TEXT_H_
