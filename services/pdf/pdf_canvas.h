// What a typeset page is drawn on: text in the PDF base fonts, never
// embedded, and straight rules, placed in a frame whose y counts down from
// its top. The frame is the page inside half-inch margins, at least
// kFrameWidth wide and kFrameHeight high: on a smaller paper the frame
// keeps those sizes and the whole page is scaled down to fit, so a layout
// that keeps inside its frame keeps inside the margins of every paper.
//
// Text is bytes of the font's own encoding: ASCII in the text fonts, and
// in the Symbol font digits, ASCII signs and the codes of kSymbol* below.
// Mathematics sets its numbers and signs in Symbol too, so that a number
// and its minus sign need no change of font, the costliest step of a page.

#ifndef QUADSHEETS_SERVICES_PDF_PDF_CANVAS_H_
#define QUADSHEETS_SERVICES_PDF_PDF_CANVAS_H_

namespace quadsheets {

enum class PdfFont : unsigned char {
  kText,      // Helvetica: headings' words, instructions
  kBold,      // Helvetica-Bold: titles and problem numbers
  kVariable,  // Times-Italic: the variable's letter
  kSymbol,    // Symbol: numbers and signs in mathematics, the minus sign
};
inline constexpr int kPdfFonts = 4;

// A4's width and Letter's height, less the margins: the smaller of the two
// papers' in each direction.
inline constexpr double kFrameWidth = 523.27;
inline constexpr double kFrameHeight = 720;

// Symbol font codes.
inline constexpr char kSymbolMinus[] = "\x2d";
inline constexpr char kSymbolPlusMinus[] = "\xb1";
inline constexpr char kSymbolRoot[] = "\xd6";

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

// The pages of one typeset file.
class TypesetPages {
 public:
  virtual ~TypesetPages() = default;
  virtual int PageCount() const = 0;
  // REQUIRES: 0 <= page < PageCount().
  virtual void DrawPage(int page, PdfCanvas& canvas) const = 0;
};

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_PDF_PDF_CANVAS_H_
