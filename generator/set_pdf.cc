#include "generator/set_pdf.h"

#include <vector>

#include "generator/layout.h"
#include "generator/state.h"
#include "services/channels.h"
#include "services/paper.h"
#include "services/quoting.h"

namespace quadsheets {

namespace {

// Every sheet and key fits in this block of characters.
constexpr int kPageColumns = 80;
constexpr int kPageLines = 61;
// The smallest size a sheet is printed at: below it, the paper is refused.
constexpr double kLegibleFontSize = 7;
constexpr int kSheetsPerSet = 10;

}  // namespace

std::string ResolvePdfPaper(RunOptions* options) {
  std::string problem = LoadPdfLibrary();
  if (!problem.empty()) return "quadsheets: --pdf: " + problem;
  PaperSize paper;
  if (!LookUpPaper(options->paper, &paper)) {
    return "quadsheets: unknown paper " + Quote(paper.name) + "; try 'a4' or 'letter'";
  }
  double size = FittingFontSize(paper.width, paper.height, kPageColumns, kPageLines);
  if (size < kLegibleFontSize) {
    return "quadsheets: paper " + Quote(paper.name) + " is too small: a sheet would need type below " +
           "7 points";
  }
  options->pdf_layout = {paper.width, paper.height, size, kPageColumns, kPageLines};
  return "";
}

void WriteSetPdf(int q, const RunOptions& options) {
  std::vector<std::string> pages;
  for (std::int16_t channel = 1; channel <= kSheetsPerSet; ++channel) {
    pages.push_back(ClosedText(channel));
  }
  pages.push_back(ClosedText(kKeyChannel));
  std::string first = std::to_string(q * kSheetsPerSet);
  std::string last = std::to_string(q * kSheetsPerSet + kSheetsPerSet - 1);
  std::string title = "Math Quiz, sheets " + first + " to " + last + " and their key";
  // A seeded collection's title names its seed, as its pages do.
  std::string collection = CollectionNote(options);
  if (!collection.empty()) title += ", " + collection;
  WritePdf("ROOTWK" + std::to_string(q) + ".PDF", title, "quadsheets " QUADSHEETS_VERSION, pages,
           options.pdf_layout);
}

}  // namespace quadsheets
