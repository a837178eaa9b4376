/*
 * Decides which hundredths count as right for a root and marks two typed answers against them.
 * MarkProblem derives both accepted answers with AnswerOfRoot, reads the typed texts with
 * ReadPupilAnswer and compares them through Accepts. Values are compared as whole hundredths, so
 * no floating-point rounding can tip a mark.
 */
#include "services/algebra/marking.h"

#include <cstddef>

#include "services/algebra/whole_numbers.h"

namespace quadsheets {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits past the hundredths must be zeros; a longer number than this is
// not an answer anyone writes.
constexpr int kMostDigits = 15;

}  // namespace

RootAnswer AnswerOfRoot(const WorkedSolution& solution, int which) {
  RootAnswer root;
  root.key = solution.hundredths[which];
  root.half_up = root.key;
  // Only a whole square root gives a rational root, the only kind that can
  // lie exactly halfway: 100 (-b +- r) / 2a = q + 1/2.
  if (!solution.square) return root;
  const long twice_a = 2 * solution.a;
  const long sign = which == 0 ? -1 : 1;
  const long x = 100 * (-solution.b + sign * solution.root_of_discriminant);
  const long q = FloorDivide(x, twice_a);
  // A remainder of exactly half the divisor is a tie. For 8x^2 - 17x + 9 = 0 the larger root is
  // 9/8: x = 1800, twice_a = 16, q = 112, remainder 8, so half_up is 113. For -9/8, x = -1800
  // floors to q = -113, which is already the value away from zero.
  if (2 * (x - q * twice_a) != twice_a) return root;
  root.tie = true;
  root.half_up = x > 0 ? q + 1 : q;
  return root;
}

bool Accepts(const RootAnswer& root, long hundredths) {
  return hundredths == root.key || (root.tie && hundredths == root.half_up);
}

bool ReadPupilAnswer(std::string_view text, long* hundredths) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  bool negative = false;
  if (text.starts_with("\xE2\x88\x92")) {  // U+2212 MINUS SIGN
    negative = true;
    text.remove_prefix(3);
  } else if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  long whole = 0;
  int digits = 0;
  std::size_t i = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    if (++digits > kMostDigits) return false;
    whole = whole * 10 + (text[i] - '0');
  }
  long fraction = 0;  // hundredths
  int fraction_digits = 0;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    for (++i; i < text.size() && IsDigit(text[i]); ++i, ++fraction_digits) {
      if (fraction_digits < 2) {
        fraction = fraction * 10 + (text[i] - '0');
      } else if (text[i] != '0' || fraction_digits >= kMostDigits) {
        return false;
      }
    }
  }
  // Leftover characters and a text without a digit, such as "." or "-", are refused; "5." and ".5"
  // pass.
  if (i != text.size() || digits + fraction_digits == 0) return false;
  // A single decimal means tenths: "0,5" leaves fraction at 5, which becomes 50 here.
  for (int d = fraction_digits; d < 2; ++d) fraction *= 10;
  const long value = whole * 100 + fraction;
  *hundredths = negative ? -value : value;
  return true;
}

ProblemMarks MarkProblem(const WorkedSolution& solution, std::string_view first,
                         std::string_view second) {
  const RootAnswer roots[2] = {AnswerOfRoot(solution, 0), AnswerOfRoot(solution, 1)};
  bool read[2];
  long value[2] = {0, 0};
  read[0] = ReadPupilAnswer(first, &value[0]);
  read[1] = ReadPupilAnswer(second, &value[1]);
  auto right = [&](int answer, int root) { return read[answer] && Accepts(roots[root], value[answer]); };
  ProblemMarks in_order, crossed;
  in_order.right[0] = right(0, 0);
  in_order.right[1] = right(1, 1);
  crossed.right[0] = right(0, 1);
  crossed.right[1] = right(1, 0);
  in_order.marks = in_order.right[0] + in_order.right[1];
  crossed.marks = crossed.right[0] + crossed.right[1];
  // Equal marks keep the typed order. With roots 1 and 2, the answers "2" and "1" score 0 in order
  // and 2 crossed; "1" and "1" score 1 either way, and the first answer gets the mark.
  return crossed.marks > in_order.marks ? crossed : in_order;
}

}  // namespace quadsheets
