// The paper sizes of the program's own (libpaper is not linked in): every
// name libpaper knows, in its spelling and order, with its width and height
// in the same PostScript points (A4 is 595.275591 by 841.889764), so that a
// PDF on a paper has the same bytes whichever of the two named it.

#ifndef QUADSHEETS_SERVICES_PDF_PAPER_SIZES_H_
#define QUADSHEETS_SERVICES_PDF_PAPER_SIZES_H_

#include <span>
#include <string_view>

namespace quadsheets {

struct PaperEntry {
  const char* name;
  double width;  // points, 72 to the inch
  double height;
};

// Every paper of the table, in libpaper's order.
std::span<const PaperEntry> KnownPapers();

// The paper named `name` in any case (ASCII), or nullptr.
const PaperEntry* FindPaper(std::string_view name);

// The paper that libpaper takes when nothing names one.
inline constexpr char kFallbackPaper[] = "letter";

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_PDF_PAPER_SIZES_H_
