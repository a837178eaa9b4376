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

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence of two or more bytes that
// starts at `bytes[at]`, or 0 where none does (ASCII, a stray continuation
// byte, an overlong form, a surrogate, a code above U+10FFFF, a sequence cut
// short). The second byte's range rules out the overlong forms and the
// surrogates, as Unicode's table of well-formed sequences does.
std::size_t MultibyteLength(std::string_view bytes, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  const unsigned char lead = byte(0);
  std::size_t length;
  unsigned char second_low = 0x80, second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;   // below: overlong
    if (lead == 0xED) second_high = 0x9F;  // above: a surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;   // below: overlong
    if (lead == 0xF4) second_high = 0x8F;  // above: past U+10FFFF
  } else {
    return 0;
  }
  if (bytes.size() - at < length) return 0;
  if (byte(1) < second_low || byte(1) > second_high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!IsContinuation(byte(i))) return 0;
  }
  return length;
}

// Whether a well-formed sequence is one of the C1 controls, U+0080 to
// U+009F (C2 80 to C2 9F).
bool IsC1Control(std::string_view bytes, std::size_t at, std::size_t length) {
  return length == 2 && static_cast<unsigned char>(bytes[at]) == 0xC2 &&
         static_cast<unsigned char>(bytes[at + 1]) <= 0x9F;
}

char* EscapeByte(unsigned char c, char* out) {
  *out++ = '\\';
  if (char named = NamedEscape(c); named != '\0') {
    *out++ = named;
    return out;
  }
  *out++ = static_cast<char>('0' + (c >> 6));
  *out++ = static_cast<char>('0' + ((c >> 3) & 7));
  *out++ = static_cast<char>('0' + (c & 7));
  return out;
}

}  // namespace

char* QuoteInto(std::string_view bytes, char* out) {
  *out++ = '\'';
  for (std::size_t at = 0; at < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[at]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F || c == '\\' || c == '\'') {
        out = EscapeByte(c, out);
      } else {
        *out++ = static_cast<char>(c);
      }
      ++at;
      continue;
    }
    const std::size_t length = MultibyteLength(bytes, at);
    if (length == 0 || IsC1Control(bytes, at, length)) {
      // Each byte on its own: a C1 control is two escapes.
      const std::size_t end = at + std::max<std::size_t>(length, 1);
      for (; at < end; ++at) out = EscapeByte(static_cast<unsigned char>(bytes[at]), out);
    } else {
      out = std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + length), out);
      at += length;
    }
  }
  *out++ = '\'';
  return out;
}

std::size_t WholeCharacterPrefix(std::string_view bytes, std::size_t limit) {
  if (bytes.size() <= limit) return bytes.size();
  std::size_t at = 0;
  while (at < limit) {
    const std::size_t length = std::max<std::size_t>(MultibyteLength(bytes, at), 1);
    if (at + length > limit) break;
    at += length;
  }
  return at;
}

std::string Quote(std::string_view bytes) {
  constexpr std::string_view kCutMark = "...";
  bool cut = bytes.size() > kQuotedBytes;
  if (cut) bytes = bytes.substr(0, WholeCharacterPrefix(bytes, kQuotedBytes));
  std::string quoted(QuotedSizeLimit(bytes.size()) + kCutMark.size(), '\0');
  char* end = QuoteInto(bytes, quoted.data());
  if (cut) end = std::copy(kCutMark.begin(), kCutMark.end(), end);
  quoted.resize(static_cast<std::size_t>(end - quoted.data()));
  return quoted;
}

}  // namespace quadsheets
