// The typeset pages of a set, drawn from what its finished texts say
// (set_content.h):
//   - kSheets: the ten pupils' sheets, one page each: title, sheet and set
//     number, the collection's note, the name line, the instructions, and
//     the eighteen equations exactly as posed in two columns of nine, each
//     with its answer line and room to work below it;
//   - kKey: one page, a table with a row a problem (its number and letter)
//     and a column a sheet (its number), each cell both roots of the key's
//     fields, the smaller above;
//   - kSolutions: the worked solution of every problem (worked_solution.h),
//     a page a sheet.
// Everything keeps inside the canvas's frame.

#ifndef QUADSHEETS_SERVICES_PDF_TYPESET_PAGES_H_
#define QUADSHEETS_SERVICES_PDF_TYPESET_PAGES_H_

#include "services/pdf/pdf_canvas.h"
#include "services/algebra/set_content.h"

namespace quadsheets {

enum class TypesetFile : unsigned char { kSheets, kKey, kSolutions };

class SetPages final : public TypesetPages {
 public:
  // REQUIRES: `content` outlives the pages.
  SetPages(const SetContent& content, int set, TypesetFile file)
      : content_(content), set_(set), file_(file) {}

  int PageCount() const override;
  void DrawPage(int page, PdfCanvas& canvas) const override;

 private:
  void DrawSheet(const SheetContent& sheet, PdfCanvas& canvas) const;
  void DrawKey(PdfCanvas& canvas) const;
  void DrawSolutions(const SheetContent& sheet, PdfCanvas& canvas) const;

  const SetContent& content_;
  int set_;
  TypesetFile file_;
};

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_PDF_TYPESET_PAGES_H_
