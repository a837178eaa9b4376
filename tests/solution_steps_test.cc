// The steps of a worked solution as data: surds simplified, the method that
// each form of equation takes, exact roots before their decimals, exact
// halves shown, and over every small equation the rules no step may break
// (no signed zero, no zero in parentheses, no step repeating the one before).

#include "services/algebra/solution_steps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "services/algebra/set_content.h"
#include "tests/step_text.h"

namespace quadsheets {
namespace {

// The items of a step in plain text (tests/step_text.h).
std::string Text(const SolutionStep& step) {
  return quadsheets_test::StepText(step, quadsheets_test::kPlainStep);
}

// An equation as a sheet could pose it: `left` on the left of "=", `right`
// on the right, each {coefficient, power} in order (a coefficient of 1 or -1
// on the letter written as the letter alone).
struct Term {
  int coefficient, power;
};
PosedEquation Posed(char letter, std::vector<Term> left, std::vector<Term> right) {
  PosedEquation eq;
  eq.letter = letter;
  auto add = [&](const std::vector<Term>& side) {
    for (std::size_t i = 0; i < side.size(); ++i) {
      PosedTerm& term = eq.term[eq.terms++];
      int value = side[i].coefficient;
      term.sign = value < 0 ? '-' : (i == 0 ? 0 : '+');
      term.coefficient = std::abs(value);
      term.written_coefficient = term.coefficient != 1 || side[i].power == 0;
      term.power = side[i].power;
    }
  };
  add(left);
  eq.right_from = eq.terms;
  add(right);
  return eq;
}

std::vector<std::string> Steps(const PosedEquation& eq) {
  SolutionSteps steps;
  WriteSolutionSteps(eq, &steps);
  std::vector<std::string> texts;
  for (int k = 0; k < steps.count; ++k) texts.push_back(Text(steps.step[k]));
  return texts;
}

TEST(SolutionStepsTest, SurdsAreSimplified) {
  struct Case {
    long n, outside, inside;
  } cases[] = {
      {108, 6, 3}, {12, 2, 3}, {72, 6, 2}, {0, 0, 1}, {7, 1, 7},  {1, 1, 1},
      {16, 4, 1},  {97, 1, 97}, {200, 10, 2}, {45, 3, 5}, {1000, 10, 10},
  };
  for (const Case& c : cases) {
    SimplifiedSurd surd = SimplifySurd(c.n);
    EXPECT_EQ(surd.outside, c.outside) << "√" << c.n;
    EXPECT_EQ(surd.inside, c.inside) << "√" << c.n;
  }
}

TEST(SolutionStepsTest, EachFormTakesItsMethod) {
  struct Case {
    const char* what;
    PosedEquation eq;
    std::vector<std::string> steps;
  } cases[] = {
      {"c = 0: the unknown factored out, after lowest terms",
       Posed('A', {{6, 2}, {3, 1}}, {{0, 0}}),
       {"6A^2+3A=0", "2A^2+A=0", "A(2A+1)=0", "A=0 or A=-1/2=-0.50"}},
      {"c = 0: a root that is rounded",
       Posed('B', {{6, 2}, {7, 1}}, {{0, 0}}),
       {"6B^2+7B=0", "B(6B+7)=0", "B=0 or B=-7/6≈-1.17"}},
      {"c = 0: a whole root, posed on both sides", Posed('P', {{2, 2}}, {{4, 1}}),
       {"2P^2=4P", "P^2-2P=0", "P(P-2)=0", "P=0 or P=2"}},
      {"c = 0: an exact half, its three decimals and the even hundredth",
       Posed('P', {{8, 2}, {-9, 1}}, {{0, 0}}),
       {"8P^2-9P=0", "P(8P-9)=0", "P=0 or P=9/8=1.125→1.12"}},
      {"c = 0: a negative exact half", Posed('P', {{8, 2}, {9, 1}}, {{0, 0}}),
       {"8P^2+9P=0", "P(8P+9)=0", "P=0 or P=-9/8=-1.125→-1.12"}},
      {"b = 0: the square isolated, the surd simplified",
       Posed('C', {{1, 2}, {-27, 0}}, {{0, 0}}),
       {"C^2-27=0", "C^2=27", "C=±√27=±3√3≈±5.20"}},
      {"b = 0: a square root that is whole, posed as the square isolated",
       Posed('C', {{1, 2}}, {{9, 0}}),
       {"C^2=9", "C=±√9=±3"}},
      {"b = 0: posed as the square isolated with its coefficient", Posed('D', {{4, 2}}, {{1, 0}}),
       {"4D^2=1", "D^2=1/4", "D=±√(1/4)=±1/2=±0.50"}},
      {"b = 0: a ratio whose root is rational", Posed('D', {{4, 2}, {-1, 0}}, {{0, 0}}),
       {"4D^2-1=0", "4D^2=1", "D^2=1/4", "D=±√(1/4)=±1/2=±0.50"}},
      {"b = 0: a ratio whose root is a surd over a whole number",
       Posed('D', {{3, 2}, {-1, 0}}, {{0, 0}}),
       {"3D^2-1=0", "3D^2=1", "D^2=1/3", "D=±√(1/3)=±√3/3≈±0.58"}},
      {"b = 0: a prime under the root, nothing to simplify", Posed('E', {{1, 2}, {-7, 0}}, {{0, 0}}),
       {"E^2-7=0", "E^2=7", "E=±√7≈±2.65"}},
      {"b = 0: a ratio reduced first", Posed('G', {{6, 2}}, {{8, 0}}),
       {"6G^2=8", "3G^2-4=0", "3G^2=4", "G^2=4/3", "G=±√(4/3)=±2√3/3≈±1.15"}},
      {"the formula, a square discriminant written out",
       Posed('G', {{1, 2}, {-7, 1}, {-8, 0}}, {{0, 0}}),
       {"G^2-7G-8=0", "Δ=(-7)^2-4×1×(-8)=81", "G={7±√81/2}={7±9/2}", "G=-1 or G=8"}},
      {"the formula, a rational root exact before its decimal",
       Posed('V', {{7, 2}, {-2, 1}}, {{9, 0}}),
       {"7V^2-2V=9", "7V^2-2V-9=0", "Δ=(-2)^2-4×7×(-9)=256", "V={2±√256/14}={2±16/14}",
        "V=-1 or V=9/7≈1.29"}},
      {"the formula, the surd simplified and the quotient reduced to no fraction",
       Posed('R', {{1, 2}}, {{-8, 1}, {3, 0}}),
       {"R^2=-8R+3", "R^2+8R-3=0", "Δ=8^2-4×1×(-3)=76", "R={-8±√76/2}={-8±2√19/2}=-4±√19",
        "R≈-8.36 or R≈0.36"}},
      {"the formula, the surd simplified and the quotient reduced",
       Posed('H', {{7, 2}, {8, 1}, {-9, 0}}, {{0, 0}}),
       {"7H^2+8H-9=0", "Δ=8^2-4×7×(-9)=316", "H={-8±√316/14}={-8±2√79/14}={-4±√79/7}",
        "H≈-1.84 or H≈0.70"}},
      {"the formula, nothing to simplify", Posed('T', {{3, 2}}, {{-9, 1}, {4, 0}}),
       {"3T^2=-9T+4", "3T^2+9T-4=0", "Δ=9^2-4×3×(-4)=129", "T={-9±√129/6}", "T≈-3.39 or T≈0.39"}},
      {"the formula, a double root", Posed('X', {{1, 2}, {-2, 1}, {1, 0}}, {{0, 0}}),
       {"X^2-2X+1=0", "Δ=(-2)^2-4×1×1=0", "X={2±√0/2}={2±0/2}", "X=1"}},
      {"the formula, a negative squared term made positive",
       Posed('M', {{-9, 2}, {-8, 1}, {3, 0}}, {{0, 0}}),
       {"-9M^2-8M+3=0", "9M^2+8M-3=0", "Δ=8^2-4×9×(-3)=172",
        "M={-8±√172/18}={-8±2√43/18}={-4±√43/9}", "M≈-1.17 or M≈0.28"}},
      {"the formula, 1/3 rounded", Posed('K', {{3, 2}, {2, 1}, {-1, 0}}, {{0, 0}}),
       {"3K^2+2K-1=0", "Δ=2^2-4×3×(-1)=16", "K={-2±√16/6}={-2±4/6}", "K=-1 or K=1/3≈0.33"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Steps(c.eq), c.steps) << c.what;
  }
}

// Over every equation with coefficients from -9 to 9 on the left and a real
// root: no signed zero, no zero in parentheses, no zero coefficient shown,
// no step the same as the one before, and the last step's decimals the
// solution's own rounded roots.
TEST(SolutionStepsTest, NoStepBreaksTheRules) {
  int equations = 0;
  for (int a = -9; a <= 9; ++a) {
    for (int b = -9; b <= 9; ++b) {
      for (int c = -9; c <= 9; ++c) {
        if (a == 0 || b * b - 4 * a * c < 0) continue;
        std::vector<Term> left = {{a, 2}};
        if (b != 0) left.push_back({b, 1});
        if (c != 0) left.push_back({c, 0});
        PosedEquation eq = Posed('X', left, {{0, 0}});
        SolutionSteps steps;
        WriteSolutionSteps(eq, &steps);
        ++equations;
        SCOPED_TRACE(Text(steps.step[0]));
        ASSERT_GE(steps.count, 2);
        for (int k = 0; k < steps.count; ++k) {
          const SolutionStep& step = steps.step[k];
          std::string text = Text(step);
          EXPECT_EQ(text.find("-0"), text.find("-0.")) << text;  // "-0.50" but never "-0" alone
          EXPECT_EQ(text.find("-0.00"), std::string::npos) << text;
          EXPECT_EQ(text.find("±0.00"), std::string::npos) << text;
          EXPECT_EQ(text.find("(0)"), std::string::npos) << text;
          EXPECT_EQ(text.find("×0"), std::string::npos) << text;
          EXPECT_EQ(text.find("+0X"), std::string::npos) << text;
          for (int j = 0; j < k; ++j) EXPECT_NE(text, Text(steps.step[j]));
        }
        std::string last = Text(steps.step[steps.count - 1]);
        for (long h : steps.solution.hundredths) {
          if (h % 100 == 0) continue;  // a whole root is written whole
          char field[kFieldCapacity];
          HundredthsText(h, field);
          std::string value = field;
          bool shown = last.find(value) != std::string::npos ||
                       (value[0] == '-' && last.find("±" + value.substr(1)) != std::string::npos);
          EXPECT_TRUE(shown) << value << " in " << last;
        }
      }
    }
  }
  EXPECT_GT(equations, 3000);
}

}  // namespace
}  // namespace quadsheets
