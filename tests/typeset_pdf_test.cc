// The typeset PDFs of the real quadsheets executable, read back with
// poppler's tools: every sheet page says what its text file says (the
// heading's numbers and note, each problem's equation with the same terms,
// signs and sides, its letter and answer line) with room to work under
// every problem; the key page's cell of problem n and sheet s holds the
// .KEY file's two fields for them; every worked solution's discriminant is
// b^2 - 4ac of the equation read back from the sheet, and its roots are the
// key's. Base fonts only, none embedded; the pages of the chosen paper;
// every word inside half-inch margins on A4, Letter, A5 and legal, real
// collections and a constructed worst case alike; the same bytes on every
// run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numeric>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "services/pdf/pdf_pages.h"
#include "services/algebra/set_content.h"
#include "services/algebra/solution_steps.h"
#include "services/pdf/typeset_pages.h"
#include "tests/poppler_output.h"
#include "tests/sheet_text.h"
#include "tests/step_text.h"
#include "tests/support.h"
#include "tests/widest_set.h"

namespace quadsheets_test {
namespace {

const char kExecutable[] = QUADSHEETS_EXECUTABLE;
constexpr double kMargin = 36;
constexpr double kLeastFreeHeight = 60;
constexpr double kLeastEquationSize = 11;
constexpr char kMinus[] = "\xe2\x88\x92";  // U+2212, as pdftotext writes it

// An exponent's box ends well above its line's: its baseline is raised by
// more than a third of the size, and it is smaller.
constexpr double kExponentRaise = 3;

// The words of a line joined without spaces, an exponent marked by "^",
// the true minus as '-'.
std::string Joined(std::vector<Word> line) {
  std::sort(line.begin(), line.end(), [](const Word& x, const Word& y) { return x.x_min < y.x_min; });
  double bottom = 0;
  for (const Word& word : line) bottom = std::max(bottom, word.y_max);
  std::string text;
  for (const Word& word : line) {
    if (word.y_max < bottom - kExponentRaise) text += "^";
    text += word.text;
  }
  return Replaced(Replaced(text, kMinus, "-"), "\u00b2", "^2");
}

// The lines of one column of a page's body (centred below `top`), top to
// bottom: words whose boxes end within a few points of each other, which
// takes in each exponent with the line it is raised from.
std::vector<std::vector<Word>> ColumnLines(const Page& page, int column, double top) {
  std::vector<Word> words;
  for (const Word& word : page.words) {
    bool right = (word.x_min + word.x_max) / 2 > page.width / 2;
    if (word.CenterY() > top && right == (column == 1)) words.push_back(word);
  }
  std::sort(words.begin(), words.end(),
            [](const Word& x, const Word& y) { return x.y_max < y.y_max; });
  std::vector<std::vector<Word>> lines;
  for (const Word& word : words) {
    if (lines.empty() || word.y_max - lines.back().front().y_max > 2 * kExponentRaise) {
      lines.emplace_back();
    }
    lines.back().push_back(word);
  }
  return lines;
}

// The heading: every word above the body, joined with spaces in reading
// order.
std::string HeadingText(const Page& page, double body_top) {
  std::vector<Word> words;
  for (const Word& word : page.words) {
    if (word.y_max <= body_top) words.push_back(word);
  }
  std::sort(words.begin(), words.end(), [](const Word& x, const Word& y) {
    if (std::fabs(x.y_max - y.y_max) > 3) return x.y_max < y.y_max;
    return x.x_min < y.x_min;
  });
  std::string text;
  for (const Word& word : words) text += (text.empty() ? "" : " ") + word.text;
  return text;
}

// Where the heading ends: the first problem's number, "1.".
double BodyTop(const Page& page) {
  for (const Word& word : page.words) {
    if (word.text == "1.") return word.y_min - 1;
  }
  ADD_FAILURE() << "no problem 1";
  return 0;
}

std::vector<std::string> FileLines(const std::string& bytes) {
  std::vector<std::string> lines = Lines(bytes);
  return lines;
}

char Letter(const std::vector<std::string>& sheet, int n) {
  const std::string& line = sheet[static_cast<std::size_t>(3 * n + 5)];
  return line[line.find('=') - 1];
}

// a x^2 + b x + c = 0 of a joined equation ("6A^2+3A=0"), all terms brought
// to the left.
struct Coefficients {
  long a = 0, b = 0, c = 0;
};
Coefficients Solve(const std::string& equation, char letter) {
  Coefficients k;
  long* power[3] = {&k.c, &k.b, &k.a};
  int side = 1;
  for (std::size_t i = 0; i < equation.size();) {
    if (equation[i] == '=') {
      side = -1;
      ++i;
      continue;
    }
    long sign = 1;
    if (equation[i] == '+' || equation[i] == '-') sign = equation[i++] == '-' ? -1 : 1;
    long value = 0;
    bool digits = false;
    while (i < equation.size() && std::isdigit(static_cast<unsigned char>(equation[i]))) {
      value = value * 10 + (equation[i++] - '0');
      digits = true;
    }
    int p = 0;
    if (i < equation.size() && equation[i] == letter) {
      p = 1;
      ++i;
      if (equation.compare(i, 2, "^2") == 0) {
        p = 2;
        i += 2;
      }
    }
    EXPECT_TRUE(digits || p > 0) << equation;
    if (!digits && p == 0) return k;
    *power[p] += side * sign * (digits ? value : 1);
  }
  long divisor = std::gcd(std::gcd(k.a, k.b), k.c);
  if (k.a < 0) divisor = -divisor;
  return {k.a / divisor, k.b / divisor, k.c / divisor};
}

// Whether root `row` (0 the smaller) of a x^2 + b x + c = 0, a > 0, lies
// exactly halfway between two hundredths: rational, and 1000 times it a
// whole number ending in 5.
bool IsExactHalf(const Coefficients& k, int row) {
  long d = k.b * k.b - 4 * k.a * k.c;
  long r = std::lround(std::sqrt(static_cast<double>(d)));
  if (r * r != d) return false;
  long numerator = 1000 * (-k.b + (row == 0 ? -r : r));
  return numerator % (2 * k.a) == 0 && std::labs(numerator / (2 * k.a)) % 10 == 5;
}

constexpr char kDagger[] = "\xe2\x80\xa0";  // U+2020, as pdftotext writes it

struct Paper {
  const char* name;
  const char* pdfinfo_size;
};
const Paper kA4 = {"a4", "595.276 x 841.89 pts (A4)"};
const Paper kLetter = {"letter", "612 x 792 pts (letter)"};

// One run with --solutions for each paper, and one of seed 2027, shared by
// the tests.
class TypesetPdfTest : public SharedRunTest<TypesetPdfTest> {
 public:
  static void MakeSharedRun() {
    const std::pair<std::string, std::vector<std::string>> kRuns[] = {
        {"a4", {"--solutions", "--paper=a4"}},
        {"letter", {"--solutions", "--paper=letter"}},
        {"2027", {"--solutions", "--seed=2027", "--paper=letter"}},
        {"0", {"--solutions", "--seed", "0", "--paper=a4"}},
    };
    for (const auto& [name, args] : kRuns) {
      TempDir* dir = new TempDir;
      ProcessResult result = RunProgram(kExecutable, args, dir->path());
      ASSERT_EQ(result.exit_status, 0) << result.err;
      ASSERT_EQ(result.out + result.err, "");
      (*dirs_)[name] = dir;
    }
  }

 protected:
  static void TearDownTestSuite() {
    for (auto& [name, dir] : *dirs_) delete dir;
    dirs_->clear();
  }
  static const TempDir& Dir(const std::string& run) { return *dirs_->at(run); }
  static std::map<std::string, TempDir*>* dirs_;
};

std::map<std::string, TempDir*>* TypesetPdfTest::dirs_ = new std::map<std::string, TempDir*>;

TEST_F(TypesetPdfTest, ThreeFilesASetAndTheTextFilesUnchanged) {
  std::map<std::string, std::string> files = ReadDirectory(Dir("a4").path());
  EXPECT_EQ(files.size(), 140u);
  for (int set = 0; set < 10; ++set) {
    for (const char* ending : {".PDF", "X.PDF", "S.PDF"}) {
      EXPECT_TRUE(files.count("ROOTWK" + std::to_string(set) + ending)) << set << ending;
    }
  }
  ProcessResult check = Tool({"sha256sum", "--check", "--strict", "--quiet",
                              std::string(QUADSHEETS_SOURCE_DIR) + "/tests/golden/ROOTWK.sha256"},
                             Dir("a4").path());
  EXPECT_EQ(check.exit_status, 0) << check.out << check.err;
}

TEST_F(TypesetPdfTest, PagesTitlesAndBaseFontsOnly) {
  struct File {
    const char* ending;
    int pages;
    const char* title;  // after "Math Quiz, "
  };
  const File kFiles[] = {{".PDF", 10, "sheets "},
                         {"X.PDF", 1, "answer key of sheets "},
                         {"S.PDF", 10, "worked solutions of sheets "}};
  for (const Paper* paper : {&kA4, &kLetter}) {
    for (int set : {0, 7}) {
      for (const File& file : kFiles) {
        std::string name = "ROOTWK" + std::to_string(set) + file.ending;
        SCOPED_TRACE(std::string(paper->name) + " " + name);
        ProcessResult info = Tool({"pdfinfo", "-l", "10", name}, Dir(paper->name).path());
        ASSERT_EQ(info.exit_status, 0) << info.err;
        EXPECT_EQ(Field(info.out, "Pages"), std::to_string(file.pages));
        EXPECT_EQ(Field(info.out, "Title"), std::string("Math Quiz, ") + file.title +
                                                std::to_string(10 * set) + " to " +
                                                std::to_string(10 * set + 9));
        EXPECT_EQ(Field(info.out, "Producer"), "quadsheets " QUADSHEETS_VERSION);
        EXPECT_EQ(Field(info.out, "CreationDate"), "");
        for (int page = 1; page <= file.pages; ++page) {
          EXPECT_EQ(Field(info.out, "Page +" + std::to_string(page) + " size"),
                    paper->pdfinfo_size);
        }
        ProcessResult fonts = Tool({"pdffonts", name}, Dir(paper->name).path());
        ASSERT_EQ(fonts.exit_status, 0);
        std::vector<std::string> names;
        std::istringstream in(fonts.out);
        std::string line;
        std::getline(in, line);
        std::getline(in, line);
        while (std::getline(in, line)) {
          EXPECT_TRUE(std::regex_match(line, std::regex("[A-Za-z-]+ +Type 1 +[A-Za-z]+ +no +no +no .*")))
              << line;
          names.push_back(line.substr(0, line.find(' ')));
        }
        std::sort(names.begin(), names.end());
        // Times-Roman for the exponent 2, which the key has none of.
        std::vector<std::string> expected = {"Helvetica", "Helvetica-Bold", "Symbol",
                                             "Times-Italic", "Times-Roman"};
        if (std::string(file.ending) == "X.PDF") expected.pop_back();
        EXPECT_EQ(names, expected);
      }
    }
  }
  ProcessResult info = Tool({"pdfinfo", "ROOTWK3X.PDF"}, Dir("2027").path());
  EXPECT_EQ(Field(info.out, "Title"), "Math Quiz, answer key of sheets 30 to 39, Seed 2027");
}

// Each sheet page against its text file: heading, equations, answer lines,
// the room under each problem.
TEST_F(TypesetPdfTest, EverySheetSaysWhatItsTextFileSays) {
  for (const char* run : {"a4", "letter", "2027"}) {
    for (int set : {0, 4, 9}) {
      std::string pdf = "ROOTWK" + std::to_string(set) + ".PDF";
      SCOPED_TRACE(std::string(run) + " " + pdf);
      std::vector<Page> pages = PagesOf(Dir(run) / pdf);
      ASSERT_EQ(pages.size(), 10u);
      for (int j = 0; j < 10; ++j) {
        int number = 10 * set + j;
        std::vector<std::string> sheet = FileLines(ReadFile(Dir(run) / SheetName(number)));
        SCOPED_TRACE(SheetName(number));
        const Page& page = pages[static_cast<std::size_t>(j)];
        double top = BodyTop(page);
        std::string heading = HeadingText(page, top);
        std::string note = std::string(run) == "2027" ? ", Seed 2027" : "";
        EXPECT_EQ(heading, "Math Quiz Quadratic Equations #" + std::to_string(number) + " Set " +
                               std::to_string(set) + note + " Name Date Class Score / 36 " +
                               "Find the root(s) of the following quadratic equations. Round "
                               "answers to the nearest hundredth.");
        // The instructions: one space between words, the sentences too.
        double instruction_line = 0;
        for (const Word& word : page.words) {
          if (word.text == "Find") instruction_line = word.y_max;
        }
        std::vector<Word> instructions;
        for (const Word& word : page.words) {
          if (std::fabs(word.y_max - instruction_line) < 2) instructions.push_back(word);
        }
        std::sort(instructions.begin(), instructions.end(),
                  [](const Word& x, const Word& y) { return x.x_min < y.x_min; });
        ASSERT_EQ(instructions.size(), 14u);
        for (std::size_t i = 1; i < instructions.size(); ++i) {
          EXPECT_LT(instructions[i].x_min - instructions[i - 1].x_max, 4)
              << instructions[i - 1].text << " " << instructions[i].text;
        }
        for (int column = 0; column < 2; ++column) {
          std::vector<std::vector<Word>> rows = ColumnLines(page, column, top);
          ASSERT_EQ(rows.size(), 9u) << "column " << column;
          for (int r = 0; r < 9; ++r) {
            int n = 9 * column + r + 1;
            const std::vector<Word>& row = rows[static_cast<std::size_t>(r)];
            char letter = Letter(sheet, n);
            // (The blanks' width is the layouts' test's.)
            EXPECT_EQ(std::regex_replace(Joined(row), std::regex("_+"), "_"),
                      std::to_string(n) + "." + TextEquation(sheet, n, "^2") + letter + "=_or_");
            // The equation's words are large enough to read.
            for (const Word& word : row) {
              if (word.text.find(letter) != std::string::npos) {
                EXPECT_GE(word.Height(), kLeastEquationSize * 0.9) << word.text;
              }
            }
            double bottom = 0;
            for (const Word& word : row) bottom = std::max(bottom, word.y_max);
            double next = page.height - kMargin;
            if (r < 8) {
              next = page.height;
              for (const Word& word : rows[static_cast<std::size_t>(r + 1)]) {
                next = std::min(next, word.y_min);
              }
            }
            EXPECT_GE(next - bottom, kLeastFreeHeight) << "under problem " << n;
          }
        }
      }
    }
  }
}

// The key's cell of problem n and sheet s holds the .KEY file's two fields.
TEST_F(TypesetPdfTest, EveryKeyCellIsTheKeyFilesTwoFields) {
  int total_ties = 0;
  for (const char* run : {"a4", "letter", "2027"}) {
    for (int set : {0, 3, 5, 9}) {
      std::string pdf = "ROOTWK" + std::to_string(set) + "X.PDF";
      SCOPED_TRACE(std::string(run) + " " + pdf);
      std::vector<std::string> key = FileLines(ReadFile(Dir(run) / KeyName(set)));
      std::vector<Page> pages = PagesOf(Dir(run) / pdf);
      ASSERT_EQ(pages.size(), 1u);
      const Page& page = pages[0];
      std::string note = std::string(run) == "2027" ? ", Seed 2027" : "";
      EXPECT_TRUE(HeadingText(page, BodyTop(page))
                      .starts_with("Math Quiz Answer Key, sheets " + std::to_string(10 * set) +
                                   " to " + std::to_string(10 * set + 9) + " Set " +
                                   std::to_string(set) + note + " "));
      // A mark on a tie's cell, and the page's foot that explains it, only
      // where the page has one.
      int ties = 0;
      std::string foot;
      for (const Word& word : page.words) {
        if (word.y_min > page.height / 2 && word.x_min < kMargin + 1 && word.text == kDagger) {
          for (const Word& other : page.words) {
            if (std::fabs(other.CenterY() - word.CenterY()) < 2) foot += other.text + " ";
          }
        }
      }
      // The columns: the centre of each "Sheet N" heading.
      std::vector<double> columns;
      double header_y = 0;
      for (std::size_t i = 0; i + 1 < page.words.size(); ++i) {
        if (page.words[i].text != "Sheet") continue;
        const Word& number = page.words[i + 1];
        EXPECT_EQ(number.text, std::to_string(10 * set + static_cast<int>(columns.size())));
        columns.push_back((page.words[i].x_min + number.x_max) / 2);
        header_y = number.y_max;
      }
      ASSERT_EQ(columns.size(), 10u);
      double column_width = columns[1] - columns[0];
      // The rows: each problem's label, its number and letter.
      std::vector<std::string> sheet = FileLines(ReadFile(Dir(run) / SheetName(10 * set)));
      for (int n = 1; n <= 18; ++n) {
        const Word* label = nullptr;
        for (const Word& word : page.words) {
          if (word.text == std::to_string(n) + "." && word.x_max < columns[0] - column_width / 2) {
            label = &word;
          }
        }
        ASSERT_NE(label, nullptr) << "problem " << n;
        ASSERT_GT(label->y_min, header_y);
        const Word* letter = nullptr;
        for (const Word& word : page.words) {
          if (std::fabs(word.CenterY() - label->CenterY()) < 4 && word.x_min > label->x_max &&
              word.x_max < columns[0] - column_width / 2) {
            letter = &word;
          }
        }
        ASSERT_NE(letter, nullptr);
        EXPECT_EQ(letter->text, std::string(1, Letter(sheet, n)));
        for (int j = 0; j < 10; ++j) {
          std::vector<Word> cell;
          for (const Word& word : page.words) {
            double x = (word.x_min + word.x_max) / 2;
            if (std::fabs(x - columns[static_cast<std::size_t>(j)]) < column_width / 2 &&
                std::fabs(word.CenterY() - label->CenterY()) < 14 && word.y_min > header_y) {
              cell.push_back(word);
            }
          }
          // The dagger of a tie, a word of its own or the end of the value's.
          std::vector<Word> marks;
          for (std::size_t w = 0; w < cell.size();) {
            if (cell[w].text == kDagger) {
              marks.push_back(cell[w]);
              cell.erase(cell.begin() + static_cast<std::ptrdiff_t>(w));
              continue;
            }
            if (cell[w].text.ends_with(kDagger)) {
              cell[w].text.resize(cell[w].text.size() - std::string(kDagger).size());
              marks.push_back(cell[w]);
            }
            ++w;
          }
          ASSERT_EQ(cell.size(), 2u) << "problem " << n << " sheet " << j;
          if (cell[0].CenterY() > cell[1].CenterY()) std::swap(cell[0], cell[1]);
          std::vector<std::string> sheet_j = FileLines(ReadFile(Dir(run) / SheetName(10 * set + j)));
          Coefficients k = Solve(TextEquation(sheet_j, n, "^2"), Letter(sheet_j, n));
          for (int row = 0; row < 2; ++row) {
            std::string field = KeyField(key, n, j, row);
            const Word& value = cell[static_cast<std::size_t>(row)];
            EXPECT_EQ(Replaced(value.text, kMinus, "-"), field)
                << "problem " << n << " sheet " << j << " row " << row;
            bool marked = false;
            for (const Word& mark : marks) {
              marked = marked || std::fabs(mark.CenterY() - value.CenterY()) < 3;
            }
            bool tie = IsExactHalf(k, row);
            EXPECT_EQ(marked, tie) << "problem " << n << " sheet " << j << " row " << row;
            ties += tie;
          }
        }
      }
      if (ties > 0) {
        EXPECT_TRUE(foot.starts_with(std::string(kDagger) + " An exact half, rounded to the even "
                                     "hundredth")) << foot;
        EXPECT_NE(foot.find("half up"), std::string::npos) << foot;
      } else {
        EXPECT_EQ(foot, "");
      }
      total_ties += ties;
    }
  }
  // The standard collection and seed 2027 have ties, so the marks are seen.
  EXPECT_GT(total_ties, 0);
}

// The steps of each worked solution of a page, read back from where its
// words stand: problem n's steps lie between its number and the next
// number of its column; a step begins with a word at the steps' left edge,
// and every other word belongs to the step whose first word's box ends
// nearest its own. Within a step, a word a full size high that ends well
// above the step's line is a numerator, well below it a denominator; a
// smaller one that ends above it, an exponent. Keyed by problem number.
constexpr double kFullSizeHeight = 11;  // Symbol's boxes at 10 points and more
constexpr double kOffLine = 3;

std::map<int, std::vector<std::string>> ReadSteps(const Page& page, double top) {
  std::map<int, std::vector<std::string>> steps;
  std::regex number_word("([0-9]+)\\.");
  struct Number {
    int n;
    const Word* word;
  };
  std::vector<Number> numbers;
  double left_edge[2] = {page.width, page.width};
  for (const Word& word : page.words) {
    if (word.CenterY() <= top) continue;
    int column = (word.x_min + word.x_max) / 2 > page.width / 2;
    left_edge[column] = std::min(left_edge[column], word.x_min);
  }
  for (const Word& word : page.words) {
    std::smatch m;
    int column = (word.x_min + word.x_max) / 2 > page.width / 2;
    if (word.CenterY() > top && std::regex_match(word.text, m, number_word) &&
        word.x_min < left_edge[column] + 1) {
      numbers.push_back({std::stoi(m[1]), &word});
    }
  }
  for (const Number& number : numbers) {
    int column = (number.word->x_min + number.word->x_max) / 2 > page.width / 2;
    // From above the number's line to above the next number's.
    const double kAbove = 8;
    double from = number.word->CenterY() - kAbove, to = page.height;
    for (const Number& other : numbers) {
      int other_column = (other.word->x_min + other.word->x_max) / 2 > page.width / 2;
      if (other_column == column && other.word->CenterY() - kAbove > from) {
        to = std::min(to, other.word->CenterY() - kAbove);
      }
    }
    std::vector<const Word*> words;
    double indent = page.width;
    for (const Word& word : page.words) {
      int word_column = (word.x_min + word.x_max) / 2 > page.width / 2;
      if (&word == number.word || word_column != column || word.CenterY() < from ||
          word.CenterY() >= to) {
        continue;
      }
      words.push_back(&word);
      indent = std::min(indent, word.x_min);
    }
    std::vector<double> rows;  // where each step's first word ends
    for (const Word* word : words) {
      if (word->x_min < indent + 0.5) rows.push_back(word->y_max);
    }
    std::sort(rows.begin(), rows.end());
    // [row][0 line, 1 numerator, 2 denominator, 3 exponent]
    std::vector<std::vector<const Word*>> in_row(rows.size());
    std::vector<std::vector<int>> place(rows.size());
    for (const Word* word : words) {
      std::size_t nearest = 0;
      for (std::size_t r = 1; r < rows.size(); ++r) {
        if (std::fabs(word->y_max - rows[r]) < std::fabs(word->y_max - rows[nearest])) nearest = r;
      }
      double off = word->y_max - rows[nearest];
      int where = 0;
      if (word->Height() > kFullSizeHeight) {
        where = off < -kOffLine ? 1 : off > kOffLine ? 2 : 0;
      } else if (off < -kOffLine) {
        where = 3;
      }
      in_row[nearest].push_back(word);
      place[nearest].push_back(where);
    }
    std::vector<std::string>& texts = steps[number.n];
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::vector<std::size_t> order(in_row[r].size());
      std::iota(order.begin(), order.end(), 0);
      std::sort(order.begin(), order.end(),
                [&](std::size_t x, std::size_t y) { return in_row[r][x]->x_min < in_row[r][y]->x_min; });
      std::string text, over, under;
      auto end_fraction = [&] {
        if (over.empty() && under.empty()) return;
        text += "{" + over + "/" + under + "}";
        over.clear();
        under.clear();
      };
      for (std::size_t i : order) {
        const std::string& word = in_row[r][i]->text;
        switch (place[r][i]) {
          case 1: over += word; break;
          case 2: under += word; break;
          case 3: end_fraction(); text += "^" + word; break;
          default: end_fraction(); text += word; break;
        }
      }
      end_fraction();
      // The exponent 2 is the superscript two, which extracts as "²".
      texts.push_back(Replaced(Replaced(text, kMinus, "-"), "\u00b2", "^2"));
    }
  }
  return steps;
}

// Every worked solution, read back: its steps are the ones its problem's
// solution writes; its first step the sheet's equation; its discriminant,
// where it has one, b^2 - 4ac of the sheet's equation in lowest terms; the
// decimals of its last step the key's two fields (a "±" for both).
TEST_F(TypesetPdfTest, EveryWorkedSolutionMatchesItsSheetAndKey) {
  for (const char* run : {"a4", "2027", "0"}) {
    for (int set = 0; set < 10; ++set) {
      std::string pdf = "ROOTWK" + std::to_string(set) + "S.PDF";
      SCOPED_TRACE(std::string(run) + " " + pdf);
      std::vector<std::string> key = FileLines(ReadFile(Dir(run) / KeyName(set)));
      std::vector<Page> pages = PagesOf(Dir(run) / pdf);
      ASSERT_EQ(pages.size(), 10u);
      for (int j = 0; j < 10; ++j) {
        int number = 10 * set + j;
        std::string sheet_text = ReadFile(Dir(run) / SheetName(number));
        std::vector<std::string> sheet = FileLines(sheet_text);
        quadsheets::SheetContent content;
        ASSERT_TRUE(quadsheets::ReadSheet(sheet_text, &content));
        const Page& page = pages[static_cast<std::size_t>(j)];
        double top = BodyTop(page);
        std::string heading = HeadingText(page, top);
        EXPECT_TRUE(heading.starts_with("Math Quiz Worked Solutions, sheet " +
                                        std::to_string(number) + " Set "));
        EXPECT_TRUE(heading.find("the discriminant ∆ = b ² " + std::string(kMinus) + " 4ac;") !=
                    std::string::npos)
            << heading;
        std::map<int, std::vector<std::string>> read = ReadSteps(page, top);
        ASSERT_EQ(read.size(), 18u) << "sheet " << number;
        for (int n = 1; n <= 18; ++n) {
          SCOPED_TRACE("sheet " + std::to_string(number) + " problem " + std::to_string(n));
          quadsheets::SolutionSteps steps;
          quadsheets::WriteSolutionSteps(content.problems[n - 1], &steps);
          const std::vector<std::string>& lines = read[n];
          ASSERT_EQ(lines.size(), static_cast<std::size_t>(steps.count));
          for (int k = 0; k < steps.count; ++k) {
            EXPECT_EQ(lines[static_cast<std::size_t>(k)], StepText(steps.step[k], kPageStep)) << "step " << k;
          }
          // What the steps must say, from the sheet's text and its key alone.
          std::string equation = TextEquation(sheet, n, "^2");
          char letter = Letter(sheet, n);
          EXPECT_EQ(lines.front(), equation);
          Coefficients c = Solve(equation, letter);
          long d = c.b * c.b - 4 * c.a * c.c;
          for (const std::string& line : lines) {
            if (line.starts_with("∆=")) {
              EXPECT_TRUE(line.ends_with("=" + std::to_string(d))) << line;
            }
          }
          // The last step's statements of roots, each ending in its value
          // to hundredths or a whole number, "±" for a pair.
          std::set<std::string> shown;
          std::string last = lines.back() + "or";
          std::regex statement("([^o]*?)(?:=|≈|→)((?:±)?)(-?[0-9]+)(\\.[0-9][0-9])?or");
          for (auto it = std::sregex_iterator(last.begin(), last.end(), statement);
               it != std::sregex_iterator(); ++it) {
            const std::smatch& m = *it;
            std::string value = m[3].str() + (m[4].matched ? m[4].str() : ".00");
            shown.insert(value);
            if (m[2].length() > 0) shown.insert("-" + value);
          }
          std::set<std::string> fields = {KeyField(key, n, j, 0), KeyField(key, n, j, 1)};
          EXPECT_EQ(shown, fields) << lines.back();
        }
      }
    }
  }
}

TEST_F(TypesetPdfTest, TwoRunsWriteTheSameBytes) {
  TempDir again;
  ProcessResult result = RunProgram(kExecutable, {"--paper", "A4", "--solutions"}, again.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(ReadDirectory(again.path()), ReadDirectory(Dir("a4").path()));
}

// Every word of every typeset page inside half-inch margins, on four papers.
TEST(TypesetBoundsTest, RealCollectionsKeepInsideTheMargins) {
  for (const char* paper : {"a4", "letter", "a5", "legal"}) {
    TempDir dir;
    ProcessResult result =
        RunProgram(kExecutable, {"--solutions", "--seed=4294967294", std::string("--paper=") + paper},
                   dir.path());
    ASSERT_EQ(result.exit_status, 0) << result.err;
    for (const char* name : {"ROOTWK9.PDF", "ROOTWK9X.PDF", "ROOTWK9S.PDF"}) {
      ExpectWordsInsideMargins(PagesOf(dir / name), kMargin, std::string(paper) + " " + name);
    }
  }
}

// The widest a set can be: the longest note, two-digit sheet numbers, every
// digit of every equation a 9 (problem 3's constant two of them, past the
// largest it can be) and every key field -99.99, drawn in this process.
TEST(TypesetBoundsTest, TheWidestSetKeepsInsideTheMargins) {
  TempDir dir;
  ProcessResult result = RunProgram(kExecutable, {"--seed=4294967294"}, dir.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  quadsheets::SetContent content;
  ASSERT_TRUE(ReadWidestSet(dir.path(), &content));
  struct Size {
    const char* name;
    double width, height;
  };
  const Size kPapers[] = {
      {"a4", 595.276, 841.89}, {"letter", 612, 792}, {"a5", 419.528, 595.276}, {"legal", 612, 1008}};
  for (const Size& paper : kPapers) {
    for (auto file : {quadsheets::TypesetFile::kSheets, quadsheets::TypesetFile::kKey,
                      quadsheets::TypesetFile::kSolutions}) {
      quadsheets::SetPages pages(content, 9, file);
      quadsheets::PdfBytes bytes;
      ASSERT_EQ(quadsheets::MakeTypesetPdf("worst", "test", pages, paper.width, paper.height, &bytes),
                0);
      std::string path = dir / "WORST.PDF";
      WriteFile(path, std::string(bytes.data.get(), bytes.size));
      ExpectWordsInsideMargins(PagesOf(path), kMargin,
                               std::string(paper.name) + " file " + std::to_string(static_cast<int>(file)));
    }
  }
}

TEST(TypesetStyleTest, AnUnknownStyleTouchesNoFile) {
  for (const char* style : {"--pdf=", "--pdf=fancy", "--pdf=TEXT"}) {
    SCOPED_TRACE(style);
    TempDir dir;
    WriteFile(dir / "ROOTWK00.QIZ", "an old sheet\r\n");
    ProcessResult result = RunProgram(kExecutable, {style, "--paper=a4"}, dir.path());
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.out, "");
    std::string value = std::string(style).substr(6);
    EXPECT_EQ(result.err, "quadsheets: unknown PDF style '" + value +
                              "'; the styles are 'typeset' and 'text'; try 'quadsheets --help'\n");
    EXPECT_EQ(ReadDirectory(dir.path()),
              (std::map<std::string, std::string>{{"ROOTWK00.QIZ", "an old sheet\r\n"}}));
  }
}

}  // namespace
}  // namespace quadsheets_test
