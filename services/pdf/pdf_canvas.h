// What a typeset page is drawn on: text in the PDF base fonts, never
// embedded, and straight rules, placed in a frame whose y counts down from
// its top. The frame is the page inside half-inch margins, at full size on
// every paper: nothing is ever scaled, so a size given here is the size
// printed, and pages that keep inside their frame keep inside the margins.
//
// Text is bytes of the font's own encoding: ASCII in the text fonts, and
// in the Symbol font digits, ASCII signs and the codes of kSymbol* below;
// kRoman holds the superscript two alone (kRomanSquared). Mathematics sets
// its numbers and signs in Symbol too, so that a number and its minus sign
// need no change of font. The page's text goes into the file in the order
// it is shown, which is the order a reader meets it in: text extraction,
// copying and screen readers follow that order.

#ifndef QUADSHEETS_SERVICES_PDF_PDF_CANVAS_H_
#define QUADSHEETS_SERVICES_PDF_PDF_CANVAS_H_

namespace quadsheets {

enum class PdfFont : unsigned char {
  kText,      // Helvetica: headings' words, instructions
  kBold,      // Helvetica-Bold: titles and problem numbers
  kVariable,  // Times-Italic: the variable's letter
  kSymbol,    // Symbol: numbers and signs in mathematics, the minus sign
  kRoman,     // Times-Roman in WinAnsiEncoding: the exponent 2
};
inline constexpr int kPdfFonts = 5;

// Symbol font codes.
inline constexpr char kSymbolMinus[] = "\x2d";
inline constexpr char kSymbolPlusMinus[] = "\xb1";
inline constexpr char kSymbolRoot[] = "\xd6";
// The superscript two of kRoman, which text extraction reads as U+00B2.
inline constexpr char kRomanSquared[] = "\xb2";

class PdfCanvas {
 public:
  virtual ~PdfCanvas() = default;

  // The frame's size.
  virtual double Width() const = 0;
  virtual double Height() const = 0;

  // How far `text` advances in `font` at `size`.
  virtual double TextWidth(PdfFont font, double size, const char* text) = 0;

  // Shows `text` from (x, y), its baseline at y, raised by `rise`. Text
  // that goes on to the right along the line of the text shown last costs
  // least.
  virtual void Text(PdfFont font, double size, double x, double y, const char* text,
                    double rise = 0) = 0;

  // A rule from (x0, y0) to (x1, y1), `width` thick, of grey level `gray`
  // (0 black, 1 white).
  virtual void Rule(double x0, double y0, double x1, double y1, double width, double gray) = 0;
};

// The pages of one typeset file, laid out on the frame of a canvas.
class TypesetPages {
 public:
  virtual ~TypesetPages() = default;
  // Lays the pages out on `canvas`'s frame (measuring, drawing nothing) and
  // returns how many there are.
  virtual int LayOut(PdfCanvas& canvas) = 0;
  // REQUIRES: LayOut(canvas) on a canvas of the same frame returned more
  // than `page`.
  virtual void DrawPage(int page, PdfCanvas& canvas) = 0;
};

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_PDF_PDF_CANVAS_H_
