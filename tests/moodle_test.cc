// The Moodle quiz of a collection (--moodle), on every host the program is
// built for: ROOTWKMD.XML read back as a Moodle XML file (one category, then
// one Cloze question a sheet) and each question read back by a parser of
// the Cloze syntax as Moodle documents it. Every blank is checked against
// the run's own key and sheet files, for several seeds: its value is the
// key's text, and at an exact tie, worked out here from the sheet's equation,
// it also takes the value rounded half away from zero. The file's bytes are
// the same in every build (a golden digest each for the default collection
// and seed 2027), the texts beside it are unchanged, and it follows the
// run's rules for its other files: placed whole, refused by a folder at its
// name, an older one removed by any run that does not write one, and never
// left beside the new texts of a run that failed.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "services/algebra/set_content.h"
#include "services/quiz/moodle_quiz.h"
#include "tests/sha256.h"
#include "tests/support.h"

namespace quadsheets_test {
namespace {

namespace fs = std::filesystem;

constexpr char kQuiz[] = "ROOTWKMD.XML";
constexpr std::string_view kMinus = "\xE2\x88\x92";
constexpr std::string_view kSquare = "\xC2\xB2";

// ---- A reader of the Cloze syntax, as Moodle documents it ----
//
// A blank is {WEIGHT:TYPE:ANSWERS}: an optional whole-number weight (1 when
// left out), the type, and answers separated by '~'. An answer starts with
// '=' (fully right) or %N% (N percent), else it is worth nothing; then its
// text, for a NUMERICAL blank "value:tolerance"; then '#' and its feedback,
// if any. Inside the answers a backslash makes the next character plain.

struct ClozeAnswer {
  int percent = 0;
  std::string value;
  std::string tolerance;
  std::string feedback;
};

struct ClozeBlank {
  int weight = 1;
  std::string type;
  std::vector<ClozeAnswer> answers;
};

struct ClozeText {
  std::vector<std::string> prose;  // before each blank, and after the last
  std::vector<ClozeBlank> blanks;
};

// Splits `text` at each `separator` that no backslash makes plain; the
// parts keep their backslashes.
std::vector<std::string> SplitUnescaped(std::string_view text, char separator) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      parts.back() += text.substr(i, 2);
      ++i;
    } else if (text[i] == separator) {
      parts.emplace_back();
    } else {
      parts.back() += text[i];
    }
  }
  return parts;
}

std::string Unescaped(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  return plain;
}

bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Reads `text` into prose and blanks; "" or what is wrong with it. A brace
// that opens no blank, or closes none, is wrong: Moodle would show it or
// take it for a blank, as it pleases.
std::string ParseCloze(std::string_view text, ClozeText* out) {
  static const std::set<std::string> kTypes = {"NUMERICAL", "NM", "SHORTANSWER", "SA", "MW",
                                               "MULTICHOICE", "MC"};
  out->prose.assign(1, "");
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '}') return "a '}' outside a blank";
    if (c != '{') {
      out->prose.back() += c;
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < text.size() && text[end] != '}') end += text[end] == '\\' ? 2 : 1;
    if (end >= text.size()) return "a blank without its '}'";
    std::string_view inside = text.substr(i + 1, end - i - 1);
    std::size_t first = inside.find(':');
    std::size_t second = first == std::string_view::npos ? first : inside.find(':', first + 1);
    if (second == std::string_view::npos) return "a '{' that opens no blank";
    ClozeBlank blank;
    std::string_view weight = inside.substr(0, first);
    if (!weight.empty()) {
      if (!IsDigits(weight)) return "a weight that is no number";
      blank.weight = std::stoi(std::string(weight));
    }
    blank.type = inside.substr(first + 1, second - first - 1);
    if (!kTypes.count(blank.type)) return "an unknown type " + blank.type;
    for (const std::string& part : SplitUnescaped(inside.substr(second + 1), '~')) {
      ClozeAnswer answer;
      std::string_view rest = part;
      if (rest.starts_with('=')) {
        answer.percent = 100;
        rest.remove_prefix(1);
      } else if (rest.starts_with('%')) {
        std::size_t close = rest.find('%', 1);
        if (close == std::string_view::npos || !IsDigits(rest.substr(1, close - 1))) {
          return "a broken %N% prefix";
        }
        answer.percent = std::stoi(std::string(rest.substr(1, close - 1)));
        rest.remove_prefix(close + 1);
      }
      std::vector<std::string> with_feedback = SplitUnescaped(rest, '#');
      if (with_feedback.size() > 2) return "an answer with two feedbacks";
      if (with_feedback.size() == 2) answer.feedback = Unescaped(with_feedback[1]);
      std::string body = with_feedback[0];
      if (blank.type == "NUMERICAL" || blank.type == "NM") {
        std::vector<std::string> fields = SplitUnescaped(body, ':');
        if (fields.size() > 2) return "a numerical answer with two tolerances";
        if (fields.size() == 2) answer.tolerance = Unescaped(fields[1]);
        body = fields[0];
      }
      answer.value = Unescaped(body);
      blank.answers.push_back(answer);
    }
    out->blanks.push_back(blank);
    out->prose.emplace_back();
    i = end + 1;
  }
  return "";
}

// ---- The file's questions, and the texts they come from ----

// The XML character data `text` decoded: the five named entities and
// numbered ones (ASCII only, as the tests need).
std::string XmlDecoded(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      plain += text[i];
      continue;
    }
    std::size_t end = text.find(';', i);
    std::string_view entity = text.substr(i + 1, end - i - 1);
    static const std::map<std::string_view, char> kNamed = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    if (kNamed.count(entity)) {
      plain += kNamed.at(entity);
    } else if (entity.starts_with('#') && IsDigits(entity.substr(1))) {
      plain += static_cast<char>(std::stoi(std::string(entity.substr(1))));
    } else {
      ADD_FAILURE() << "unknown entity &" << entity << ";";
    }
    i = end;
  }
  return plain;
}

// The text between `open` and the next `close` from `*at`, which moves past
// it; empty when there is none.
std::string Between(const std::string& xml, const std::string& open, const std::string& close,
                    std::size_t* at) {
  std::size_t start = xml.find(open, *at);
  if (start == std::string::npos) return "";
  start += open.size();
  std::size_t end = xml.find(close, start);
  *at = end;
  return xml.substr(start, end - start);
}

struct Question {
  std::string name;
  std::string html;  // the question text, decoded from the XML
};

// The category's path and the Cloze questions of `xml`, in order.
std::vector<Question> Questions(const std::string& xml, std::string* category) {
  std::size_t at = 0;
  *category = XmlDecoded(Between(xml, "<category>\n      <text>", "</text>", &at));
  std::vector<Question> questions;
  while (true) {
    std::size_t start = xml.find("<question type=\"cloze\">", at);
    if (start == std::string::npos) break;
    at = start;
    Question question;
    question.name = XmlDecoded(Between(xml, "<name>\n      <text>", "</text>", &at));
    question.html =
        XmlDecoded(Between(xml, "<questiontext format=\"html\">\n      <text>", "</text>", &at));
    questions.push_back(question);
  }
  return questions;
}

// HTML text without its tags and with its entities decoded.
std::string HtmlProse(std::string_view html) {
  std::string text;
  bool in_tag = false;
  for (char c : html) {
    if (c == '<') in_tag = true;
    if (!in_tag) text += c;
    if (c == '>') in_tag = false;
  }
  return XmlDecoded(text);
}

// Key field `j` of `line`, without its spaces.
std::string KeyField(const std::string& line, int j) {
  std::string field = line.substr(static_cast<std::size_t>(j) * 8, 8);
  field.erase(0, field.find_first_not_of(' '));
  field.erase(field.find_last_not_of(' ') + 1);
  return field;
}

// Problem n's equation as the sheet shows it, in one line without spaces:
// the squared term's "2" from the line above after it as U+00B2, each
// hyphen a minus sign U+2212.
std::string SheetEquation(const std::vector<std::string>& sheet_lines, int n) {
  const std::string& exponents = sheet_lines[static_cast<std::size_t>(3 * n + 4)];
  const std::string& line = sheet_lines[static_cast<std::size_t>(3 * n + 5)];
  std::size_t two = exponents.find('2');
  std::string equation;
  for (std::size_t i = 20; i < line.size(); ++i) {
    if (i == two) equation += kSquare;
    if (line[i] == '-') {
      equation += kMinus;
    } else if (line[i] != ' ') {
      equation += line[i];
    }
  }
  return equation;
}

std::string WithoutSpaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

// An equation as SheetEquation writes it, brought to a x^2 + b x + c = 0.
struct Quadratic {
  long long a = 0, b = 0, c = 0;
};

Quadratic QuadraticOf(std::string_view equation) {
  Quadratic q;
  int side = 1;
  std::size_t i = 0;
  while (i < equation.size()) {
    long long sign = side;
    if (equation.substr(i).starts_with("=")) {
      side = -1;
      ++i;
      continue;
    }
    if (equation.substr(i).starts_with(kMinus)) {
      sign = -sign;
      i += kMinus.size();
    } else if (equation[i] == '+') {
      ++i;
    }
    long long coefficient = 0;
    bool digits = false;
    while (i < equation.size() && equation[i] >= '0' && equation[i] <= '9') {
      coefficient = coefficient * 10 + (equation[i++] - '0');
      digits = true;
    }
    int power = 0;
    if (i < equation.size() && equation[i] >= 'A' && equation[i] <= 'Z') {
      ++i;
      power = 1;
      if (equation.substr(i).starts_with(kSquare)) {
        power = 2;
        i += kSquare.size();
      }
    }
    if (!digits) coefficient = 1;
    (power == 2 ? q.a : power == 1 ? q.b : q.c) += sign * coefficient;
  }
  return q;
}

// One root as the marking rule must see it, worked out here on its own.
struct ExpectedRoot {
  bool tie = false;
  std::string key;      // at a tie, ties to even
  std::string half_up;  // at a tie, half away from zero
};

std::string HundredthsString(long long h) {
  std::string text = h < 0 ? "-" : "";
  long long m = h < 0 ? -h : h;
  std::string cents = std::to_string(m % 100);
  return text + std::to_string(m / 100) + "." + (cents.size() == 1 ? "0" : "") + cents;
}

// The two roots, smaller first: a tie is a root that is an odd number of
// two-hundredths, 100 (-b +- r) / a with a whole square root r.
void ExpectedRoots(const Quadratic& q, ExpectedRoot (&roots)[2]) {
  roots[0] = roots[1] = ExpectedRoot();
  long long d = q.b * q.b - 4 * q.a * q.c;
  long long r = 0;
  while ((r + 1) * (r + 1) <= d) ++r;
  if (r * r != d) return;
  for (int row = 0; row < 2; ++row) {
    // With a > 0 the smaller root takes -r.
    long long sign = (row == 0) == (q.a > 0) ? -1 : 1;
    long long numerator = 100 * (-q.b + sign * r);
    if (numerator % q.a != 0) continue;
    long long k = numerator / q.a;  // the root in two-hundredths
    if (k % 2 == 0) continue;
    // The hundredths either side (division truncates toward zero, and k
    // is odd, so these are exact).
    long long below = (k - 1) / 2, above = (k + 1) / 2;
    ExpectedRoot& root = roots[row];
    root.tie = true;
    long long even = below % 2 == 0 ? below : above;
    root.key = HundredthsString(even);
    root.half_up = HundredthsString(k > 0 ? above : below);
  }
}

// ---- The runs ----

struct Collection {
  std::string label;
  std::vector<std::string> args;
  std::string category;  // the category's name after "$course$/top/"
  std::string note;      // ", Seed N" after a question's name, or empty
};

const std::vector<Collection>& Collections() {
  static const std::vector<Collection> kCollections = {
      {"default", {}, "Math Quiz, standard collection", ""},
      {"0", {"--seed=0"}, "Math Quiz, Seed 0", ", Seed 0"},
      {"2027", {"--seed=2027"}, "Math Quiz, Seed 2027", ", Seed 2027"},
      {"4294967294", {"--seed", "4294967294"}, "Math Quiz, Seed 4294967294", ", Seed 4294967294"},
  };
  return kCollections;
}

// A --moodle run of each collection and a run without, shared by the tests.
class MoodleTest : public SharedRunTest<MoodleTest> {
 public:
  static void MakeSharedRun() {
    for (const Collection& collection : Collections()) {
      for (bool moodle : {true, false}) {
        TempDir dir;
        std::vector<std::string> args = collection.args;
        if (moodle) args.insert(args.begin(), "--moodle");
        ProcessResult result = RunProgram(ProgramPath(), args, dir.path());
        ASSERT_EQ(result.exit_status, 0) << result.err;
        ASSERT_EQ(result.out + result.err, "");
        (moodle ? with_ : without_)[collection.label] = ReadDirectory(dir.path());
      }
    }
  }

 protected:
  static const std::map<std::string, std::string>& Files(const std::string& label) {
    return with_.at(label);
  }
  static inline std::map<std::string, std::map<std::string, std::string>> with_, without_;
};

TEST_F(MoodleTest, TheQuizStandsBesideTheTextsUnchanged) {
  for (const Collection& collection : Collections()) {
    SCOPED_TRACE(collection.label);
    std::map<std::string, std::string> texts = Files(collection.label);
    ASSERT_EQ(texts.size(), 111u);
    ASSERT_TRUE(texts.count(kQuiz));
    texts.erase(kQuiz);
    EXPECT_TRUE(texts == without_.at(collection.label));
  }
}

// The same bytes in every build: the digests of the default collection's
// quiz and seed 2027's (tests/golden/regenerate.sh writes them).
TEST_F(MoodleTest, TheSameBytesInEveryBuild) {
  for (const auto& [label, manifest] :
       std::map<std::string, std::string>{{"default", "ROOTWKMD.sha256"},
                                          {"2027", "ROOTWKMD-seed2027.sha256"}}) {
    SCOPED_TRACE(label);
    std::istringstream golden(ReadFile(SourcePath("tests/golden/" + manifest)));
    std::string digest, name;
    ASSERT_TRUE(golden >> digest >> name);
    EXPECT_EQ(name, kQuiz);
    EXPECT_EQ(Sha256Hex(Files(label).at(kQuiz)), digest);
  }
}

#if !defined(_WIN32)
// Well-formed XML as libxml2's parser reads it (xmllint, on the build host),
// with one category and a hundred Cloze questions, each with its name and
// its question text.
TEST_F(MoodleTest, WellFormedXmlByAnXmlParser) {
  for (const Collection& collection : Collections()) {
    SCOPED_TRACE(collection.label);
    TempDir dir;
    WriteFile(dir / kQuiz, Files(collection.label).at(kQuiz));
    ProcessResult lint = RunProgram("/usr/bin/env", {"xmllint", "--noout", kQuiz}, dir.path());
    EXPECT_EQ(lint.exit_status, 0) << lint.err;
    EXPECT_EQ(lint.out + lint.err, "");
    const std::pair<std::string, std::string> kCounts[] = {
        {"count(/quiz/question)", "101"},
        {"count(/quiz/question[@type='category']/category/text)", "1"},
        {"count(/quiz/question[@type='cloze']/name/text)", "100"},
        {"count(/quiz/question[@type='cloze']/questiontext[@format='html']/text)", "100"},
        {"string(/quiz/question[@type='category']/category/text)",
         "$course$/top/" + collection.category},
    };
    for (const auto& [path, expected] : kCounts) {
      ProcessResult query = RunProgram("/usr/bin/env", {"xmllint", "--xpath", path, kQuiz}, dir.path());
      EXPECT_EQ(query.exit_status, 0) << path << ": " << query.err;
      EXPECT_EQ(query.out, expected + "\n") << path;
    }
  }
}
#endif

TEST_F(MoodleTest, OneCategoryNamedAfterTheCollectionThenASheetAQuestion) {
  for (const Collection& collection : Collections()) {
    SCOPED_TRACE(collection.label);
    const std::string& xml = Files(collection.label).at(kQuiz);
    EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n"));
    EXPECT_TRUE(xml.ends_with("</quiz>\n"));
    std::string category;
    std::vector<Question> questions = Questions(xml, &category);
    EXPECT_EQ(category, "$course$/top/" + collection.category);
    ASSERT_EQ(questions.size(), 100u);
    for (int sheet = 0; sheet < 100; ++sheet) {
      EXPECT_EQ(questions[static_cast<std::size_t>(sheet)].name,
                "Quadratic Equations #" + std::to_string(sheet) + collection.note);
    }
  }
}

// Every blank of every sheet: its value the key's own text, and the
// half-up value beside it at exactly the ties where it is another value.
TEST_F(MoodleTest, EveryBlankTakesTheKeysValueAndAtATieTheHalfUpValue) {
  int ties = 0;
  for (const Collection& collection : Collections()) {
    SCOPED_TRACE(collection.label);
    const std::map<std::string, std::string>& files = Files(collection.label);
    std::string category;
    std::vector<Question> questions = Questions(files.at(kQuiz), &category);
    ASSERT_EQ(questions.size(), 100u);
    for (int sheet = 0; sheet < 100; ++sheet) {
      SCOPED_TRACE("sheet " + std::to_string(sheet));
      const Question& question = questions[static_cast<std::size_t>(sheet)];
      ClozeText cloze;
      ASSERT_EQ(ParseCloze(question.html, &cloze), "");
      ASSERT_EQ(cloze.blanks.size(), 36u);
      std::vector<std::string> key = Lines(files.at(KeyName(sheet / 10)));
      std::vector<std::string> sheet_lines = Lines(files.at(SheetName(sheet)));
      for (int n = 1; n <= 18; ++n) {
        std::string equation = SheetEquation(sheet_lines, n);
        ExpectedRoot roots[2];
        ExpectedRoots(QuadraticOf(equation), roots);
        // The problem's own prose, before its first blank, ends with its
        // equation, then asks for the smaller root.
        const std::string& before = cloze.prose[static_cast<std::size_t>(2 * n - 2)];
        std::string prose = HtmlProse(before);
        std::string number = std::to_string(n) + ". ";
        std::size_t at = prose.rfind(number);
        ASSERT_NE(at, std::string::npos) << prose;
        std::string asked = prose.substr(at + number.size());
        char letter = equation[equation.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ")];
        EXPECT_EQ(WithoutSpaces(asked), equation + "smallerroot:" + letter + "=") << asked;
        EXPECT_NE(HtmlProse(cloze.prose[static_cast<std::size_t>(2 * n - 1)]).find("larger root"),
                  std::string::npos);
        for (int row = 0; row < 2; ++row) {
          const ClozeBlank& blank = cloze.blanks[static_cast<std::size_t>(2 * (n - 1) + row)];
          std::string key_text = KeyField(key[static_cast<std::size_t>(3 * n + 5 + row)], sheet % 10);
          SCOPED_TRACE("problem " + std::to_string(n) + " row " + std::to_string(row) + ": " +
                       equation + ", key " + key_text);
          EXPECT_EQ(blank.weight, 1);
          EXPECT_EQ(blank.type, "NUMERICAL");
          const ExpectedRoot& root = roots[row];
          if (root.tie) {
            EXPECT_EQ(root.key, key_text);
          }
          bool second = root.tie && root.half_up != root.key;
          ties += second;
          ASSERT_EQ(blank.answers.size(), second ? 2u : 1u);
          for (const ClozeAnswer& answer : blank.answers) {
            EXPECT_EQ(answer.percent, 100);
            EXPECT_EQ(answer.tolerance, "0.001");
            EXPECT_EQ(answer.feedback, "");
          }
          EXPECT_EQ(blank.answers[0].value, key_text);
          if (second) {
            EXPECT_EQ(blank.answers[1].value, root.half_up);
          }
        }
      }
    }
  }
  // The collections hold ties, so the alternative is checked at all.
  EXPECT_GT(ties, 10);
}

// The heading and instructions of the sheet, and equations in Unicode alone:
// no hyphen for a minus, no caret for a power, no markup of a filter.
TEST_F(MoodleTest, TheQuestionTextIsTheSheetsInPlainUnicode) {
  for (const Collection& collection : Collections()) {
    SCOPED_TRACE(collection.label);
    const std::map<std::string, std::string>& files = Files(collection.label);
    std::string category;
    std::vector<Question> questions = Questions(files.at(kQuiz), &category);
    ASSERT_EQ(questions.size(), 100u);
    for (int sheet = 0; sheet < 100; ++sheet) {
      SCOPED_TRACE(sheet);
      ClozeText cloze;
      ASSERT_EQ(ParseCloze(questions[static_cast<std::size_t>(sheet)].html, &cloze), "");
      std::string prose;
      for (const std::string& part : cloze.prose) prose += HtmlProse(part) + "|";
      std::erase(prose, '\n');
      std::vector<std::string> lines = Lines(files.at(SheetName(sheet)));
      std::string heading = "Math Quiz: Quadratic Equations #" + std::to_string(sheet);
      if (!collection.note.empty()) heading += collection.note.substr(2);
      std::string trimmed[2];
      for (int k = 0; k < 2; ++k) {
        trimmed[k] = lines[static_cast<std::size_t>(3 + k)];
        trimmed[k].erase(0, trimmed[k].find_first_not_of(' '));
        trimmed[k].erase(trimmed[k].find_last_not_of(' ') + 1);
      }
      EXPECT_TRUE(prose.starts_with(heading + trimmed[0] + trimmed[1] +
                                    "Give the smaller root first.1. "))
          << prose.substr(0, 200);
      EXPECT_EQ(prose.find('-'), std::string::npos);
      EXPECT_EQ(prose.find('^'), std::string::npos);
      EXPECT_EQ(prose.find('$'), std::string::npos);
      EXPECT_EQ(prose.find('\\'), std::string::npos);
    }
  }
}

// ---- The writer's escaping, and texts it must refuse ----

TEST(MoodleQuizWriter, EscapesTheXmlAndTheClozeSpecialCharacters) {
  struct Case {
    std::string_view text, xml, cloze;
  };
  const Case kCases[] = {
      {"-0.50", "-0.50", "-0.50"},
      {"a & b < c > d", "a &amp; b &lt; c &gt; d", "a & b < c > d"},
      {"}#~/\"\\", "}#~/\"\\", "\\}\\#\\~\\/\\\"\\\\"},
      {"{1:NUMERICAL:=1}", "{1:NUMERICAL:=1}", "{1:NUMERICAL:=1\\}"},
  };
  for (const Case& c : kCases) {
    std::string xml, cloze;
    quadsheets::AppendXmlText(c.text, &xml);
    quadsheets::AppendClozeAnswer(c.text, &cloze);
    EXPECT_EQ(xml, c.xml) << c.text;
    EXPECT_EQ(cloze, c.cloze) << c.text;
    // What Cloze escapes reads back as it was, a blank's answer.
    ClozeText read;
    ASSERT_EQ(ParseCloze("{1:SHORTANSWER:=" + cloze + "}", &read), "") << c.text;
    ASSERT_EQ(read.blanks.size(), 1u);
    EXPECT_EQ(read.blanks[0].answers.at(0).value, c.text);
  }
}

TEST(MoodleQuizWriter, ACategoryNameWithASlashKeepsItsSlash) {
  std::string xml;
  quadsheets::BeginMoodleQuiz("a/b & c", &xml);
  EXPECT_NE(xml.find("<text>$course$/top/Math Quiz, a//b &amp; c</text>"), std::string::npos)
      << xml;
}

// A set whose key does not hold its equations' values is not a set the run
// wrote: the writer refuses it and adds nothing.
TEST_F(MoodleTest, AKeyFieldThatIsNotItsEquationsValueIsRefused) {
  const std::map<std::string, std::string>& files = Files("default");
  std::string texts[11];
  for (int j = 0; j < 10; ++j) texts[j] = files.at(SheetName(j));
  texts[10] = files.at(KeyName(0));
  auto added = [&texts]() {
    std::string_view views[11];
    for (int i = 0; i < 11; ++i) views[i] = texts[i];
    static quadsheets::SetContent content;
    content = quadsheets::SetContent();
    if (!quadsheets::ReadSetContent(views, &content)) return std::string("unreadable");
    std::string xml = "unchanged";
    if (!quadsheets::AddSetQuestions(content, &xml)) {
      EXPECT_EQ(xml, "unchanged");
    }
    return xml;
  };
  ASSERT_NE(added(), "unreadable");
  ASSERT_NE(added(), "unchanged");
  // Sheet 0's first root, -0.50, as -0.51.
  std::size_t field = texts[10].find(" -0.50 ");
  ASSERT_NE(field, std::string::npos);
  texts[10].replace(field, 7, " -0.51 ");
  EXPECT_EQ(added(), "unchanged");
}

// ---- The file among the run's files ----

// A run without --moodle removes an older collection's quiz; a run with it
// replaces it.
TEST(MoodleRunTest, AnOlderQuizIsRemovedOrReplaced) {
  for (bool moodle : {false, true}) {
    SCOPED_TRACE(moodle);
    TempDir dir;
    WriteFile(dir / kQuiz, "an older quiz");
    std::vector<std::string> args = {"--seed=5"};
    if (moodle) args.push_back("--moodle");
    ProcessResult result = RunProgram(ProgramPath(), args, dir.path());
    ASSERT_EQ(result.exit_status, 0) << result.err;
    std::map<std::string, std::string> files = ReadDirectory(dir.path());
    EXPECT_EQ(files.size(), moodle ? 111u : 110u);
    EXPECT_EQ(files.count(kQuiz), moodle ? 1u : 0u);
    if (moodle) {
      EXPECT_TRUE(files[kQuiz].starts_with("<?xml")) << files[kQuiz];
    }
  }
}

// A killed run's temporary quiz files are removed, under that form of the
// quiz's name alone.
TEST(MoodleRunTest, AKilledRunsTemporaryQuizIsRemoved) {
  TempDir dir;
  const std::string kLeftovers[] = {"ROOTWKMD.XML.4242.0.tmp", "ROOTWKMD.XML.1.17.tmp"};
  const std::string kKept[] = {"ROOTWKMD.XML.tmp", "ROOTWKMD.XML.x.0.tmp", "ROOTWK0MD.XML.1.0.tmp"};
  for (const std::string& name : kLeftovers) WriteFile(dir / name, "left");
  for (const std::string& name : kKept) WriteFile(dir / name, "kept");
  ProcessResult result = RunProgram(ProgramPath(), {}, dir.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  std::map<std::string, std::string> files = ReadDirectory(dir.path());
  for (const std::string& name : kLeftovers) EXPECT_FALSE(files.count(name)) << name;
  for (const std::string& name : kKept) EXPECT_EQ(files[name], "kept") << name;
  EXPECT_EQ(files.size(), 110u + 3);
}

// A run that fails among its texts leaves no older quiz beside them, with
// --moodle or without; nor a quiz of its own.
TEST(MoodleRunTest, AFailedRunLeavesNoOlderQuizBesideItsTexts) {
  for (bool moodle : {false, true}) {
    SCOPED_TRACE(moodle);
    TempDir dir;
    WriteFile(dir / kQuiz, "an older quiz");
    ASSERT_TRUE(fs::create_directory(dir / "ROOTWK35.QIZ"));
    std::vector<std::string> args;
    if (moodle) args.push_back("--moodle");
    ProcessResult result = RunProgram(ProgramPath(), args, dir.path());
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_TRUE(result.err.starts_with("Error 75 at pgm-ctr: ")) << result.err;
    std::map<std::string, std::string> files = ReadDirectory(dir.path());
    EXPECT_FALSE(files.count(kQuiz));
    EXPECT_TRUE(files.count("ROOTWK00.QIZ"));
    for (const auto& [name, bytes] : files) EXPECT_FALSE(name.starts_with("ROOTWKMD")) << name;
  }
}

// A folder at the quiz's name cannot be removed as an older quiz is, before
// the first text: the run, with --moodle or without, fails there through
// the failure report, having written nothing, and the folder stays.
// A folder at the quiz's name is no older quiz: the run leaves it. A run
// without --moodle succeeds beside it; with --moodle every text stands and
// placing the quiz fails, naming it, with no temporary file left.
TEST(MoodleRunTest, AFolderAtTheQuizsName) {
  for (bool moodle : {false, true}) {
    for (bool verbose : {false, true}) {
      SCOPED_TRACE(std::string(moodle ? "--moodle" : "") + (verbose ? " -v" : ""));
      TempDir dir;
      ASSERT_TRUE(fs::create_directory(dir / kQuiz));
      std::vector<std::string> args;
      if (moodle) args.push_back("--moodle");
      if (verbose) args.push_back("-v");
      ProcessResult result = RunProgram(ProgramPath(), args, dir.path());
      EXPECT_EQ(result.out, "");
      std::map<std::string, std::string> files = ReadDirectory(dir.path());
      EXPECT_EQ(files.size(), 111u);
      EXPECT_EQ(files[kQuiz], "<not a file>");
      if (!moodle) {
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.err, "");
        continue;
      }
      EXPECT_EQ(result.exit_status, 1);
      EXPECT_TRUE(result.err.starts_with("Error 75 at pgm-ctr: ")) << result.err;
      EXPECT_EQ(result.err.find("\nquadsheets: cannot rename into 'ROOTWKMD.XML': ") != std::string::npos,
                verbose)
          << result.err;
    }
  }
}

}  // namespace
}  // namespace quadsheets_test
