// Paper sizes as the machine knows them, through libpaper: a name such as
// "a4" or "letter" (in any case) and its width and height in PostScript
// points. The machine's default paper is the one libpaper reports from the
// PAPERSIZE variable or /etc/papersize, else libpaper's own default; the
// same choice groff, enscript and the print system make. A build without
// libpaper (Windows) has libpaper's sizes in a table of its own and takes
// its default from PAPERSIZE, else the user's locale (paper_builtin.cc).

#ifndef QUADSHEETS_SERVICES_PDF_PAPER_H_
#define QUADSHEETS_SERVICES_PDF_PAPER_H_

#include <string>

namespace quadsheets {

struct PaperSize {
  std::string name;  // as libpaper spells it
  double width = 0;  // points, 72 to the inch
  double height = 0;
};

// Looks up the paper `name`, or the machine's default paper when `name` is
// empty. Returns false when libpaper knows no paper of that name; `size`
// then holds the name looked up.
bool LookUpPaper(const std::string& name, PaperSize* size);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_PDF_PAPER_H_
