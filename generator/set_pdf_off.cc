// The PDF of a set in a build without libharu: every paper is
// refused, so no run asks for a PDF.

#include "generator/set_pdf.h"

#include <cstdlib>

namespace quadsheets {

std::string ResolvePdfPaper(RunOptions* /*options*/) {
  return "quadsheets: this quadsheets was built without PDF support; --pdf and --paper are not "
         "available";
}

void QueueSetPdf(int /*q*/, const RunOptions& /*options*/) { std::abort(); }

void PlaceSetPdfs() { std::abort(); }

}  // namespace quadsheets
