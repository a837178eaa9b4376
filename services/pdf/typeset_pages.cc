#include "services/pdf/typeset_pages.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "services/algebra/marking.h"
#include "services/algebra/solution_steps.h"
#include "services/algebra/worked_solution.h"
#include "services/pdf/math_line.h"
#include "services/pdf/worked_steps.h"

namespace quadsheets {

namespace {

constexpr char kTitle[] = "Math Quiz";
// A sheet scores a mark a root.
constexpr int kMostScore = 2 * kSheetProblems;

// Gaps, in ems of the text they follow or precede.
constexpr double kWordGap = 0.28;   // between words of a heading
constexpr double kFieldGap = 1.2;   // before a heading's field (Name, Date ...)
constexpr double kTitleGap = 0.8;   // between the parts of the title
constexpr double kLabelGap = 0.4;   // between a field's label and its rule
// The writing rules of the heading's fields, in points whatever the size
// (a hand writes no larger for large print); the score box in ems.
constexpr double kNameRule = 130;
constexpr double kDateRule = 70;
constexpr double kClassRule = 50;
constexpr double kScoreBox = 2.6;

// The body.
constexpr double kTitleAscent = 0.77;  // the title's baseline below the frame's top, in ems
constexpr double kRuleToBody = 0.4;  // from the heading's last baseline to its rule, in ems
constexpr double kBodyGap = 2;        // from the rule to the body, points
constexpr double kGutter = 16;        // between two columns
// The height of the Symbol font's glyphs above and below the baseline, of
// the size: a block of mathematics reaches that far.
constexpr double kAscent = 1.02;
constexpr double kDescent = 0.3;
constexpr double kNumberIndent = 2;  // from a column's left to the equation, in ems
constexpr double kAnswerGap = 0.5;     // least room between equation and answer, in ems
constexpr double kStepGap = 0.8;     // under each worked solution, in ems

// The key.
constexpr double kKeyCellPadding = 0.6;  // on each side of a cell's values, in ems
constexpr double kKeyHeaderPadding = 0.15;  // beside a column's heading, in ems
constexpr double kKeyRowPadding = 0.35;  // above and below a row's two values, in ems
constexpr double kBandGray = 0.92;
constexpr double kRuleGray = 0.7;
// A root exactly halfway between two hundredths: the mark after its cell's
// value (the dagger of the text fonts' standard encoding), in ems of the
// values, and the note under the table that says what it means, set at
// the values' size, from a leading under the table.
constexpr char kTieMark[] = "\xb2";
constexpr double kTieMarkGap = 0.15;
constexpr char kTieNote[] =
    "\xb2 An exact half, rounded to the even hundredth as in the text keys; the answer rounded "
    "half up (1.125 to 1.13) is right too.";

// The set and the collection's note, "Set 3" or "Set 3, Seed 2027".
void SetNote(int set, const char* note, char* out, std::size_t size) {
  if (note[0] != '\0') {
    std::snprintf(out, size, "Set %d, %s", set, note);
  } else {
    std::snprintf(out, size, "Set %d", set);
  }
}

// The problem's number, "7.".
void NumberText(int number, char (&text)[8]) { std::snprintf(text, sizeof text, "%d.", number); }

// One piece of a heading: a word, a formula of the general method, a field
// to write in (a label and its rule) or the score box; each line of the
// heading holds as many pieces as fit, a piece never broken.
struct Piece {
  enum Kind : unsigned char { kWord, kMethod, kField, kScore, kBreak } kind = kWord;
  PdfFont font = PdfFont::kText;
  double size = 0;
  const char* text = "";
  double rule = 0;  // a field's rule in points, or the box in ems
  double gap = 0;   // before the piece, in ems, when it is not a line's first
  int method = 0;   // the method's piece
};

class HeadingPieces {
 public:
  static constexpr int kMost = 96;
  void Add(const Piece& piece) {
    if (count_ < kMost) pieces_[count_++] = piece;
  }
  // Each word of `text` a piece.
  void Words(const char* text, PdfFont font, double size, char* store, std::size_t store_size) {
    std::snprintf(store, store_size, "%s", text);
    char* word = store;
    while (*word != '\0') {
      char* end = std::strchr(word, ' ');
      if (end != nullptr) *end = '\0';
      if (*word != '\0') {
        Add({Piece::kWord, font, size, word, 0, kWordGap, 0});
      }
      if (end == nullptr) break;
      word = end + 1;
    }
  }
  int Count() const { return count_; }
  const Piece& operator[](int i) const { return pieces_[i]; }

 private:
  Piece pieces_[kMost];
  int count_ = 0;
};

double RuleLength(const Piece& piece) {
  return piece.kind == Piece::kScore ? piece.rule * piece.size : piece.rule;
}

double PieceWidth(const Piece& piece, PdfCanvas& canvas) {
  switch (piece.kind) {
    case Piece::kWord:
      return canvas.TextWidth(piece.font, piece.size, piece.text);
    case Piece::kMethod: {
      MathLine line;
      MethodPiece(piece.method, piece.size, &line);
      return line.Width(canvas);
    }
    case Piece::kField:
    case Piece::kScore: {
      double width = canvas.TextWidth(piece.font, piece.size, piece.text) +
                     kLabelGap * piece.size + RuleLength(piece);
      if (piece.kind == Piece::kScore) {
        char out_of[8];
        std::snprintf(out_of, sizeof out_of, "/ %d", kMostScore);
        width += kLabelGap * piece.size + canvas.TextWidth(piece.font, piece.size, out_of);
      }
      return width;
    }
    case Piece::kBreak:
      break;
  }
  return 0;
}

void DrawPiece(const Piece& piece, PdfCanvas& canvas, double x, double baseline) {
  switch (piece.kind) {
    case Piece::kWord:
      canvas.Text(piece.font, piece.size, x, baseline, piece.text);
      return;
    case Piece::kMethod: {
      MathLine line;
      MethodPiece(piece.method, piece.size, &line);
      line.Draw(canvas, x, baseline);
      return;
    }
    case Piece::kField:
    case Piece::kScore: {
      canvas.Text(piece.font, piece.size, x, baseline, piece.text);
      double left = x + canvas.TextWidth(piece.font, piece.size, piece.text) +
                    kLabelGap * piece.size;
      double right = left + RuleLength(piece);
      if (piece.kind == Piece::kField) {
        canvas.Rule(left, baseline + 1.5, right, baseline + 1.5, 0.6, 0);
        return;
      }
      // The box: from under the baseline to a cap's height and more above it.
      double top = baseline - 1.05 * piece.size, bottom = baseline + 0.35 * piece.size;
      canvas.Rule(left, top, right, top, 0.6, 0);
      canvas.Rule(left, bottom, right, bottom, 0.6, 0);
      canvas.Rule(left, top - 0.3, left, bottom + 0.3, 0.6, 0);
      canvas.Rule(right, top - 0.3, right, bottom + 0.3, 0.6, 0);
      char out_of[8];
      std::snprintf(out_of, sizeof out_of, "/ %d", kMostScore);
      canvas.Text(piece.font, piece.size, right + kLabelGap * piece.size, baseline, out_of);
      return;
    }
    case Piece::kBreak:
      return;
  }
}

// Sets `pieces` in lines as wide as the frame, each line's baseline
// `leading` times its largest size below the last; draws them when `draw`.
// Returns the last baseline and, in `*last_size`, that line's largest size.
double FlowHeading(const HeadingPieces& pieces, PdfCanvas& canvas, double leading, bool draw,
                   double* last_size) {
  const double width = canvas.Width();
  double baseline = 0;
  int i = 0;
  bool first_line = true;
  while (i < pieces.Count()) {
    // The pieces of this line: [i, end).
    int end = i;
    double x = 0, size = 0;
    while (end < pieces.Count() && pieces[end].kind != Piece::kBreak) {
      const Piece& piece = pieces[end];
      double gap = end == i ? 0 : piece.gap * piece.size;
      double piece_width = PieceWidth(piece, canvas);
      if (end > i && x + gap + piece_width > width) break;
      x += gap + piece_width;
      if (piece.size > size) size = piece.size;
      ++end;
    }
    // The largest size sets the baseline: the first line's ascent, or the
    // leading from the line before.
    baseline += first_line ? kTitleAscent * size : leading * size;
    first_line = false;
    if (draw) {
      double at = 0;
      for (int k = i; k < end; ++k) {
        const Piece& piece = pieces[k];
        if (k > i) at += piece.gap * piece.size;
        DrawPiece(piece, canvas, at, baseline);
        at += PieceWidth(piece, canvas);
      }
    }
    *last_size = size;
    i = end;
    if (i < pieces.Count() && pieces[i].kind == Piece::kBreak) ++i;
  }
  return baseline;
}

// The instructions as a sentence each, ended by a full stop: the text
// file's first line ends with a colon, its second with nothing.
void Sentence(const char* words, char* out, std::size_t size) {
  std::snprintf(out, size, "%s", words);
  std::size_t length = std::strlen(out);
  while (length > 0 && (out[length - 1] == ' ' || out[length - 1] == ':')) out[--length] = '\0';
  if (length > 0 && out[length - 1] != '.' && length + 1 < size) {
    out[length] = '.';
    out[length + 1] = '\0';
  }
}

// Sets `text`'s words in lines no wider than `width` at `size` in the text
// font, a `leading` of the size apart, the first baseline at `y`; draws
// them when `draw`. Returns the number of lines.
int FlowWords(PdfCanvas& canvas, const char* text, double size, double leading, double width,
              double y, bool draw) {
  char line[sizeof kTieNote];
  int lines = 0;
  const char* from = text;
  while (*from != '\0') {
    // As many words from `from` as fit, one at least: [from, end).
    const char* end = from;
    for (const char* word = from;;) {
      const char* next = std::strchr(word, ' ');
      if (next == nullptr) next = word + std::strlen(word);
      std::size_t length = static_cast<std::size_t>(next - from);
      std::memcpy(line, from, length);
      line[length] = '\0';
      if (end != from && canvas.TextWidth(PdfFont::kText, size, line) > width) break;
      end = next;
      if (*next == '\0') break;
      word = next + 1;
    }
    std::size_t length = static_cast<std::size_t>(end - from);
    std::memcpy(line, from, length);
    line[length] = '\0';
    if (draw) canvas.Text(PdfFont::kText, size, 0, y + lines * leading * size, line);
    ++lines;
    from = *end != '\0' ? end + 1 : end;
  }
  return lines;
}

}  // namespace

double SetPages::Heading(int page, PdfCanvas& canvas, bool draw) const {
  const PageOf& of = pages_[page];
  const double heading = design_.heading_size;
  char what[64], note[64];
  const char* note_source = file_ == TypesetFile::kKey ? content_.key.note
                                                      : content_.sheets[of.sheet].note;
  SetNote(set_, note_source, note, sizeof note);
  int number = content_.sheets[of.sheet].number;
  switch (file_) {
    case TypesetFile::kSheets:
      std::snprintf(what, sizeof what, "Quadratic Equations #%d", number);
      break;
    case TypesetFile::kKey:
      std::snprintf(what, sizeof what, "Answer Key, sheets %d to %d", content_.key.sheet_numbers[0],
                    content_.key.sheet_numbers[kSetSheets - 1]);
      break;
    case TypesetFile::kSolutions:
      std::snprintf(what, sizeof what, "Worked Solutions, sheet %d", number);
      break;
  }
  HeadingPieces pieces;
  pieces.Add({Piece::kWord, PdfFont::kBold, design_.title_size, kTitle, 0, 0, 0});
  pieces.Add({Piece::kWord, PdfFont::kText, design_.subtitle_size, what, 0, kTitleGap, 0});
  pieces.Add({Piece::kWord, PdfFont::kText, heading, note, 0, kFieldGap, 0});
  char words[2][kInstructionCapacity + 2];
  char store[2][128];
  if (file_ == TypesetFile::kSheets) {
    pieces.Add({Piece::kBreak});
    pieces.Add({Piece::kField, PdfFont::kText, heading, "Name", kNameRule, 0, 0});
    if (of.first) {
      pieces.Add({Piece::kField, PdfFont::kText, heading, "Date", kDateRule, kFieldGap, 0});
      pieces.Add({Piece::kField, PdfFont::kText, heading, "Class", kClassRule, kFieldGap, 0});
      pieces.Add({Piece::kScore, PdfFont::kText, heading, "Score", kScoreBox, kFieldGap, 0});
      pieces.Add({Piece::kBreak});
      for (int s = 0; s < 2; ++s) {
        Sentence(content_.sheets[of.sheet].instructions[s], words[s], sizeof words[s]);
        pieces.Words(words[s], PdfFont::kText, heading, store[s], sizeof store[s]);
      }
    }
  } else if (of.first && file_ == TypesetFile::kKey) {
    pieces.Add({Piece::kBreak});
    pieces.Words("A row for each problem, a column for each sheet; each cell holds both roots, "
                 "the smaller above.",
                 PdfFont::kText, heading, store[0], sizeof store[0]);
  } else if (of.first) {
    pieces.Add({Piece::kBreak});
    for (int k = 0; k < MethodPieceCount(); ++k) {
      pieces.Add({Piece::kMethod, PdfFont::kText, heading, "", 0, kWordGap, k});
    }
  }
  double last_size = heading;
  double baseline = FlowHeading(pieces, canvas, design_.leading, draw, &last_size);
  double rule = baseline + kRuleToBody * last_size;
  if (draw) canvas.Rule(0, rule, canvas.Width(), rule, 0.6, 0);
  return rule + kBodyGap;
}

template <typename Height>
int SetPages::Flow(PdfCanvas& canvas, int columns, double gap, bool stretch, Height height) {
  const double frame = canvas.Height();
  const double column_step = (canvas.Width() + kGutter) / columns;
  int page = 0;
  for (int j = 0; j < kSetSheets; ++j) {
    int first_page = page;
    int n = 0;
    while (n < kSheetProblems && page < kMostPages) {
      pages_[page] = {j, page == first_page, 0, 0, n, 0};
      const double top = Heading(page, canvas, false);
      // How many of the problems from n fit this page, column by column.
      int end = n;
      for (int c = 0; c < columns && end < kSheetProblems; ++c) {
        double y = top;
        int in_column = 0;
        // A sheet's free height goes under its column's last problem too.
        const double below = stretch ? gap : 0;
        while (end < kSheetProblems &&
               (y + height(j, end) + below <= frame || (in_column == 0 && c == 0))) {
          places_[j][end] = {page, c * column_step, y};
          y += height(j, end) + gap;
          ++end;
          ++in_column;
        }
      }
      // The last page of a sheet's solutions: its columns as even as they
      // can be, where they still fit.
      if (!stretch && end == kSheetProblems && columns > 1) {
        int rows = (end - n + columns - 1) / columns;
        bool fits = true;
        Place even[kSheetProblems];
        for (int k = n; k < end && fits; ++k) {
          int c = (k - n) / rows;
          double y = (k - n) % rows == 0 ? top : even[k - 1].top + height(j, k - 1) + gap;
          even[k] = {page, c * column_step, y};
          fits = y + height(j, k) <= frame;
        }
        for (int k = n; k < end && fits; ++k) places_[j][k] = even[k];
      }
      // Spread the rows over the page's height where each block is one
      // height: the rows of the fullest column fill it.
      if (stretch && end > n) {
        int count = end - n;
        int rows = (count + columns - 1) / columns;
        double pitch = (frame - top) / rows;
        for (int k = 0; k < count; ++k) {
          places_[j][n + k] = {page, (k / rows) * column_step, top + (k % rows) * pitch};
        }
      }
      pages_[page].problems = end - n;
      n = end;
      ++page;
    }
  }
  return page;
}

int SetPages::LayOut(PdfCanvas& canvas) {
  switch (file_) {
    case TypesetFile::kSheets:
      page_count_ = LayOutSheets(canvas);
      break;
    case TypesetFile::kKey:
      page_count_ = LayOutKey(canvas);
      break;
    case TypesetFile::kSolutions:
      page_count_ = LayOutSolutions(canvas);
      break;
  }
  return page_count_;
}

void SetPages::DrawPage(int page, PdfCanvas& canvas) {
  switch (file_) {
    case TypesetFile::kSheets:
      return DrawSheet(page, canvas);
    case TypesetFile::kKey:
      return DrawKey(page, canvas);
    case TypesetFile::kSolutions:
      return DrawSolutions(page, canvas);
  }
}

namespace {

// A problem's answer line, "A = ______ or ______".
void AnswerLine(char letter, double size, int blank_length, MathLine* answer) {
  char blank[32];
  std::memset(blank, '_', sizeof blank);
  blank[blank_length < 31 ? blank_length : 31] = '\0';
  *answer = MathLine(size);
  answer->Variable(letter);
  answer->Binary("=");
  answer->Words(PdfFont::kText, blank);
  answer->Words(PdfFont::kText, "or", 0.3);
  answer->Words(PdfFont::kText, blank, 0.3);
}

}  // namespace

int SetPages::LayOutSheets(PdfCanvas& canvas) {
  const TypesetDesign& d = design_;
  blank_length_ = static_cast<int>(
      std::ceil(d.least_blank_width / canvas.TextWidth(PdfFont::kText, d.answer_size, "_") - 1e-9));
  // The widest equation and answer line of the set.
  double equation = 0, answer = 0;
  for (const SheetContent& sheet : content_.sheets) {
    for (const PosedEquation& eq : sheet.problems) {
      MathLine line(d.equation_size);
      line.Posed(eq);
      equation = std::fmax(equation, line.Width(canvas));
      AnswerLine(eq.letter, d.answer_size, blank_length_, &line);
      answer = std::fmax(answer, line.Width(canvas));
    }
  }
  const double indent = kNumberIndent * d.number_size;
  // Two columns where they hold a problem, its answer beside the equation
  // or under it; else one.
  for (columns_ = 2; columns_ >= 1; --columns_) {
    column_width_ = (canvas.Width() - (columns_ - 1) * kGutter) / columns_;
    answer_below_ = indent + equation + kAnswerGap * d.answer_size + answer > column_width_;
    if (!answer_below_ || (indent + equation <= column_width_ && answer <= column_width_)) break;
  }
  if (columns_ == 0) columns_ = 1;
  const double size = std::fmax(d.number_size, d.equation_size);
  const double block = kAscent * size + (answer_below_ ? d.leading * d.answer_size : 0) +
                       kDescent * size;
  // (The free height is measured from a block's lowest glyph to the next
  // block's highest.)
  return Flow(canvas, columns_, d.least_free_height, true,
              [block](int, int) { return block; });
}

void SetPages::DrawColumnRule(PdfCanvas& canvas, double top) const {
  if (columns_ != 2) return;
  double middle = canvas.Width() / 2;
  canvas.Rule(middle, top, middle, canvas.Height(), 0.5, kRuleGray);
}

void SetPages::DrawSheet(int page, PdfCanvas& canvas) {
  const TypesetDesign& d = design_;
  const PageOf& of = pages_[page];
  const double top = Heading(page, canvas, true);
  DrawColumnRule(canvas, top);
  const SheetContent& sheet = content_.sheets[of.sheet];
  const double size = std::fmax(d.number_size, d.equation_size);
  for (int n = of.first_problem; n < of.first_problem + of.problems; ++n) {
    const PosedEquation& eq = sheet.problems[n];
    const Place& place = places_[of.sheet][n];
    double y = place.top + kAscent * size;
    char number[8];
    NumberText(eq.number, number);
    canvas.Text(PdfFont::kBold, d.number_size, place.left, y, number);
    MathLine line(d.equation_size);
    line.Posed(eq);
    line.Draw(canvas, place.left + kNumberIndent * d.number_size, y);
    AnswerLine(eq.letter, d.answer_size, blank_length_, &line);
    double answer_y = answer_below_ ? y + d.leading * d.answer_size : y;
    line.Draw(canvas, place.left + column_width_ - line.Width(canvas), answer_y);
  }
}

int SetPages::LayOutKey(PdfCanvas& canvas) {
  const TypesetDesign& d = design_;
  const KeyContent& key = content_.key;
  // A cell as wide as the widest value or heading, a label column as wide
  // as the widest label.
  double widest = 0, widest_heading = 0;
  for (int n = 0; n < kSheetProblems; ++n) {
    for (int j = 0; j < kSetSheets; ++j) {
      for (int row = 0; row < 2; ++row) {
        MathLine root(d.key_root_size);
        const char* field = key.roots[n][j][row];
        if (field[0] == '-') {
          root.Sign('-');
          ++field;
        }
        root.Words(PdfFont::kSymbol, field);
        widest = std::fmax(widest, root.Width(canvas));
      }
    }
  }
  for (int j = 0; j < kSetSheets; ++j) {
    char heading[16];
    std::snprintf(heading, sizeof heading, "Sheet %d", key.sheet_numbers[j]);
    widest_heading =
        std::fmax(widest_heading, canvas.TextWidth(PdfFont::kBold, d.key_header_size, heading));
  }
  key_cell_ = std::fmax(widest + 2 * kKeyCellPadding * d.key_root_size,
                        widest_heading + 2 * kKeyHeaderPadding * d.key_header_size);
  key_label_width_ = std::fmax(canvas.TextWidth(PdfFont::kBold, d.key_label_size, "18.") +
                                   2 * d.key_label_size,
                               canvas.TextWidth(PdfFont::kBold, d.key_header_size, "Problem")) +
                     0.6 * d.key_label_size;
  // The rows: two values a leading apart, with room above and below.
  key_row_ = d.leading * d.key_root_size + 2 * kKeyRowPadding * d.key_root_size +
             (kDescent + 0.7) * d.key_root_size;
  int across = static_cast<int>((canvas.Width() - key_label_width_) / key_cell_);
  if (across < 1) across = 1;
  if (across > kSetSheets) across = kSetSheets;
  int groups = (kSetSheets + across - 1) / across;
  across = (kSetSheets + groups - 1) / groups;
  // The table's header and rows below the heading of the first page (the
  // later pages' are no taller).
  pages_[0] = {0, true, 0, 0, 0, 0};
  const double top = Heading(0, canvas, false);
  const double header = d.leading * d.key_header_size + 0.5 * d.key_header_size;
  // Room for the tie marks' note under the table, where the set has a tie.
  bool ties = false;
  for (int j = 0; j < kSetSheets && !ties; ++j) {
    for (int n = 0; n < kSheetProblems && !ties; ++n) {
      const WorkedSolution solution = SolveEquation(content_.sheets[j].problems[n]);
      ties = AnswerOfRoot(solution, 0).tie || AnswerOfRoot(solution, 1).tie;
    }
  }
  key_foot_ = 0;
  if (ties) {
    int lines = FlowWords(canvas, kTieNote, d.key_root_size, d.leading, canvas.Width(), 0, false);
    key_foot_ = (d.leading + (lines - 1) * d.leading + kDescent) * d.key_root_size;
  }
  int down = static_cast<int>((canvas.Height() - top - header - key_foot_) / key_row_);
  if (down < 1) down = 1;
  if (down > kSheetProblems) down = kSheetProblems;
  int bands = (kSheetProblems + down - 1) / down;
  down = (kSheetProblems + bands - 1) / bands;
  int page = 0;
  for (int g = 0; g * across < kSetSheets; ++g) {
    for (int b = 0; b * down < kSheetProblems; ++b) {
      int sheets = kSetSheets - g * across < across ? kSetSheets - g * across : across;
      int problems = kSheetProblems - b * down < down ? kSheetProblems - b * down : down;
      pages_[page] = {0, page == 0, g * across, sheets, b * down, problems};
      ++page;
    }
  }
  return page;
}

void SetPages::DrawKey(int page, PdfCanvas& canvas) {
  const TypesetDesign& d = design_;
  const KeyContent& key = content_.key;
  const PageOf& of = pages_[page];
  const double top = Heading(page, canvas, true);
  const double header = d.leading * d.key_header_size + 0.5 * d.key_header_size;
  const double rows_top = top + header;
  const double bottom = rows_top + of.problems * key_row_;
  const double right = key_label_width_ + of.sheets * key_cell_;
  // The bands of the even problems first, so that the text lies on them.
  for (int n = of.first_problem; n < of.first_problem + of.problems; ++n) {
    if ((n + 1) % 2 != 0) continue;
    double middle = rows_top + (n - of.first_problem + 0.5) * key_row_;
    canvas.Rule(0, middle, right, middle, key_row_, kBandGray);
  }
  for (int j = 1; j < of.sheets; ++j) {
    double x = key_label_width_ + j * key_cell_;
    canvas.Rule(x, top, x, bottom, 0.5, kRuleGray);
  }
  canvas.Rule(key_label_width_, top, key_label_width_, bottom, 0.8, 0);
  canvas.Rule(0, rows_top, right, rows_top, 0.8, 0);
  canvas.Rule(0, bottom, right, bottom, 0.8, 0);
  const double header_baseline = rows_top - 0.5 * d.key_header_size;
  canvas.Text(PdfFont::kBold, d.key_header_size, 0, header_baseline, "Problem");
  for (int j = of.first_sheet; j < of.first_sheet + of.sheets; ++j) {
    char heading[16];
    std::snprintf(heading, sizeof heading, "Sheet %d", key.sheet_numbers[j]);
    double x = key_label_width_ + (j - of.first_sheet) * key_cell_ +
               (key_cell_ - canvas.TextWidth(PdfFont::kBold, d.key_header_size, heading)) / 2;
    canvas.Text(PdfFont::kBold, d.key_header_size, x, header_baseline, heading);
  }
  const PosedEquation* problems = content_.sheets[0].problems;
  const double spacing = d.leading * d.key_root_size;
  bool ties = false;
  for (int n = of.first_problem; n < of.first_problem + of.problems; ++n) {
    double row_top = rows_top + (n - of.first_problem) * key_row_;
    double first = row_top + kKeyRowPadding * d.key_root_size + 0.7 * d.key_root_size;
    double label = first + spacing / 2;
    char number[8];
    NumberText(problems[n].number, number);
    canvas.Text(PdfFont::kBold, d.key_label_size, 0.15 * d.key_label_size, label, number);
    MathLine letter(d.key_label_size + 1);
    letter.Variable(problems[n].letter);
    letter.Draw(canvas, canvas.TextWidth(PdfFont::kBold, d.key_label_size, "18.") +
                            0.6 * d.key_label_size, label);
    for (int row = 0; row < 2; ++row) {
      for (int j = of.first_sheet; j < of.first_sheet + of.sheets; ++j) {
        const WorkedSolution solution = SolveEquation(content_.sheets[j].problems[n]);
        double cell_right = key_label_width_ + (j - of.first_sheet + 1) * key_cell_ -
                            kKeyCellPadding * d.key_root_size;
        const char* field = key.roots[n][j][row];
        MathLine root(d.key_root_size);
        if (field[0] == '-') {
          root.Sign('-');
          ++field;
        }
        root.Words(PdfFont::kSymbol, field);
        root.Draw(canvas, cell_right - root.Width(canvas), first + row * spacing);
        // An exact half, rounded to the even hundredth: marked in the
        // cell's padding, and the mark explained at the page's foot.
        if (AnswerOfRoot(solution, row).tie) {
          canvas.Text(PdfFont::kText, d.key_root_size, cell_right + kTieMarkGap * d.key_root_size,
                      first + row * spacing, kTieMark);
          ties = true;
        }
      }
    }
  }
  if (ties) {
    FlowWords(canvas, kTieNote, d.key_root_size, d.leading, canvas.Width(),
              bottom + d.leading * d.key_root_size, true);
  }
}

namespace {

double StepLeading(const TypesetDesign& d) { return std::fmax(1.26, d.leading) * d.step_size; }

}  // namespace

int SetPages::LayOutSolutions(PdfCanvas& canvas) {
  const TypesetDesign& d = design_;
  const double indent = kNumberIndent * (d.step_size + 1);
  const double leading = StepLeading(d);
  const StepSpacing spacing = {leading, d.step_fraction_apart * d.step_size};
  const double ascent = kAscent * (d.step_size + 1);
  const double descent = kDescent * d.step_size;
  // Two columns where every line of the set's solutions fits one; each
  // problem's block as tall as its steps, stacked fractions and all.
  double widest = 0;
  double height[kSetSheets][kSheetProblems];
  MathLine line;
  SolutionSteps steps;
  for (int j = 0; j < kSetSheets; ++j) {
    for (int n = 0; n < kSheetProblems; ++n) {
      WriteSolutionSteps(content_.sheets[j].problems[n], &steps);
      const int count = WorkedStepCount(steps);
      for (int k = 0; k < count; ++k) {
        WorkedStep(steps, k, d.step_size, spacing, &line);
        widest = std::fmax(widest, line.Width(canvas));
      }
      height[j][n] = ascent + WorkedStepDrop(steps, count - 1, spacing) + descent +
                     WorkedStepsExtraDepth(steps, spacing);
    }
  }
  columns_ = indent + widest <= (canvas.Width() - kGutter) / 2 ? 2 : 1;
  column_width_ = (canvas.Width() - (columns_ - 1) * kGutter) / columns_;
  return Flow(canvas, columns_, kStepGap * d.step_size, false,
              [&height](int j, int n) { return height[j][n]; });
}

void SetPages::DrawSolutions(int page, PdfCanvas& canvas) {
  const TypesetDesign& d = design_;
  const PageOf& of = pages_[page];
  const double top = Heading(page, canvas, true);
  DrawColumnRule(canvas, top);
  const SheetContent& sheet = content_.sheets[of.sheet];
  const double indent = kNumberIndent * (d.step_size + 1);
  const double leading = StepLeading(d);
  const StepSpacing spacing = {leading, d.step_fraction_apart * d.step_size};
  MathLine line;
  SolutionSteps steps;
  for (int n = of.first_problem; n < of.first_problem + of.problems; ++n) {
    const PosedEquation& eq = sheet.problems[n];
    const Place& place = places_[of.sheet][n];
    WriteSolutionSteps(eq, &steps);
    double y = place.top + kAscent * (d.step_size + 1);
    char number[8];
    NumberText(eq.number, number);
    canvas.Text(PdfFont::kBold, d.step_size + 1, place.left, y, number);
    for (int k = 0; k < WorkedStepCount(steps); ++k) {
      WorkedStep(steps, k, d.step_size, spacing, &line);
      line.Draw(canvas, place.left + indent, y + WorkedStepDrop(steps, k, spacing));
    }
  }
}

}  // namespace quadsheets
