// The typeset pages of a set, drawn from what its finished texts say
// (set_content.h), in one of the layouts of typeset_design.h, at that
// layout's sizes on every paper:
//   - kSheets: the ten pupils' sheets: a heading (title, sheet and set
//     number, the collection's note; Name, Date and Class lines and a Score
//     box out of 36; the instructions), then the eighteen equations exactly
//     as posed, down the first column and then the second, each with its
//     answer line and its free height to work in below it. A sheet that
//     needs more than one page goes on over the next, whose heading repeats
//     the title, the sheet's number and the Name line;
//   - kKey: a table with a row a problem (its number and letter) and a
//     column a sheet (its number), each cell both roots of the key's
//     fields, the smaller above, every even problem's row on a grey band;
//     a value that rounds an exact half to the even hundredth marked with
//     a dagger, and a note saying what the mark means at the foot of every
//     page that shows one; as many sheets' columns and problems' rows as
//     the page holds, the rest on more pages with the same heading;
//   - kSolutions: each sheet's worked solutions (worked_steps.h) from a new
//     page, each problem's lines right after its equation, down the columns
//     and over as many pages as they need.
// Everything keeps inside the canvas's frame, and every page's text is
// shown in reading order: heading first, then problem 1, 2, 3 ...
// Laying out and drawing never allocate.

#ifndef QUADSHEETS_SERVICES_PDF_TYPESET_PAGES_H_
#define QUADSHEETS_SERVICES_PDF_TYPESET_PAGES_H_

#include "services/algebra/set_content.h"
#include "services/pdf/pdf_canvas.h"
#include "services/pdf/typeset_design.h"

namespace quadsheets {

enum class TypesetFile : unsigned char { kSheets, kKey, kSolutions };

class SetPages final : public TypesetPages {
 public:
  // The most pages a file takes: a page for each problem of each sheet.
  static constexpr int kMostPages = kSetSheets * kSheetProblems;

  // REQUIRES: `content` outlives the pages.
  SetPages(const SetContent& content, int set, TypesetFile file,
           TypesetLayout layout = TypesetLayout::kCompact)
      : content_(content), set_(set), file_(file), design_(DesignOf(layout)) {}

  int LayOut(PdfCanvas& canvas) override;
  void DrawPage(int page, PdfCanvas& canvas) override;

 private:
  // Where a problem stands: its page, the left of its column and the top of
  // its block.
  struct Place {
    int page = 0;
    double left = 0, top = 0;
  };
  // A page: the sheet it is of and, for the key, the sheets and problems
  // it shows.
  struct PageOf {
    int sheet = 0;
    bool first = true;  // the sheet's (or the key's) first page
    int first_sheet = 0, sheets = 0, first_problem = 0, problems = 0;
  };

  int LayOutSheets(PdfCanvas& canvas);
  int LayOutKey(PdfCanvas& canvas);
  int LayOutSolutions(PdfCanvas& canvas);
  void DrawSheet(int page, PdfCanvas& canvas);
  void DrawKey(int page, PdfCanvas& canvas);
  void DrawSolutions(int page, PdfCanvas& canvas);
  // Draws (or with `draw` false only measures) the heading of `page`;
  // returns where the body begins.
  double Heading(int page, PdfCanvas& canvas, bool draw) const;
  // The rule between two columns, from `top` down, on a page that has two.
  void DrawColumnRule(PdfCanvas& canvas, double top) const;
  // Lays problems out in `columns` columns, blocks of the heights
  // `height(sheet, n)` with at least `gap` below each, sheet after sheet,
  // each sheet from a new page. With `stretch` (a sheet's blocks, all of
  // one height), the gap goes under each column's last block too and the
  // rows are spread over the page. Returns the pages.
  template <typename Height>
  int Flow(PdfCanvas& canvas, int columns, double gap, bool stretch, Height height);

  const SetContent& content_;
  int set_;
  TypesetFile file_;
  const TypesetDesign& design_;
  int page_count_ = 0;
  PageOf pages_[kMostPages];
  Place places_[kSetSheets][kSheetProblems];
  // A sheet's and the solutions' columns and their geometry.
  int columns_ = 2;
  double column_width_ = 0;
  bool answer_below_ = false;  // a problem's answer line under its equation
  int blank_length_ = 6;       // underscores of an answer blank
  // The key's geometry.
  double key_label_width_ = 0, key_cell_ = 0, key_row_ = 0;
  double key_foot_ = 0;  // room for the tie marks' note under the table, 0 without ties
};

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_PDF_TYPESET_PAGES_H_
