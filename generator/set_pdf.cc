#include "generator/set_pdf.h"

#include <utility>

#include "generator/collection.h"
#include "generator/layout.h"
#include "generator/state.h"
#include "services/channels/channels.h"
#include "services/pdf/paper.h"
#include "services/pdf/pdf_queue.h"
#include "services/host/quoting.h"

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

void QueueSetPdf(int q, const RunOptions& options) {
  PdfRequest request;
  request.name = PdfName(q, kPdfKinds[0]);
  std::string first = std::to_string(q * kSheetsPerSet);
  std::string last = std::to_string(q * kSheetsPerSet + kSheetsPerSet - 1);
  request.title = "Math Quiz, sheets " + first + " to " + last + " and their key";
  // A seeded collection's title names its seed, as its pages do.
  std::string collection = CollectionNote(options);
  if (!collection.empty()) request.title += ", " + collection;
  request.producer = "quadsheets " QUADSHEETS_VERSION;
  // The texts are copied: the worker makes the PDF from them while the
  // next set's channels are written.
  request.pages.reserve(kSheetsPerSet + 1);
  for (std::int16_t channel = 1; channel <= kSheetsPerSet; ++channel) {
    request.pages.push_back(ClosedText(channel));
  }
  request.pages.push_back(ClosedText(kKeyChannel));
  request.layout = options.pdf_layout;
  QueuePdf(std::move(request));
}

void PlaceSetPdfs() { PlaceQueuedPdfs(); }

}  // namespace quadsheets
