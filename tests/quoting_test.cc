// The quoting of echoed values: printable UTF-8 as it is, everything that
// could act on a terminal or is not UTF-8 escaped, and the cut of a long
// value at a character boundary.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "services/host/quoting.h"

namespace quadsheets {
namespace {

std::string Quoted(std::string_view bytes) {
  std::string out(QuotedSizeLimit(bytes.size()), '\0');
  char* end = QuoteInto(bytes, out.data());
  EXPECT_LE(static_cast<std::size_t>(end - out.data()), out.size());
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

TEST(QuotingTest, PrintableUtf8StaysAndTheRestIsEscaped) {
  struct Case {
    const char* what;
    std::string bytes, quoted;
  };
  const Case kCases[] = {
      {"ASCII", "Klasse 7b", "'Klasse 7b'"},
      {"the apostrophe and the backslash", "it's a\\b", "'it\\'s a\\\\b'"},
      {"named C0 controls", "\a\b\t\n\v\f\r", "'\\a\\b\\t\\n\\v\\f\\r'"},
      {"other C0 controls and DEL", std::string("\0\033[2J\x1f\x7f", 7), "'\\000\\033[2J\\037\\177'"},
      {"a letter of two bytes", "Klasse 7\xc3\xa4", "'Klasse 7\xc3\xa4'"},
      {"U+00A0, the first character after the C1 controls", "\xc2\xa0", "'\xc2\xa0'"},
      {"a CJK character", "\xe7\xb7\xb4\xe7\xbf\x92", "'\xe7\xb7\xb4\xe7\xbf\x92'"},
      {"an emoji, four bytes", "\xf0\x9f\x98\x80", "'\xf0\x9f\x98\x80'"},
      {"the full-width digit U+FF15", "\xef\xbc\x95", "'\xef\xbc\x95'"},
      {"U+10FFFF, the last code", "\xf4\x8f\xbf\xbf", "'\xf4\x8f\xbf\xbf'"},
      {"a C1 control, U+009B", "\xc2\x9b[", "'\\302\\233['"},
      {"the first C1 control, U+0080", "\xc2\x80", "'\\302\\200'"},
      {"a lone continuation byte", "a\x80z", "'a\\200z'"},
      {"a lead byte with no continuation", "\xc3z", "'\\303z'"},
      {"a sequence cut short by the end", "ab\xe7\xb7", "'ab\\347\\267'"},
      {"an overlong slash", "\xc0\xaf", "'\\300\\257'"},
      {"an overlong of three bytes", "\xe0\x80\xaf", "'\\340\\200\\257'"},
      {"an overlong of four bytes", "\xf0\x80\x80\xaf", "'\\360\\200\\200\\257'"},
      {"a surrogate, U+D800", "\xed\xa0\x80", "'\\355\\240\\200'"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", "'\\364\\220\\200\\200'"},
      {"a byte that never starts UTF-8", "\xff\xfe", "'\\377\\376'"},
      // A bad byte inside a sequence: the good character after it stands.
      {"a lead byte then a whole character", "\xe7\xc3\xa4", "'\\347\xc3\xa4'"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Quoted(c.bytes), c.quoted) << c.what;
    EXPECT_EQ(Quote(c.bytes), c.quoted) << c.what;
  }
}

// A value longer than kQuotedBytes is cut at the last character boundary at
// or before that many bytes, and marked.
TEST(QuotingTest, ALongValueIsCutBetweenCharacters) {
  struct Case {
    const char* what;
    std::string tail;     // after kQuotedBytes - 2 letters
    std::string shown;    // the part of the tail the quote shows
  };
  const std::string kStart(kQuotedBytes - 2, 'x');
  const Case kCases[] = {
      {"ASCII", "abcdef", "ab"},
      {"a two-byte character ending at the limit", "\xc3\xa4z", "\xc3\xa4"},
      {"a three-byte character over the limit", "a\xe7\xb7\xb4z", "a"},
      {"a four-byte character over the limit", "\xf0\x9f\x98\x80z", ""},
      {"a stray byte at the limit, a character of its own", "a\x80\xc3\xa4", "a\\200"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Quote(kStart + c.tail), "'" + kStart + c.shown + "'...") << c.what;
  }
  // Exactly kQuotedBytes bytes are shown whole, a character ending there too.
  const std::string fits = kStart + "\xc3\xa4";
  EXPECT_EQ(Quote(fits), "'" + fits + "'");
}

TEST(QuotingTest, TheWholeCharacterPrefix) {
  struct Case {
    std::string bytes;
    std::size_t limit, expected;
  };
  const Case kCases[] = {
      {"abc", 10, 3},        {"abc", 2, 2},
      {"\xc3\xa4\xc3\xa4", 3, 2},  {"\xc3\xa4\xc3\xa4", 4, 4},
      {"\xe7\xb7\xb4", 2, 0},  {"\xf0\x9f\x98\x80", 3, 0},
      // Bytes of no well-formed sequence stand alone, so the cut may fall
      // after any of them.
      {"\xe7\xb7x", 1, 1},   {"\x80\x80\x80", 2, 2},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(WholeCharacterPrefix(c.bytes, c.limit), c.expected) << c.bytes << " at " << c.limit;
  }
}

}  // namespace
}  // namespace quadsheets
