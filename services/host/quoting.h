// Quoting of outside bytes (an argument, a file name) that a message echoes,
// so that no byte of them can reach a terminal as a control character.
//
// The bytes are put between apostrophes; a backslash and an apostrophe are
// escaped with a backslash, the usual control characters are written as
// \a \b \t \n \v \f \r, and every other byte outside printable ASCII (other
// control characters, DEL and every byte from 128 on) as a backslash and
// three octal digits: "a\033[2Jb" is 'a\033[2Jb', "it's" is 'it\'s'.
// Quote shows at most kQuotedBytes bytes of a value: a longer one is cut
// there and marked by "..." after its closing apostrophe, so that a message
// stays one readable line whatever it echoes.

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

std::string Quote(std::string_view bytes);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_HOST_QUOTING_H_
