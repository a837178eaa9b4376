// The widest set there can be, for the tests that draw it: the longest
// note, two-digit sheet numbers, every digit of every equation a 9 (problem
// 3's constant two of them, past the largest it can be) and every key field
// -99.99. It is made from set 9 of a real run and read as a set's content.

#ifndef QUADSHEETS_TESTS_WIDEST_SET_H_
#define QUADSHEETS_TESTS_WIDEST_SET_H_

#include <string>

#include "services/algebra/set_content.h"

namespace quadsheets_test {

// Reads the widest set into `content`; false when its texts do not read as
// a set.
// REQUIRES: `dir` holds the text files of a run with --seed=4294967294
// (whose note is the longest).
bool ReadWidestSet(const std::string& dir, quadsheets::SetContent* content);

}  // namespace quadsheets_test

#endif  // QUADSHEETS_TESTS_WIDEST_SET_H_
