#include "services/host/quoting.h"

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
  std::string quoted(QuotedSizeLimit(bytes.size()), '\0');
  quoted.resize(static_cast<std::size_t>(QuoteInto(bytes, quoted.data()) - quoted.data()));
  return quoted;
}

}  // namespace quadsheets
