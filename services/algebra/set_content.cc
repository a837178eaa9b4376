/*
 * Parses the ten sheets and the key of a set from their fixed line and column positions. ReadSheet
 * and ReadKey first let SplitLines cut the text into 61 views, then pick fields by index and copy
 * or convert them; ReadProblem takes an equation apart term by term. The first mismatch returns
 * false and can leave the output partly filled, so a caller may use the result only after true.
 */
#include "services/algebra/set_content.h"

#include <cstddef>
#include <cstring>
#include <string_view>

namespace quadsheets {

namespace {

constexpr int kFileLines = 61;
constexpr std::size_t kEquationColumn = 20;  // counted from 0: column 21
constexpr std::size_t kFieldWidth = 8;
constexpr std::string_view kNumberMark = "#";

// The 61 lines of a file without their line ends; false when it has
// another shape.
bool SplitLines(std::string_view text, std::string_view (&lines)[kFileLines]) {
  if (!text.ends_with("\r\n\f")) return false;
  // Only the form feed goes: the last line keeps its CR LF, which the loop needs to find its end.
  // The lines are views into the caller's text.
  text.remove_suffix(1);
  for (std::string_view& line : lines) {
    std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) return false;
    line = text.substr(0, end);
    text.remove_prefix(end + 2);
  }
  return text.empty();
}

std::string_view Trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool CopyTo(std::string_view text, char* out, std::size_t capacity) {
  if (text.size() >= capacity) return false;
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return true;
}

// A whole number of one to three digits, and nothing else.
bool NumberFrom(std::string_view text, int* value) {
  if (text.empty() || text.size() > 3) return false;
  *value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    *value = *value * 10 + (c - '0');
  }
  return true;
}

// Problem n's lines: the label ("7.  H=", fourteen spaces), the equation
// from column 21, the squared term's letter just before the "2" of the
// exponent line.
bool ReadProblem(int n, std::string_view exponent, std::string_view line, PosedEquation* eq) {
  std::size_t two = exponent.find('2');
  // The "2" must be the line's last character and the only one besides spaces. It has to stand
  // past index 20, so that the squared letter at two - 1 lies within the equation.
  if (two == std::string_view::npos || two + 1 != exponent.size() || two <= kEquationColumn ||
      exponent.find_first_not_of(' ') != two || line.size() <= kEquationColumn) {
    return false;
  }
  std::size_t dot = line.find('.');
  int number = 0;
  if (dot == std::string_view::npos || !NumberFrom(line.substr(0, dot), &number) || number != n) {
    return false;
  }
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos || equals < 2 || equals >= kEquationColumn ||
      Trimmed(line.substr(dot + 1, equals - dot - 2)).size() != 0 ||
      Trimmed(line.substr(equals + 1, kEquationColumn - equals - 1)).size() != 0) {
    return false;
  }
  eq->number = n;
  eq->letter = line[equals - 1];
  eq->terms = 0;
  eq->right_from = -1;
  const std::size_t squared_at = two - 1;
  // Each pass takes a space, the equals sign or one whole term. With "3H-H=5" and the "2" above
  // just after the first H, the terms are 3 with power 2, a minus with no written coefficient and
  // power 1, then 5 with power 0; right_from is 2 and terms ends at 3.
  for (std::size_t i = kEquationColumn; i < line.size();) {
    char c = line[i];
    if (c == ' ') {
      ++i;
      continue;
    }
    if (c == '=') {
      if (eq->right_from >= 0 || eq->terms == 0) return false;
      eq->right_from = eq->terms;
      ++i;
      continue;
    }
    if (eq->terms == kMostPosedTerms) return false;
    PosedTerm& term = eq->term[eq->terms];
    term = PosedTerm();
    if (c == '+' || c == '-') {
      term.sign = c;
      ++i;
    }
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
      term.written_coefficient = true;
      term.coefficient = term.coefficient * 10 + (line[i] - '0');
      // Checked after every digit, so the value stays below 10000 and cannot overflow.
      if (term.coefficient > 999) return false;
      ++i;
    }
    if (i < line.size() && line[i] == eq->letter) {
      term.power = i == squared_at ? 2 : 1;
      ++i;
    }
    // This also ends the loop at an unknown character, which would otherwise never be passed, and
    // refuses a sign with a space after it.
    if (!term.written_coefficient && term.power == 0) return false;
    ++eq->terms;
  }
  return eq->right_from > 0 && eq->right_from < eq->terms;
}

}  // namespace

bool ReadSheet(std::string_view text, SheetContent* sheet) {
  std::string_view lines[kFileLines];
  if (!SplitLines(text, lines)) return false;
  std::string_view title = lines[0];
  std::size_t mark = title.find(kNumberMark);
  if (mark == std::string_view::npos) return false;
  std::string_view after = title.substr(mark + 1);
  if (!NumberFrom(after.substr(0, after.find(' ')), &sheet->number)) return false;
  // The note stands left of the name rule, which is all hyphens.
  std::string_view rule_line = lines[1];
  std::size_t rule = rule_line.find_last_not_of('-');
  // An empty line or one of hyphens alone is refused; spaces before the hyphens give an empty
  // note.
  if (rule == std::string_view::npos) return false;
  if (!CopyTo(Trimmed(rule_line.substr(0, rule + 1)), sheet->note, kNoteCapacity)) return false;
  for (int k = 0; k < 2; ++k) {
    if (!CopyTo(Trimmed(lines[3 + k]), sheet->instructions[k], kInstructionCapacity)) return false;
  }
  for (int n = 1; n <= kSheetProblems; ++n) {
    // The array counts from 0: problem 1 is read from lines[7] and lines[8], problem 18 from
    // lines[58] and lines[59].
    if (!ReadProblem(n, lines[3 * n + 4], lines[3 * n + 5], &sheet->problems[n - 1])) return false;
  }
  return true;
}

bool ReadKey(std::string_view text, KeyContent* key) {
  std::string_view lines[kFileLines];
  if (!SplitLines(text, lines)) return false;
  if (!CopyTo(Trimmed(lines[4]), key->note, kNoteCapacity)) return false;
  auto field = [](std::string_view line, int j) {
    std::size_t start = static_cast<std::size_t>(j) * kFieldWidth;
    return start < line.size() ? Trimmed(line.substr(start, kFieldWidth)) : std::string_view();
  };
  for (int j = 0; j < kSetSheets; ++j) {
    if (!NumberFrom(field(lines[5], j), &key->sheet_numbers[j])) return false;
    for (int n = 1; n <= kSheetProblems; ++n) {
      for (int row = 0; row < 2; ++row) {
        std::string_view value = field(lines[3 * n + 5 + row], j);
        // A blank field is refused, and so is one filling all eight characters, as the copy needs
        // room for its NUL.
        if (value.empty() || !CopyTo(value, key->roots[n - 1][j][row], kFieldCapacity)) {
          return false;
        }
      }
    }
  }
  return true;
}

bool ReadSetContent(const std::string_view (&texts)[kSetSheets + 1], SetContent* content) {
  for (int j = 0; j < kSetSheets; ++j) {
    if (!ReadSheet(texts[j], &content->sheets[j])) return false;
  }
  return ReadKey(texts[kSetSheets], &content->key);
}

}  // namespace quadsheets
