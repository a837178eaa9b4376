#include "generator/set_pdf.h"

#include <cmath>
#include <memory>
#include <utility>

#include "generator/collection.h"
#include "generator/layout.h"
#include "generator/state.h"
#include "services/channels/channels.h"
#include "services/pdf/paper.h"
#include "services/pdf/pdf_queue.h"
#include "services/pdf/typeset_design.h"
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
  PaperSize paper;
  std::string problem = LookUpPaper(options->paper, &paper);
  if (!problem.empty()) return "quadsheets: " + problem;
  double size = FittingFontSize(paper.width, paper.height, kPageColumns, kPageLines);
  if (options->pdf_style == RunOptions::PdfStyle::kText && size < kLegibleFontSize) {
    return "quadsheets: paper " + Quote(paper.name) + " is too small: a sheet would need type below " +
           "7 points";
  }
  if (options->pdf_style == RunOptions::PdfStyle::kTypeset &&
      !PaperHoldsLayout(options->typeset_layout, paper.width, paper.height)) {
    double width = 0, height = 0;
    LeastPaper(options->typeset_layout, &width, &height);
    auto mm = [](double points) { return std::to_string(std::lround(points * 25.4 / 72)); };
    auto mm_up = [](double points) {
      return std::to_string(static_cast<long>(std::ceil(points * 25.4 / 72)));
    };
    return "quadsheets: paper " + Quote(paper.name) + " (" + mm(paper.width) + " x " +
           mm(paper.height) + " mm) is too small for the " +
           DesignOf(options->typeset_layout).name + " layout, which needs at least " +
           mm_up(width) + " x " + mm_up(height) + " mm";
  }
  options->pdf_layout = {paper.width, paper.height, size, kPageColumns, kPageLines};
  return "";
}

namespace {

// The files a set's PDFs are made of, each its own request: the name's
// ending after "ROOTWK<q>", what it shows, and its title.
struct SetPdfFile {
  const char* ending;
  PdfKind kind;
  const char* title;  // "Math Quiz, " + this + " <first> to <last>"
};
constexpr SetPdfFile kTextFile = {".PDF", PdfKind::kTextPages, "sheets %s and their key"};
constexpr SetPdfFile kTypesetFiles[] = {
    {".PDF", PdfKind::kTypesetSheets, "sheets %s"},
    {"X.PDF", PdfKind::kTypesetKey, "answer key of sheets %s"},
};
constexpr SetPdfFile kSolutionsFile = {"S.PDF", PdfKind::kTypesetSolutions,
                                       "worked solutions of sheets %s"};

// Queues one file of set `q`: a text-pages file made of `pages`, or a
// typeset one made of `set_texts`.
void QueueFile(int q, const RunOptions& options, const SetPdfFile& file,
               std::vector<std::string> pages,
               std::shared_ptr<const std::vector<std::string>> set_texts) {
  PdfRequest request;
  request.name = PdfName(q, file.ending);
  request.kind = file.kind;
  request.set = q;
  std::string range = std::to_string(q * kSheetsPerSet) + " to " +
                      std::to_string(q * kSheetsPerSet + kSheetsPerSet - 1);
  std::string title = file.title;
  title.replace(title.find("%s"), 2, range);
  request.title = "Math Quiz, " + title;
  // A seeded collection's title names its seed, as its pages do.
  std::string collection = CollectionNote(options);
  if (!collection.empty()) request.title += ", " + collection;
  request.producer = "quadsheets " QUADSHEETS_VERSION;
  request.pages = std::move(pages);
  request.set_texts = std::move(set_texts);
  request.layout = options.pdf_layout;
  request.typeset_layout = options.typeset_layout;
  QueuePdf(std::move(request));
}

}  // namespace

void QueueSetPdf(int q, const RunOptions& options) {
  // The texts are copied, once: the workers make the PDFs from them while
  // the next set's channels are written. The set's typeset files share the
  // copy; a text-pages file cuts its own into lines.
  std::vector<std::string> texts;
  texts.reserve(kSheetsPerSet + 1);
  for (std::int16_t channel = 1; channel <= kSheetsPerSet; ++channel) {
    texts.push_back(ClosedText(channel));
  }
  texts.push_back(ClosedText(kKeyChannel));
  const bool typeset = options.pdf_style == RunOptions::PdfStyle::kTypeset;
  if (!typeset) {
    if (!options.solutions) {
      QueueFile(q, options, kTextFile, std::move(texts), nullptr);
      return;
    }
    QueueFile(q, options, kTextFile, texts, nullptr);
  }
  auto set_texts = std::make_shared<const std::vector<std::string>>(std::move(texts));
  if (typeset) {
    for (const SetPdfFile& file : kTypesetFiles) QueueFile(q, options, file, {}, set_texts);
  }
  if (options.solutions) QueueFile(q, options, kSolutionsFile, {}, set_texts);
}

void PlaceSetPdfs() { PlaceQueuedPdfs(); }

}  // namespace quadsheets
