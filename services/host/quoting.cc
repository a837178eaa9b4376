#include "services/host/quoting.h"

#include <algorithm>

namespace quadsheets {

namespace {

// The escapes of the control characters that have a name of their own.
char NamedEscape(unsigned char c) {
  switch (c) {
    case '\a': return 'a';
    case '\b': return 'b';
    case '\t': return 't';
    case '\n': return 'n';
    case '\v': return 'v';
    case '\f': return 'f';
    case '\r': return 'r';
    case '\\': return '\\';
    case '\'': return '\'';
    default: return '\0';
  }
}

}  // namespace

char* QuoteInto(std::string_view bytes, char* out) {
  *out++ = '\'';
  for (char byte : bytes) {
    auto c = static_cast<unsigned char>(byte);
    if (char named = NamedEscape(c); named != '\0') {
      *out++ = '\\';
      *out++ = named;
    } else if (c < 0x20 || c >= 0x7F) {
      *out++ = '\\';
      *out++ = static_cast<char>('0' + (c >> 6));
      *out++ = static_cast<char>('0' + ((c >> 3) & 7));
      *out++ = static_cast<char>('0' + (c & 7));
    } else {
      *out++ = byte;
    }
  }
  *out++ = '\'';
  return out;
}

std::string Quote(std::string_view bytes) {
  constexpr std::string_view kCutMark = "...";
  bool cut = bytes.size() > kQuotedBytes;
  if (cut) bytes = bytes.substr(0, kQuotedBytes);
  std::string quoted(QuotedSizeLimit(bytes.size()) + kCutMark.size(), '\0');
  char* end = QuoteInto(bytes, quoted.data());
  if (cut) end = std::copy(kCutMark.begin(), kCutMark.end(), end);
  quoted.resize(static_cast<std::size_t>(end - quoted.data()));
  return quoted;
}

}  // namespace quadsheets
