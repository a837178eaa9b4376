// One line of typeset mathematics, built run by run and then measured and
// drawn on a PdfCanvas: numbers upright in Times, the variable in italic,
// the exponent 2 as the superscript two (text extraction reads "x²"), at
// least 70 % of the line's digits' height, the minus sign and the other operators from
// the Symbol font, binary operators and relations spaced evenly on both
// sides, a sign before a side's first term set close to it, a stacked
// fraction's numerator and denominator centred over and under its bar, a
// surd's radicand under the root sign's bar. Every run is
// kept in a fixed array: building and drawing a line never allocates, and a
// line of more than kMostRuns runs, or a run of more than kRunCapacity - 1
// characters, ends the process (no line the pages make comes near either).

#ifndef QUADSHEETS_SERVICES_PDF_MATH_LINE_H_
#define QUADSHEETS_SERVICES_PDF_MATH_LINE_H_

#include "services/pdf/pdf_canvas.h"
#include "services/algebra/set_content.h"
#include "services/algebra/solution_steps.h"

namespace quadsheets {

class MathLine {
 public:
  static constexpr int kMostRuns = 48;
  static constexpr int kRunCapacity = 64;

  // A line set at `size` points.
  explicit MathLine(double size = 0) : size_(size) {}

  double Size() const { return size_; }

  // Plain text in `font`, after `space` ems.
  void Words(PdfFont font, const char* text, double space = 0);
  // Room of `ems` before the next run.
  void Space(double ems) { pending_space_ += ems; }
  // A whole number, a negative one with the minus sign before it.
  void Number(long value);
  void Variable(char letter);
  // The exponent 2 of what comes before.
  void Squared();
  // "+", "-" or "=" (spaced as a relation), or a Symbol code of
  // pdf_canvas.h, between two terms.
  void Binary(const char* op);
  // A sign set close before its term: '+' or '-'.
  void Sign(char sign);
  // The root sign over `value`'s digits.
  void Root(long value);
  // A stacked fraction: the runs after Over() are its numerator, those
  // after Under() its denominator, up to EndFraction().
  void Over();
  void Under();
  void EndFraction();
  // A stacked fraction's numerator and denominator baselines stand `ems`
  // of the line's size apart (by default kStackApart), the numerator
  // kNumeratorShare of that above the line's baseline and the denominator
  // the rest below it.
  static constexpr double kStackApart = 1.13;
  static constexpr double kNumeratorShare = 0.55 / 1.13;
  void StackApart(double ems) { stack_apart_ = ems; }

  // An equation exactly as posed: its terms in order, each with its sign,
  // the equals sign between its sides.
  void Posed(const PosedEquation& eq);
  // One step of a worked solution, item by item.
  void Step(const SolutionStep& step);
  // Whether the line holds a stacked fraction, which stands higher and
  // lower than a line of text.
  bool Stacked() const { return fractions_ > 0; }

  double Width(PdfCanvas& canvas) const;
  // Draws the line from (x, y), its baseline at y.
  void Draw(PdfCanvas& canvas, double x, double y) const;

 private:
  // Where a run stands: on the line, raised as an exponent, or in a
  // stacked fraction's numerator or denominator.
  enum class Place : unsigned char { kLine, kRaised, kOver, kUnder };
  struct Run {
    PdfFont font;
    Place place;  // kRaised: the exponent 2
    bool overline;
    int fraction;  // the fraction's number, counted from 1, in kOver and kUnder
    double space;  // before the run, in ems of the line's size
    char text[kRunCapacity];
  };
  // Where each run goes: its left end and its baseline's offset below the
  // line's, the line starting at `origin`; and the stacked fractions' bars.
  // Returns the width. (Runs along the line are placed by adding each
  // width to the last end, as the page's text is, so that two runs that
  // meet stay one piece of text.)
  struct Placed {
    double x[kMostRuns];
    double drop[kMostRuns];
    double bar[kMostRuns][2];
    int bars = 0;
  };
  double Arrange(PdfCanvas& canvas, double origin, Placed* placed) const;
  void Item(const MathItem& item);

  void Add(PdfFont font, const char* text, double space, bool superscript = false,
           bool overline = false);
  // A term's coefficient and variable after its sign.
  void Term(bool written, long coefficient, int power, char letter);

  Run runs_[kMostRuns];
  int count_ = 0;
  double size_;
  double pending_space_ = 0;  // to go before the next run
  Place place_ = Place::kLine;  // where the next run goes, but for exponents
  int fractions_ = 0;
  double stack_apart_ = kStackApart;
};

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_PDF_MATH_LINE_H_
