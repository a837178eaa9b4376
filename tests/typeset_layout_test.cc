// The typeset layouts on every paper, one case a paper and a layout, each
// case one run with --solutions whose files (sheets, key, solutions) are
// read back three ways: pdftotext -raw for the order the text comes in,
// pdftotext -bbox for where the words stand, and the content streams
// themselves for the sizes the fonts are set at, text matrix and all (so a
// page scaled down cannot pass). In every file: every problem of the text
// files once and in reading order (a worked solution's roots right after
// its equation), nothing within half an inch of an edge, every text at the
// layout's least size or more and every exponent at 70 % of its line or
// more, the headings' lines on every page, the page counts; on the sheets
// the free height under each problem and the answer blanks' width; in
// large print the baselines 1.5 times the size apart. Then the drawing of
// the key's bands and of the root sign's bar, and --layout's refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "services/algebra/set_content.h"
#include "services/algebra/worked_solution.h"
#include "services/pdf/math_line.h"
#include "services/pdf/pdf_pages.h"
#include "services/pdf/typeset_pages.h"
#include "tests/poppler_output.h"
#include "tests/sheet_text.h"
#include "tests/support.h"
#include "tests/widest_set.h"

namespace quadsheets_test {
namespace {

const char kExecutable[] = QUADSHEETS_EXECUTABLE;
constexpr double kMargin = 36;
constexpr char kMinus[] = "\xe2\x88\x92";  // U+2212, as pdftotext writes it
constexpr char kSquared[] = "\xc2\xb2";    // U+00B2
// The superscript two of Times-Roman is 406 units high, a digit of the
// Symbol font 676.
constexpr double kSquaredHeight = 406.0 / 676.0;

// ---- What a layout promises, and the table of cases.

struct Promise {
  const char* name;
  double least_size;        // every text
  double least_math_size;   // a sheet's problems and answers (Symbol, Times-Italic)
  double least_exponent;    // the height of an exponent's digit, as a size
  double least_free;        // under each problem
  double least_blank;       // each answer blank
  double least_baselines;   // apart, of the size; 0: not promised
};
constexpr double kFiveCentimetres = 5 / 2.54 * 72;
constexpr double kTwoAndAHalfCentimetres = 2.5 / 2.54 * 72;
// Today's blanks were 40 points wide.
const Promise kCompact = {"compact", 10, 11, 0, 60, 40, 0};
const Promise kRoomy = {"roomy", 10, 11, 0, kFiveCentimetres, kTwoAndAHalfCentimetres, 0};
const Promise kLarge = {"large", 16, 16, 11, kFiveCentimetres, kTwoAndAHalfCentimetres, 1.5};

struct Case {
  const char* paper;
  const Promise* layout;
  const char* seed;  // "" for the default collection
  // Pages of a set's sheets, of the keys of sets 0 and 9 (whose sheet
  // numbers are wider), and of its solutions where the layout promises them
  // (0: not checked beyond a page a sheet or more).
  int sheet_pages, key_pages[2], solution_pages;
};

const Case kCases[] = {
    // One page a sheet on A4 and Letter, as the default always gave.
    {"a4", &kCompact, "", 10, {1, 1}, 10},
    {"letter", &kCompact, "2027", 10, {1, 1}, 10},
    {"legal", &kCompact, "", 10, {1, 1}, 10},
    // A5 holds half a sheet at these sizes.
    {"a5", &kCompact, "4294967294", 20, {4, 4}, 0},
    {"a4", &kRoomy, "", 30, {1, 1}, 0},
    {"letter", &kRoomy, "", 30, {1, 1}, 0},
    {"legal", &kRoomy, "2027", 20, {1, 1}, 0},
    {"a5", &kRoomy, "", 70, {4, 4}, 0},
    {"a4", &kLarge, "2027", 30, {4, 4}, 0},
    {"letter", &kLarge, "", 30, {4, 4}, 0},
    {"legal", &kLarge, "", 30, {4, 4}, 0},
    // (The tie marks' note at each key page's foot takes rows of the table.)
    {"a5", &kLarge, "", 100, {12, 16}, 0},
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.paper << " " << c.layout->name << (c.seed[0] != '\0' ? " seed " : "") << c.seed;
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return std::string(info.param.paper) + "_" + info.param.layout->name +
         (info.param.seed[0] != '\0' ? std::string("_seed") + info.param.seed : "");
}

// ---- pdftotext -raw.

// pdftotext -raw: the text in the order of the content stream, a string
// a page.
std::vector<std::string> RawPages(const std::string& pdf) {
  ProcessResult raw = Tool({"pdftotext", "-raw", pdf, "-"}, ".");
  EXPECT_EQ(raw.exit_status, 0) << raw.err;
  std::vector<std::string> pages;
  std::string page;
  for (char c : raw.out) {
    if (c == '\f') {
      pages.push_back(page);
      page.clear();
    } else {
      page += c;
    }
  }
  return pages;
}

// Without white space, the true minus as '-'.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : Replaced(text, kMinus, "-")) {
    if (c != ' ' && c != '\n' && c != '\r') out += c;
  }
  return out;
}

// ---- The content streams: each text shown, at the size it prints at.

struct Shown {
  std::string font;  // the base font's name
  double size;       // the font size times the text and graphics matrices' scale
  std::string bytes;
};
struct Stroke {
  double x0, y0, x1, y1, width;
};
struct Stream {
  std::vector<Shown> shown;
  std::vector<Stroke> strokes;
};

// The page content streams of `pdf` in page order (libharu writes each
// page's stream after the page, nothing compressed; the base fonts have
// none of their own).
std::vector<Stream> StreamsOf(const std::string& pdf) {
  std::string file = ReadFile(pdf);
  // The base font of each font resource: "7 0 obj ... /BaseFont /Symbol",
  // and a page's "/F3 7 0 R". (Searched by hand: a regular expression
  // over the whole file recurses too deep for a sanitizer's stack.)
  std::map<std::string, std::string> base_of_object;
  for (std::size_t at = 0; (at = file.find(" 0 obj", at)) != std::string::npos; at += 6) {
    std::size_t start = at;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(file[start - 1]))) --start;
    std::size_t end = file.find("endobj", at);
    std::size_t base = file.find("/BaseFont /", at);
    if (start == at || base == std::string::npos || base > end) continue;
    base += 11;
    std::size_t base_end = file.find_first_of(" \r\n/>", base);
    base_of_object[file.substr(start, at - start)] = file.substr(base, base_end - base);
  }
  std::map<std::string, std::string> font_of;
  for (std::size_t at = 0; (at = file.find("/F", at)) != std::string::npos; ++at) {
    std::size_t name_end = at + 2;
    while (name_end < file.size() && std::isdigit(static_cast<unsigned char>(file[name_end]))) {
      ++name_end;
    }
    if (name_end == at + 2 || file[name_end] != ' ') continue;
    std::size_t number_end = name_end + 1;
    while (number_end < file.size() &&
           std::isdigit(static_cast<unsigned char>(file[number_end]))) {
      ++number_end;
    }
    if (number_end == name_end + 1 || file.compare(number_end, 4, " 0 R") != 0) continue;
    font_of[file.substr(at + 1, name_end - at - 1)] =
        base_of_object[file.substr(name_end + 1, number_end - name_end - 1)];
  }
  std::vector<Stream> streams;
  for (std::size_t at = 0; (at = file.find("stream", at)) != std::string::npos;) {
    std::size_t start = at + 6;
    if ((at >= 3 && file.compare(at - 3, 3, "end") == 0) || start >= file.size() ||
        (file[start] != '\r' && file[start] != '\n')) {
      at = start;
      continue;
    }
    if (file[start] == '\r') ++start;
    if (start < file.size() && file[start] == '\n') ++start;
    std::size_t end = file.find("endstream", start);
    if (end == std::string::npos) break;
    std::string content = file.substr(start, end - start);
    at = end;
    Stream stream;
    // A small tokeniser: numbers and names to a stack, strings in
    // parentheses with their escapes, operators act.
    std::vector<std::string> operands;
    std::string font;
    double font_size = 0, text_scale = 1, graphics_scale = 1, line_width = 1;
    double path_x = 0, path_y = 0;
    auto number = [&](std::size_t back) {
      return std::stod(operands[operands.size() - back]);
    };
    for (std::size_t i = 0; i < content.size();) {
      char c = content[i];
      if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
        ++i;
      } else if (c == '(') {
        std::string bytes;
        int depth = 1;
        for (++i; i < content.size() && depth > 0; ++i) {
          char d = content[i];
          if (d == '\\') {
            char e = content[++i];
            if (e >= '0' && e <= '7') {
              int value = 0, digits = 0;
              while (digits < 3 && content[i] >= '0' && content[i] <= '7') {
                value = value * 8 + (content[i++] - '0');
                ++digits;
              }
              --i;
              bytes += static_cast<char>(value);
            } else {
              bytes += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
            }
          } else if (d == '(') {
            ++depth;
            bytes += d;
          } else if (d == ')') {
            if (--depth > 0) bytes += d;
          } else {
            bytes += d;
          }
        }
        operands.push_back("(" + bytes);
      } else if (c == '[' || c == ']') {
        ++i;
      } else {
        std::size_t j = i;
        while (j < content.size() && std::string(" \n\r\t()[]").find(content[j]) == std::string::npos) {
          ++j;
        }
        std::string token = content.substr(i, j - i);
        i = j;
        bool is_operand = token[0] == '/' || token[0] == '-' || token[0] == '.' ||
                          (token[0] >= '0' && token[0] <= '9');
        if (is_operand) {
          operands.push_back(token);
          continue;
        }
        if (token == "Tf") {
          font = font_of[operands[operands.size() - 2].substr(1)];
          font_size = number(1);
        } else if (token == "Tm") {
          // The scale of the text matrix: the length of its first column.
          text_scale = std::hypot(number(6), number(5));
        } else if (token == "cm") {
          graphics_scale *= std::hypot(number(6), number(5));
        } else if (token == "BT") {
          text_scale = 1;
        } else if (token == "Tj" || token == "TJ" || token == "'" || token == "\"") {
          for (const std::string& operand : operands) {
            if (operand[0] == '(') {
              stream.shown.push_back(
                  {font, font_size * text_scale * graphics_scale, operand.substr(1)});
            }
          }
        } else if (token == "w") {
          line_width = number(1) * graphics_scale;
        } else if (token == "m") {
          path_x = number(2);
          path_y = number(1);
        } else if (token == "l") {
          stream.strokes.push_back({path_x, path_y, number(2), number(1), line_width});
          path_x = number(2);
          path_y = number(1);
        }
        operands.clear();
      }
    }
    streams.push_back(stream);
  }
  return streams;
}

// ---- One run a case, shared by its assertions.

class LayoutCaseTest : public testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {}
  void SetUp() override {
    const Case& c = GetParam();
    std::vector<std::string> args = {"--solutions", std::string("--paper=") + c.paper,
                                     std::string("--layout=") + c.layout->name};
    if (c.seed[0] != '\0') args.push_back(std::string("--seed=") + c.seed);
    ProcessResult result = RunProgram(kExecutable, args, dir_.path());
    ASSERT_EQ(result.exit_status, 0) << result.err;
    ASSERT_EQ(result.out + result.err, "");
  }


  TempDir dir_;
};

// Every word inside the margins, every rule too.
void ExpectInsideMargins(const std::vector<Page>& pages, const std::vector<Stream>& streams,
                         const std::string& what) {
  ExpectWordsInsideMargins(pages, kMargin, what);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const Page& page = pages[p];
    if (p >= streams.size()) continue;
    for (const Stroke& s : streams[p].strokes) {
      double half = s.width / 2;
      EXPECT_TRUE(std::fmin(s.x0, s.x1) - (s.y0 == s.y1 ? 0 : half) >= kMargin - 0.01 &&
                  std::fmax(s.x0, s.x1) + (s.y0 == s.y1 ? 0 : half) <= page.width - kMargin + 0.01 &&
                  std::fmin(s.y0, s.y1) - (s.x0 == s.x1 ? 0 : half) >= kMargin - 0.01 &&
                  std::fmax(s.y0, s.y1) + (s.x0 == s.x1 ? 0 : half) <= page.height - kMargin + 0.01)
          << what << " page " << p + 1 << ": a rule from " << s.x0 << "," << s.y0 << " to "
          << s.x1 << "," << s.y1;
    }
  }
}

// Every text at the layout's least size or more; a sheet's mathematics at
// its least; every exponent 2 at least 70 % of the text it follows (and the
// layout's least exponent).
void ExpectSizes(const std::vector<Stream>& streams, const Promise& layout, bool sheets,
                 const std::string& what) {
  for (std::size_t p = 0; p < streams.size(); ++p) {
    double line_size = 0;
    for (const Shown& shown : streams[p].shown) {
      SCOPED_TRACE(what + " page " + std::to_string(p + 1) + " '" + shown.bytes + "' in " +
                   shown.font);
      bool squared = shown.font == "Times-Roman" && shown.bytes.find('\xb2') != std::string::npos;
      if (squared) {
        EXPECT_EQ(shown.bytes, "\xb2");
        EXPECT_GE(shown.size * kSquaredHeight, 0.7 * line_size - 1e-9);
        EXPECT_GE(shown.size * kSquaredHeight, layout.least_exponent - 1e-9);
        continue;
      }
      line_size = shown.size;
      EXPECT_GE(shown.size, layout.least_size - 1e-9);
      if (sheets && (shown.font == "Symbol" || shown.font == "Times-Italic")) {
        EXPECT_GE(shown.size, layout.least_math_size - 1e-9);
      }
    }
  }
}

// In large print, two lines that share a stretch of the page stand 1.5
// times the size apart or more (the words' boxes end at their fonts'
// descents, which differ by a point or two).
void ExpectBaselines(const std::vector<Page>& pages, const Promise& layout,
                     const std::string& what) {
  if (layout.least_baselines == 0) return;
  const double least = layout.least_baselines * layout.least_size - 2;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const std::vector<Word>& words = pages[p].words;
    for (const Word& a : words) {
      for (const Word& b : words) {
        double apart = b.y_max - a.y_max;
        bool overlap = a.x_min < b.x_max && b.x_min < a.x_max;
        if (overlap && apart > 3) {
          EXPECT_GE(apart, least) << what << " page " << p + 1 << ": '" << a.text << "' and '"
                                  << b.text << "'";
        }
      }
    }
  }
}

bool IsNumber(const std::string& text, int* n) {
  std::smatch m;
  if (!std::regex_match(text, m, std::regex("([0-9]{1,2})\\."))) return false;
  *n = std::stoi(m[1]);
  return *n >= 1 && *n <= 18;
}

// The free height under every problem of a sheet's page: from the lowest
// word of its block (its number, equation and answer line) to the highest
// of the next block in its column, or to the bottom margin.
void ExpectFreeHeight(const Page& page, const Promise& layout, const std::string& what) {
  struct Block {
    int n;
    double left, top, bottom;
  };
  std::vector<Block> blocks;
  for (const Word& word : page.words) {
    int n = 0;
    if (IsNumber(word.text, &n)) blocks.push_back({n, word.x_min, word.y_min, word.y_max});
  }
  ASSERT_FALSE(blocks.empty()) << what;
  std::vector<double> lefts;
  for (const Block& b : blocks) {
    if (std::none_of(lefts.begin(), lefts.end(), [&](double x) { return std::fabs(x - b.left) < 2; })) {
      lefts.push_back(b.left);
    }
  }
  std::sort(lefts.begin(), lefts.end());
  for (Block& b : blocks) {
    auto column = std::find_if(lefts.begin(), lefts.end(),
                               [&](double x) { return std::fabs(x - b.left) < 2; });
    double right = column + 1 == lefts.end() ? page.width - kMargin : *(column + 1) - 1;
    double next_top = page.height;
    for (const Block& other : blocks) {
      if (std::fabs(other.left - b.left) < 2 && other.top > b.top + 1) {
        next_top = std::fmin(next_top, other.top);
      }
    }
    for (const Word& word : page.words) {
      if (word.x_min >= b.left - 1 && word.x_max <= right && word.y_min >= b.top - 4 &&
          word.y_max < next_top - 1) {
        b.bottom = std::fmax(b.bottom, word.y_max);
      }
    }
  }
  for (const Block& b : blocks) {
    // The next block's highest word.
    double below = page.height - kMargin;
    for (const Block& other : blocks) {
      if (std::fabs(other.left - b.left) < 2 && other.top > b.top + 1) {
        for (const Word& word : page.words) {
          if (word.x_min >= other.left - 1 && std::fabs(word.y_min - other.top) < 6) {
            below = std::fmin(below, std::fmin(word.y_min, other.top));
          }
        }
      }
    }
    EXPECT_GE(below - b.bottom, layout.least_free - 0.05) << what << " under problem " << b.n;
  }
}

TEST_P(LayoutCaseTest, SheetsKeyAndSolutions) {
  const Case& c = GetParam();
  const Promise& layout = *c.layout;
  for (int set : {0, 9}) {
    std::string sheets_pdf = dir_ / ("ROOTWK" + std::to_string(set) + ".PDF");
    std::string key_pdf = dir_ / ("ROOTWK" + std::to_string(set) + "X.PDF");
    std::string solutions_pdf = dir_ / ("ROOTWK" + std::to_string(set) + "S.PDF");
    std::vector<std::string> key = Lines(ReadFile(dir_ / KeyName(set)));
    std::vector<std::vector<std::string>> sheets;
    for (int j = 0; j < 10; ++j) sheets.push_back(Lines(ReadFile(dir_ / SheetName(10 * set + j))));
    auto number_of = [&](int j) { return std::to_string(10 * set + j); };

    // The sheets.
    {
      SCOPED_TRACE("set " + std::to_string(set) + " sheets");
      std::vector<Page> pages = PagesOf(sheets_pdf);
      std::vector<std::string> raw = RawPages(sheets_pdf);
      std::vector<Stream> streams = StreamsOf(sheets_pdf);
      ASSERT_EQ(static_cast<int>(pages.size()), c.sheet_pages);
      ASSERT_EQ(raw.size(), pages.size());
      ASSERT_EQ(streams.size(), pages.size());
      ExpectInsideMargins(pages, streams, "sheets");
      ExpectSizes(streams, layout, true, "sheets");
      ExpectBaselines(pages, layout, "sheets");
      // Each sheet takes the same number of pages; its first page's heading
      // holds every line, each later one the title, number and Name line.
      int per_sheet = c.sheet_pages / 10;
      for (int j = 0; j < 10; ++j) {
        std::string text;
        for (int k = 0; k < per_sheet; ++k) {
          std::size_t p = static_cast<std::size_t>(j * per_sheet + k);
          const std::string& page = raw[p];
          std::string squeezed = Squeezed(page);
          EXPECT_TRUE(squeezed.starts_with("MathQuizQuadraticEquations#" + number_of(j) + "Set" +
                                           std::to_string(set)))
              << page.substr(0, 80);
          EXPECT_NE(squeezed.find("Name"), std::string::npos) << page.substr(0, 200);
          bool full = squeezed.find("DateClassScore/36Findtheroot(s)ofthefollowingquadratic"
                                    "equations.Roundanswerstothenearesthundredth.") !=
                      std::string::npos;
          EXPECT_EQ(full, k == 0) << page.substr(0, 200);
          text += squeezed;
          ExpectFreeHeight(pages[p], layout, "sheet " + number_of(j) + " page " + std::to_string(k + 1));
          // The blanks.
          for (const Word& word : pages[p].words) {
            if (word.text.find('_') != std::string::npos) {
              EXPECT_GE(word.x_max - word.x_min, layout.least_blank - 0.05) << word.text;
            }
          }
        }
        // Every problem once, in order.
        std::size_t at = 0;
        for (int n = 1; n <= 18; ++n) {
          std::string problem =
              std::to_string(n) + "." + TextEquation(sheets[static_cast<std::size_t>(j)], n, kSquared);
          std::size_t found = text.find(problem, at);
          ASSERT_NE(found, std::string::npos) << "sheet " << number_of(j) << " problem " << n
                                              << " after " << at << " of " << text;
          EXPECT_EQ(text.find(problem, found + 1), std::string::npos) << problem;
          at = found + problem.size();
        }
      }
    }

    // The key: every page's heading and table header, the problems in
    // order on each, every cell's two values row by row.
    {
      SCOPED_TRACE("set " + std::to_string(set) + " key");
      std::vector<Page> pages = PagesOf(key_pdf);
      std::vector<std::string> raw = RawPages(key_pdf);
      std::vector<Stream> streams = StreamsOf(key_pdf);
      ASSERT_EQ(static_cast<int>(pages.size()), c.key_pages[set == 0 ? 0 : 1]);
      ASSERT_EQ(streams.size(), pages.size());
      ExpectInsideMargins(pages, streams, "key");
      ExpectSizes(streams, layout, false, "key");
      ExpectBaselines(pages, layout, "key");
      std::map<std::pair<int, int>, int> cells_seen;
      int notes = 0;
      for (const std::string& page : raw) {
        // An exact half's dagger after its value, and the note that says
        // what it means at the foot of each page that shows one (and only
        // there); the rows are read without the daggers.
        const bool marked = page.find("\u2020") != std::string::npos;
        const bool noted = page.find("An exact half, rounded to the even hundredth") !=
                           std::string::npos;
        EXPECT_EQ(noted, marked) << page;
        notes += noted;
        std::string squeezed = Replaced(Squeezed(page), "\u2020", "");
        EXPECT_TRUE(squeezed.starts_with("MathQuizAnswerKey,sheets" + number_of(0) + "to" +
                                         number_of(9)))
            << page.substr(0, 80);
        // The sheets this page shows, from its header row.
        std::vector<int> shown;
        std::smatch m;
        std::string rest = page;
        while (std::regex_search(rest, m, std::regex("Sheet ([0-9]+)"))) {
          shown.push_back(std::stoi(m[1]) - 10 * set);
          rest = m.suffix();
        }
        ASSERT_FALSE(shown.empty());
        // The problems' rows in order, each with its label and letter and
        // then each shown sheet's smaller and then larger root.
        std::size_t at = squeezed.find("Sheet" + number_of(shown.back()));
        ASSERT_NE(at, std::string::npos);
        int rows = 0;
        for (int n = 1; n <= 18; ++n) {
          std::string row = std::to_string(n) + ".";
          row += sheets[0][static_cast<std::size_t>(3 * n + 5)][sheets[0][static_cast<std::size_t>(3 * n + 5)].find('=') - 1];
          for (int r = 0; r < 2; ++r) {
            for (int j : shown) row += KeyField(key, n, j, r);
          }
          std::size_t found = squeezed.find(row, at);
          if (found == std::string::npos) continue;
          ++rows;
          at = found + row.size();
          for (int j : shown) ++cells_seen[{n, j}];
        }
        EXPECT_GT(rows, 0) << page;
      }
      // Every cell once in the file.
      EXPECT_EQ(cells_seen.size(), 180u);
      std::printf("set %d key: %d pages with tie marks\n", set, notes);
      for (const auto& [cell, count] : cells_seen) {
        EXPECT_EQ(count, 1) << "problem " << cell.first << " sheet " << cell.second;
      }
    }

    // The solutions: each sheet from a page of its own; each problem once,
    // in order, its roots (the key's) before the next problem.
    {
      SCOPED_TRACE("set " + std::to_string(set) + " solutions");
      std::vector<Page> pages = PagesOf(solutions_pdf);
      std::vector<std::string> raw = RawPages(solutions_pdf);
      std::vector<Stream> streams = StreamsOf(solutions_pdf);
      if (c.solution_pages != 0) {
        ASSERT_EQ(static_cast<int>(pages.size()), c.solution_pages);
      }
      ASSERT_GE(pages.size(), 10u);
      ASSERT_EQ(streams.size(), pages.size());
      ExpectInsideMargins(pages, streams, "solutions");
      ExpectSizes(streams, layout, false, "solutions");
      ExpectBaselines(pages, layout, "solutions");
      // The operators inside a run of the Symbol font keep their spaces, as
      // extracted: the heading's definition "Δ = b² − 4ac", each
      // discriminant's "Δ = ... = 17" (one for each problem solved by the
      // formula: every term of its equation in lowest terms there).
      int methods = 0, discriminants = 0;
      for (const std::string& page : raw) {
        methods += std::regex_search(
            page, std::regex("the\\s+discriminant\\s+(\u0394|\u2206)\\s+=\\s+b\\s*\u00b2\\s+" +
                             std::string(kMinus) + "\\s+4ac;"));
        std::string line;
        for (std::istringstream in(page); std::getline(in, line);) {
          discriminants += std::regex_match(
              line, std::regex("(\u0394|\u2206) = .+ = (" + std::string(kMinus) + ")?[0-9]+"));
        }
      }
      int by_formula = 0;
      for (int j = 0; j < 10; ++j) {
        quadsheets::SheetContent content;
        ASSERT_TRUE(quadsheets::ReadSheet(ReadFile(dir_ / SheetName(10 * set + j)), &content));
        for (const quadsheets::PosedEquation& eq : content.problems) {
          const quadsheets::WorkedSolution w = quadsheets::SolveEquation(eq);
          by_formula += w.b != 0 && w.c != 0;
        }
      }
      EXPECT_EQ(methods, 10);
      EXPECT_EQ(discriminants, by_formula);
      std::vector<std::string> of_sheet(10);
      int sheet = -1;
      for (const std::string& page : raw) {
        std::string squeezed = Squeezed(page);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(squeezed, m, std::regex("^MathQuizWorkedSolutions,sheet([0-9]+)Set")))
            << page.substr(0, 80);
        int j = std::stoi(m[1]) - 10 * set;
        ASSERT_TRUE(j == sheet || j == sheet + 1) << page.substr(0, 80);
        sheet = j;
        of_sheet[static_cast<std::size_t>(j)] += squeezed;
      }
      for (int j = 0; j < 10; ++j) {
        const std::string& text = of_sheet[static_cast<std::size_t>(j)];
        std::size_t at = 0;
        for (int n = 1; n <= 18; ++n) {
          std::string problem =
              std::to_string(n) + "." + TextEquation(sheets[static_cast<std::size_t>(j)], n, kSquared);
          std::size_t found = text.find(problem, at);
          ASSERT_NE(found, std::string::npos) << "sheet " << number_of(j) << " problem " << n;
          std::size_t next = n < 18 ? text.find(std::to_string(n + 1) + "." +
                                                    TextEquation(sheets[static_cast<std::size_t>(j)], n + 1, kSquared),
                                                found)
                                    : text.size();
          ASSERT_NE(next, std::string::npos);
          std::string steps = text.substr(found, next - found);
          // Each root as the key has it, a whole one perhaps without its
          // ".00", a pair of opposites perhaps as "±".
          for (int r = 0; r < 2; ++r) {
            std::string field = KeyField(key, n, j, r);
            std::vector<std::string> forms = {field};
            if (field.starts_with("-")) forms.push_back("\u00b1" + field.substr(1));
            for (std::size_t f = 0, count = forms.size(); f < count; ++f) {
              if (forms[f].ends_with(".00")) forms.push_back(forms[f].substr(0, forms[f].size() - 3));
            }
            bool shown = false;
            for (const std::string& form : forms) {
              std::string pattern = std::regex_replace(form, std::regex("\\."), "\\.");
              shown = shown || std::regex_search(steps, std::regex("(^|[^0-9./])" + pattern +
                                                                   "($|[^0-9./])"));
            }
            EXPECT_TRUE(shown) << "sheet " << number_of(j) << " problem " << n << ": " << field
                               << " in " << steps;
          }
          at = found + problem.size();
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPaperAndLayout, LayoutCaseTest, testing::ValuesIn(kCases), CaseName);

// --layout is refused, with one line and status 2 and no file touched,
// when its name is unknown, empty or not lower case, when it is repeated
// with another name, without typeset PDFs, and on a paper too small for it
// (pdf_run_test.cc holds those); the same name twice is one layout.
TEST(LayoutRefusalTest, EveryRefusalTouchesNoFile) {
  const std::string kTry = "; try 'quadsheets --help'\n";
  struct Refusal {
    std::vector<std::string> args;
    std::string message;  // "" for a run that goes ahead
  };
  const Refusal kRefusals[] = {
      {{"--pdf", "--layout=wide"},
       "quadsheets: unknown layout 'wide'; the layouts are 'compact', 'roomy' and 'large'" + kTry},
      {{"--pdf", "--layout=Large"},
       "quadsheets: unknown layout 'Large'; the layouts are 'compact', 'roomy' and 'large'" + kTry},
      {{"--pdf", "--layout="}, "quadsheets: option '--layout' needs a layout name" + kTry},
      {{"--pdf", "--layout"}, "quadsheets: option '--layout' needs a layout name" + kTry},
      {{"--pdf", "--layout=roomy", "--layout", "large"},
       "quadsheets: two different layouts, 'roomy' and 'large'" + kTry},
      {{"--layout=large"}, "quadsheets: option '--layout' goes with '--pdf'" + kTry},
      {{"--layout=large", "-C", "."},
       "quadsheets: option '--layout' goes with '--pdf'" + kTry},
      {{"--pdf=text", "--layout=compact"},
       "quadsheets: option '--layout' is for typeset pages, not '--pdf=text'" + kTry},
      {{"--layout=large", "--pdf=text", "--solutions"},
       "quadsheets: option '--layout' is for typeset pages, not '--pdf=text'" + kTry},
      {{"--pdf", "--layout=large", "--layout=large", "--paper=a4"}, ""},
  };
  for (const Refusal& r : kRefusals) {
    std::string shown;
    for (const std::string& arg : r.args) shown += arg + " ";
    SCOPED_TRACE(shown);
    TempDir dir;
    WriteFile(dir / "ROOTWK00.QIZ", "an old sheet\r\n");
    ProcessResult result = RunProgram(kExecutable, r.args, dir.path());
    EXPECT_EQ(result.out, "");
    if (r.message.empty()) {
      EXPECT_EQ(result.exit_status, 0) << result.err;
      EXPECT_EQ(ReadDirectory(dir.path()).size(), 130u);
      continue;
    }
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.err, r.message);
    EXPECT_EQ(ReadDirectory(dir.path()),
              (std::map<std::string, std::string>{{"ROOTWK00.QIZ", "an old sheet\r\n"}}));
  }
}

// The text style's pages never change with the typeset layouts: its bytes
// are those of a run before them.
TEST(LayoutRefusalTest, TheTextStyleIsUnchanged) {
  TempDir dir;
  ProcessResult result = RunProgram(kExecutable, {"--pdf=text", "--paper=a4"}, dir.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  ProcessResult check = Tool({"sha256sum", "--check", "--strict", "--quiet",
                              SourcePath("tests/golden/ROOTWK-text-pdf-a4.sha256")},
                             dir.path());
  EXPECT_EQ(check.exit_status, 0) << check.out << check.err;
}

// The widest set there can be (the longest note, every digit of every
// equation a 9, every key field -99.99), drawn in this process in every
// layout on the least paper the layout takes, and on papers a little
// larger: nothing leaves the margins.
TEST(LayoutBoundsTest, TheWidestSetFitsEachLayoutsLeastPaper) {
  TempDir dir;
  ProcessResult result = RunProgram(kExecutable, {"--seed=4294967294"}, dir.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  quadsheets::SetContent content;
  ASSERT_TRUE(ReadWidestSet(dir.path(), &content));
  for (auto layout : {quadsheets::TypesetLayout::kCompact, quadsheets::TypesetLayout::kRoomy,
                      quadsheets::TypesetLayout::kLarge}) {
    double width = 0, height = 0;
    quadsheets::LeastPaper(layout, &width, &height);
    for (double more : {0.0, 37.0}) {
      for (auto file : {quadsheets::TypesetFile::kSheets, quadsheets::TypesetFile::kKey,
                        quadsheets::TypesetFile::kSolutions}) {
        std::string what = std::string(quadsheets::DesignOf(layout).name) + " +" +
                           std::to_string(more) + " file " + std::to_string(static_cast<int>(file));
        SCOPED_TRACE(what);
        quadsheets::SetPages pages(content, 9, file, layout);
        quadsheets::PdfBytes bytes;
        ASSERT_EQ(quadsheets::MakeTypesetPdf("worst", "test", pages, width + more, height + more,
                                             &bytes),
                  0);
        std::string path = dir / "WORST.PDF";
        WriteFile(path, std::string(bytes.data.get(), bytes.size));
        ExpectInsideMargins(PagesOf(path), StreamsOf(path), what);
      }
    }
  }
}

// ---- The drawing itself, recorded.

// A canvas that records what is drawn on it, with plain widths: half an em
// a character.
class RecordingCanvas final : public quadsheets::PdfCanvas {
 public:
  struct Shown {
    quadsheets::PdfFont font;
    double size, x, y;
    std::string text;
  };
  struct Drawn {
    double x0, y0, x1, y1, width, gray;
  };
  double Width() const override { return 523; }
  double Height() const override { return 770; }
  double TextWidth(quadsheets::PdfFont, double size, const char* text) override {
    return 0.5 * size * static_cast<double>(std::char_traits<char>::length(text));
  }
  void Text(quadsheets::PdfFont font, double size, double x, double y, const char* text,
            double /*rise*/) override {
    texts.push_back({font, size, x, y, text});
  }
  void Rule(double x0, double y0, double x1, double y1, double width, double gray) override {
    rules.push_back({x0, y0, x1, y1, width, gray});
  }
  std::vector<Shown> texts;
  std::vector<Drawn> rules;
};

// The root sign's bar stands over the radicand's digits, from their first
// to their last, above the baseline by most of the size; the operators in
// a run of the Symbol font keep their spaces: "(-b ± √D)", "= 17".
TEST(MathDrawingTest, TheRootsBarStandsOverItsRadicandAndSpacesStay) {
  using quadsheets::MathLine;
  using quadsheets::PdfFont;
  constexpr double kSize = 10, kBaseline = 100;
  RecordingCanvas canvas;
  MathLine line(kSize);
  line.Variable('x');
  line.Binary("=");
  line.Words(PdfFont::kSymbol, "(");
  line.Number(3);
  line.Binary(quadsheets::kSymbolPlusMinus);
  line.Root(17);
  line.Words(PdfFont::kSymbol, ")");
  line.Binary("=");
  line.Number(17);
  line.Draw(canvas, 0, kBaseline);
  std::string symbol;
  const RecordingCanvas::Shown* radicand = nullptr;
  for (const RecordingCanvas::Shown& text : canvas.texts) {
    if (text.font == PdfFont::kSymbol) symbol += "|" + text.text;
    if (text.text == "17" && radicand == nullptr) radicand = &text;
  }
  // The runs: "= (3 ±  √" with its spaces, then the radicand on its own,
  // then ") = 17".
  EXPECT_EQ(symbol, "|= (3 \xb1 \xd6|17|) = 17");
  ASSERT_NE(radicand, nullptr);
  ASSERT_EQ(canvas.rules.size(), 1u);
  const RecordingCanvas::Drawn& bar = canvas.rules[0];
  EXPECT_EQ(bar.y0, bar.y1);
  EXPECT_GT(kBaseline - bar.y0, 0.6 * kSize) << "the bar is not over the digits";
  EXPECT_LT(kBaseline - bar.y0, 0.9 * kSize);
  EXPECT_DOUBLE_EQ(bar.x0, radicand->x);
  EXPECT_DOUBLE_EQ(bar.x1, radicand->x + canvas.TextWidth(PdfFont::kSymbol, kSize, "17"));
}

// The key's grey bands lie under the rows of problems 2, 4, 6 ... and
// never under an odd one's, on every page of every layout.
TEST(MathDrawingTest, TheKeysBandsLieUnderTheEvenProblems) {
  TempDir dir;
  ProcessResult result = RunProgram(kExecutable, {}, dir.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  std::vector<std::string> texts;
  for (int j = 0; j < 10; ++j) texts.push_back(ReadFile(dir / SheetName(j)));
  texts.push_back(ReadFile(dir / KeyName(0)));
  std::string_view views[11];
  for (int i = 0; i < 11; ++i) views[i] = texts[static_cast<std::size_t>(i)];
  quadsheets::SetContent content;
  ASSERT_TRUE(quadsheets::ReadSetContent(views, &content));
  for (auto layout : {quadsheets::TypesetLayout::kCompact, quadsheets::TypesetLayout::kLarge}) {
    quadsheets::SetPages pages(content, 0, quadsheets::TypesetFile::kKey, layout);
    RecordingCanvas measure;
    int count = pages.LayOut(measure);
    ASSERT_GE(count, 1);
    int labels = 0;
    for (int p = 0; p < count; ++p) {
      RecordingCanvas canvas;
      pages.DrawPage(p, canvas);
      for (const RecordingCanvas::Shown& text : canvas.texts) {
        std::smatch m;
        if (text.font != quadsheets::PdfFont::kBold ||
            !std::regex_match(text.text, m, std::regex("([0-9]+)\\."))) {
          continue;
        }
        int n = std::stoi(m[1]);
        ++labels;
        bool banded = false;
        for (const RecordingCanvas::Drawn& rule : canvas.rules) {
          if (rule.gray > 0.85 && rule.gray < 1 && rule.y0 == rule.y1 &&
              std::fabs(text.y - rule.y0) < rule.width / 2) {
            banded = true;
          }
        }
        EXPECT_EQ(banded, n % 2 == 0) << "problem " << n << " page " << p + 1;
      }
    }
    // Every row's label, once for each group of sheets.
    EXPECT_EQ(labels % 18, 0);
    EXPECT_GE(labels, 18);
  }
}

}  // namespace
}  // namespace quadsheets_test
