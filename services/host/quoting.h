// Quoting of outside bytes (an argument, a file name) that a message echoes,
// so that no byte of them can reach a terminal as a control character, while
// a name in any script reads as it is written.
//
// The bytes are put between apostrophes. Printable UTF-8 is copied as it is:
// 'Klasse 7ä', '練習', '１５'. Escaped with a backslash are the apostrophe
// and the backslash themselves, the control characters (C0, DEL and the C1
// controls U+0080 to U+009F) and every byte that is not part of a
// well-formed UTF-8 sequence (a stray continuation byte, an overlong form, a
// surrogate, a code above U+10FFFF, a sequence cut short): the usual control
// characters as \a \b \t \n \v \f \r, every other such byte as three octal
// digits, so "a\033[2Jb" is 'a\033[2Jb', "it's" is 'it\'s', U+009B (bytes
// C2 9B) is '\302\233' and a lone byte E4 is '\344'.
//
// Quote shows at most kQuotedBytes bytes of a value: a longer one is cut at
// the last character boundary there (never inside a UTF-8 sequence) and
// marked by "..." after its closing apostrophe, so that a message stays one
// readable line whatever it echoes.

#ifndef QUADSHEETS_SERVICES_HOST_QUOTING_H_
#define QUADSHEETS_SERVICES_HOST_QUOTING_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace quadsheets {

// The most characters the quoted form of `size` bytes takes.
constexpr std::size_t QuotedSizeLimit(std::size_t size) { return 2 + 4 * size; }

// Writes the quoted form of `bytes` at `out` and returns its end; never
// allocates. REQUIRES: room for QuotedSizeLimit(bytes.size()) characters.
char* QuoteInto(std::string_view bytes, char* out);

// The most bytes of a value that Quote shows.
inline constexpr std::size_t kQuotedBytes = 256;

// The length of the longest start of `bytes`, at most `limit` bytes, that
// ends between two characters: a well-formed UTF-8 sequence that would be
// cut at `limit` is left out whole. (A byte that belongs to no well-formed
// sequence is a character of its own.) Never allocates.
std::size_t WholeCharacterPrefix(std::string_view bytes, std::size_t limit);

std::string Quote(std::string_view bytes);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_HOST_QUOTING_H_
