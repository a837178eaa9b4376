// The two decimal digits of every number from 0 to 99, "00" to "99", for the
// short paths that lay numbers out straight from their digits.

#ifndef QUADSHEETS_SERVICES_TEXT_DIGIT_PAIRS_H_
#define QUADSHEETS_SERVICES_TEXT_DIGIT_PAIRS_H_

#include <array>

namespace quadsheets {

inline constexpr auto kDigitPairs = [] {
  std::array<std::array<char, 2>, 100> pairs{};
  for (int n = 0; n < 100; ++n) {
    pairs[n] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
  }
  return pairs;
}();

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_TEXT_DIGIT_PAIRS_H_
