// A sheet on screen: each equation's MathML says what the sheet's text
// says, the page's fields are all there and labelled, and a sheet marked
// with its own key's roots scores 36 whatever their order, while one root
// typed twice, an answer off by a hundredth or no answer scores less. Every
// sheet of several collections, each made by the program and read back.

#include "services/screen/sheet_view.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "services/algebra/set_content.h"
#include "services/algebra/worked_solution.h"
#include "tests/support.h"

namespace quadsheets {
namespace {

using quadsheets_test::KeyName;
using quadsheets_test::Lines;
using quadsheets_test::ReadFile;
using quadsheets_test::RunProgram;
using quadsheets_test::SheetName;
using quadsheets_test::TempDir;

constexpr char kMinus[] = "\xE2\x88\x92";

PosedTerm Term(char sign, int coefficient, int power, bool written = true) {
  PosedTerm term;
  term.sign = sign;
  term.written_coefficient = written;
  term.coefficient = coefficient;
  term.power = power;
  return term;
}

TEST(SheetViewTest, AnEquationIsWrittenAsPosed) {
  struct Case {
    const char* what;
    std::vector<PosedTerm> terms;
    int right_from;
    std::string math;
  } cases[] = {
      {"9A^2 + 2A = 0", {Term(0, 9, 2), Term('+', 2, 1), Term(0, 0, 0)}, 2,
       "<math><mn>9</mn><msup><mi>A</mi><mn>2</mn></msup><mo>+</mo><mn>2</mn><mi>A</mi><mo>=</mo>"
       "<mn>0</mn></math>"},
      {"-A^2 = 3 - A: a leading sign, no coefficient 1",
       {Term('-', 1, 2, false), Term(0, 3, 0), Term('-', 1, 1, false)}, 1,
       std::string("<math><mo form=\"prefix\">") + kMinus +
           "</mo><msup><mi>A</mi><mn>2</mn></msup><mo>=</mo><mn>3</mn><mo>" +
           kMinus + "</mo><mi>A</mi></math>"},
      {"12 = -5A^2: the squared term on the right", {Term(0, 12, 0), Term('-', 5, 2)}, 1,
       std::string("<math><mn>12</mn><mo>=</mo><mo form=\"prefix\">") + kMinus +
           "</mo><mn>5</mn><msup><mi>A</mi><mn>2</mn></msup></math>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PosedEquation eq;
    eq.letter = 'A';
    for (const PosedTerm& term : c.terms) eq.term[eq.terms++] = term;
    eq.right_from = c.right_from;
    EXPECT_EQ(EquationMathMl(eq), c.math);
  }
}

TEST(SheetViewTest, TextIsEscaped) {
  SheetContent sheet;
  sheet.number = 7;
  std::snprintf(sheet.note, sizeof sheet.note, "<b>&\"'");
  std::string html = SheetViewHtml(sheet);
  EXPECT_NE(html.find("&lt;b&gt;&amp;&quot;&#39;"), std::string::npos) << html;
  EXPECT_EQ(html.find("<b>"), std::string::npos);
}

// The equation of problem `n` (from 1) as the sheet's text shows it, its
// exponent line folded in ("9A2+2A=0"), the minus as MathML writes it.
std::string EquationOfText(const std::vector<std::string>& lines, int n) {
  const std::string& exponents = lines[static_cast<std::size_t>(3 * n + 4)];
  const std::string& problem = lines[static_cast<std::size_t>(3 * n + 5)];
  std::string out;
  for (std::size_t i = 20; i < problem.size(); ++i) {
    if (problem[i] == '-') {
      out += kMinus;
    } else if (problem[i] != ' ') {
      out += problem[i];
    }
    if (i + 1 < exponents.size() && exponents[i + 1] == '2') out += '2';
  }
  return out;
}

std::string WithoutTags(const std::string& html) { return std::regex_replace(html, std::regex("<[^>]*>"), ""); }

class SheetViewOfCollection : public testing::TestWithParam<const char*> {};

TEST_P(SheetViewOfCollection, EverySheetShowsItsTextAndScoresItsKey) {
  TempDir dir;
  std::vector<std::string> args = {"-C", dir.path()};
  if (std::string(GetParam()) != "") args.push_back(std::string("--seed=") + GetParam());
  ASSERT_EQ(RunProgram(quadsheets_test::ProgramPath(), args, dir.path()).exit_status, 0);
  const std::regex field("<label for=\"answer-(\\d+)-(\\d)\"><span class=\"hidden\">Problem (\\d+), "
                         "(first|second) root: </span><var>[A-Z]</var> =</label><input id=\"answer-(\\d+)-(\\d)\"");
  for (int set = 0; set < kSetSheets; ++set) {
    KeyContent key;
    ASSERT_TRUE(ReadKey(ReadFile(dir / KeyName(set)), &key));
    for (int s = 0; s < kSetSheets; ++s) {
      const int number = 10 * set + s;
      SCOPED_TRACE(SheetName(number));
      const std::string text = ReadFile(dir / SheetName(number));
      SheetContent sheet;
      ASSERT_TRUE(ReadSheet(text, &sheet));
      const std::string html = SheetViewHtml(sheet);
      // The heading, then each problem's equation as the text has it.
      EXPECT_NE(html.find("Quadratic Equations #" + std::to_string(number) + (sheet.note[0] ? " <span" : "</h2>")),
                std::string::npos);
      const std::vector<std::string> lines = Lines(text);
      std::size_t at = 0;
      for (int n = 1; n <= kSheetProblems; ++n) {
        std::size_t start = html.find("<math>", at);
        std::size_t end = html.find("</math>", start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(WithoutTags(html.substr(start, end - start)), EquationOfText(lines, n)) << "problem " << n;
        at = end;
      }
      // Two labelled fields a problem, in order.
      int fields = 0;
      for (auto it = std::sregex_iterator(html.begin(), html.end(), field); it != std::sregex_iterator(); ++it) {
        const std::string problem = std::to_string(fields / 2 + 1), root = std::to_string(fields % 2 + 1);
        EXPECT_EQ((*it)[1], problem);
        EXPECT_EQ((*it)[2], root);
        EXPECT_EQ((*it)[3], problem);
        EXPECT_EQ((*it)[4], fields % 2 == 0 ? "first" : "second");
        EXPECT_EQ((*it)[5], problem);
        EXPECT_EQ((*it)[6], root);
        ++fields;
      }
      EXPECT_EQ(fields, kSheetAnswers);
      // Marked with the key's own text: in its order, swapped, one root
      // twice, one answer a hundredth off, none.
      std::string_view in_order[kSheetAnswers], swapped[kSheetAnswers], twice[kSheetAnswers], none[kSheetAnswers];
      std::string off[kSheetAnswers];
      std::string_view off_views[kSheetAnswers];
      int double_roots = 0;
      for (int p = 0; p < kSheetProblems; ++p) {
        const char* smaller = key.roots[p][s][0];
        const char* larger = key.roots[p][s][1];
        in_order[2 * p] = twice[2 * p] = twice[2 * p + 1] = swapped[2 * p + 1] = smaller;
        in_order[2 * p + 1] = swapped[2 * p] = larger;
        if (std::string_view(smaller) == larger) ++double_roots;
        for (int r = 0; r < 2; ++r) {
          long hundredths = 0;
          ASSERT_TRUE(ReadPupilAnswer(in_order[2 * p + r], &hundredths));
          char shifted[kFieldCapacity + 2];
          HundredthsText(hundredths + 1, shifted);
          off[2 * p + r] = r == 0 ? shifted : in_order[2 * p + r];
          off_views[2 * p + r] = off[2 * p + r];
        }
      }
      EXPECT_EQ(MarkSheet(sheet, in_order).score, kSheetAnswers);
      EXPECT_EQ(MarkSheet(sheet, swapped).score, kSheetAnswers);
      EXPECT_EQ(MarkSheet(sheet, twice).score, kSheetProblems + double_roots);
      EXPECT_EQ(MarkSheet(sheet, none).score, 0);
      const SheetMarks marked = MarkSheet(sheet, off_views);
      int first_right = 0;
      for (const ProblemMarks& problem : marked.problems) {
        EXPECT_TRUE(problem.right[1]);
        first_right += problem.right[0];
      }
      // A smaller root a hundredth up is wrong, unless it is a tie's
      // half-up value or the problem's other root.
      EXPECT_EQ(marked.score, kSheetProblems + first_right);
      EXPECT_LT(marked.score, kSheetAnswers);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SheetViewOfCollection, testing::Values("", "2027", "5", "3000000000"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).empty() ? std::string("Standard")
                                                                  : std::string("Seed") + info.param;
                         });

}  // namespace
}  // namespace quadsheets
