// The marking rule: which roots are ties and what else they accept, how a
// pupil's answer is read, and how a problem's two answers earn their marks.

#include "services/algebra/marking.h"

#include <gtest/gtest.h>

#include <string_view>

#include "services/algebra/set_content.h"
#include "services/algebra/worked_solution.h"

namespace quadsheets {
namespace {

// a x^2 + b x + c = 0 as a sheet could pose it, every term on the left.
WorkedSolution Solve(int a, int b, int c) {
  PosedEquation eq;
  eq.letter = 'X';
  int coefficients[3] = {a, b, c};
  for (int power = 2; power >= 0; --power) {
    int value = coefficients[2 - power];
    if (value == 0) continue;
    PosedTerm& term = eq.term[eq.terms++];
    term.sign = value < 0 ? '-' : (eq.terms == 1 ? 0 : '+');
    term.written_coefficient = value != 1 && value != -1 ? true : power == 0;
    term.coefficient = value < 0 ? -value : value;
    term.power = power;
  }
  eq.right_from = eq.terms;
  return SolveEquation(eq);
}

TEST(MarkingTest, ATieAcceptsTheHalfUpValueBesideTheKeys) {
  struct Case {
    int a, b, c, which;
    long key;
    bool tie;
    long half_up;
  } cases[] = {
      {8, -9, 0, 1, 112, true, 113},      // 9/8 = 1.125: even 1.12, half up 1.13
      {8, 9, 0, 0, -112, true, -113},     // -9/8: -1.12, and -1.13 away from zero
      {200, -227, 0, 1, 114, true, 114},  // 1.135: the even digit is the half-up one
      {8, -9, 0, 0, 0, false, 0},         // the other root, 0
      {1, 0, -2, 1, 141, false, 141},     // an irrational root is never a tie
      {1, 0, -2, 0, -141, false, -141},
      {6, 7, 0, 0, -117, false, -117},    // -7/6, rounded but no tie
      {4, 0, -1, 1, 50, false, 50},       // 1/2 exactly: no rounding at all
      {1, -2, 1, 0, 100, false, 100},     // a double root
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << "x^2 + " << c.b << "x + " << c.c << ", root " << c.which);
    RootAnswer root = AnswerOfRoot(Solve(c.a, c.b, c.c), c.which);
    EXPECT_EQ(root.key, c.key);
    EXPECT_EQ(root.tie, c.tie);
    EXPECT_EQ(root.half_up, c.half_up);
    EXPECT_TRUE(Accepts(root, c.key));
    EXPECT_TRUE(Accepts(root, c.half_up));
    EXPECT_FALSE(Accepts(root, c.key - 1 == c.half_up ? c.key + 1 : c.key - 1));
  }
}

TEST(MarkingTest, AnAnswerIsReadAsAPupilWritesIt) {
  struct Case {
    std::string_view text;
    bool read;
    long hundredths;
  } cases[] = {
      {"-0.50", true, -50},  {"-0.5", true, -50},   {"-.50", true, -50},
      {"\xE2\x88\x92" "0.50", true, -50},  // U+2212
      {"-0,50", true, -50},  {"0,5", true, 50},     {" 1.13 ", true, 113},
      {"+2", true, 200},     {"2.", true, 200},     {"0.500", true, 50},
      {"-0", true, 0},       {"12.34", true, 1234}, {"0.504", false, 0},
      {"", false, 0},        {"-", false, 0},       {".", false, 0},
      {"abc", false, 0},     {"1.2.3", false, 0},   {"1e1", false, 0},
      {"--1", false, 0},     {"1 2", false, 0},     {"0.5x", false, 0},
      {"1234567890123456", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    long value = 12345;
    EXPECT_EQ(ReadPupilAnswer(c.text, &value), c.read);
    if (c.read) {
      EXPECT_EQ(value, c.hundredths);
    }
  }
}

TEST(MarkingTest, TwoAnswersAreMatchedAgainstTwoRootsInEitherOrder) {
  const WorkedSolution w = Solve(8, -9, 0);  // roots 0 and 1.125
  struct Case {
    std::string_view first, second;
    bool right0, right1;
    int marks;
  } cases[] = {
      {"0", "1.12", true, true, 2},      {"1.13", "0.00", true, true, 2},
      {"0", "0", true, false, 1},        {"1.12", "1.13", false, true, 1},
      {"", "1.125", false, false, 0},    {"0", "", true, false, 1},
      {"", "1.12", false, true, 1},      {"-0", "1,13", true, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "'" << c.first << "', '" << c.second << "'");
    ProblemMarks marks = MarkProblem(w, c.first, c.second);
    EXPECT_EQ(marks.right[0], c.right0);
    EXPECT_EQ(marks.right[1], c.right1);
    EXPECT_EQ(marks.marks, c.marks);
  }
  // One double root typed twice is both roots.
  EXPECT_EQ(MarkProblem(Solve(1, -2, 1), "1", "1.00").marks, 2);
}

}  // namespace
}  // namespace quadsheets
