// Copying and comparing the few bytes of a text item without a call: most
// items the services and the generator move are a handful of characters, for
// which a call to memcpy or memcmp costs more than the work.
//
// CopyShortText reads exactly the `size` bytes at `from` and writes exactly
// the `size` bytes at `to`, with at most two moves of a fixed size that
// overlap where the size is not theirs. REQUIRES: 1 <= size <=
// kLongestShortCopy, and the two ranges do not overlap.

#ifndef QUADSHEETS_SERVICES_CHANNELS_SHORT_TEXT_H_
#define QUADSHEETS_SERVICES_CHANNELS_SHORT_TEXT_H_

#include <cstddef>
#include <cstring>
#include <string_view>

namespace quadsheets {

inline constexpr std::size_t kLongestShortCopy = 64;

[[gnu::always_inline]] inline void CopyShortText(char* to, const char* from, std::size_t size) {
  if (size >= 32) {
    std::memcpy(to, from, 32);
    std::memcpy(to + size - 32, from + size - 32, 32);
  } else if (size >= 16) {
    std::memcpy(to, from, 16);
    std::memcpy(to + size - 16, from + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
}

// The copy of a longer text, out of line: it is rare, and kept apart it
// leaves the short path small.
[[gnu::noinline]] inline void CopyLongText(char* to, const char* from, std::size_t size) {
  std::memcpy(to, from, size);
}

// Copies any number of bytes, the short ones without a call.
[[gnu::always_inline]] inline void CopyText(char* to, const char* from, std::size_t size) {
  if (size == 0) return;
  if (size <= kLongestShortCopy) {
    CopyShortText(to, from, size);
  } else {
    CopyLongText(to, from, size);
  }
}

// Whether a and b hold the same bytes; texts of up to 16 bytes are compared
// in at most two fixed-size loads each.
inline bool SameText(std::string_view a, std::string_view b) {
  std::size_t size = a.size();
  if (size != b.size()) return false;
  if (size > 16) return a == b;
  auto equal = [&a, &b](std::size_t at, std::size_t width) {
    return std::memcmp(a.data() + at, b.data() + at, width) == 0;
  };
  if (size >= 8) return equal(0, 8) && equal(size - 8, 8);
  if (size >= 4) return equal(0, 4) && equal(size - 4, 4);
  return size == 0 || (a[0] == b[0] && a[size / 2] == b[size / 2] && a[size - 1] == b[size - 1]);
}

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_CHANNELS_SHORT_TEXT_H_
