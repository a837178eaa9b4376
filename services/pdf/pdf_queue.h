// PDF files made in the background and placed in the order they were asked
// for.
//
// QueuePdf hands a file's pages to one of the worker threads, which makes
// the file in memory (MakePdf, MakeTypesetPdf) while the caller goes on with its own work.
// Later, PlaceQueuedPdfs places every queued file (PlacePdf) on the calling
// thread, in the order queued, waiting for each one's making as needed. So
// every host operation happens on the calling thread in a fixed order, and
// a failure ends the run at the same service call on every run: the first
// file, in queue order, that could not be made or placed is reported
// through ReportFailure with its code, after the files before it have been
// placed.
//
// A worker touches no file, channel, service count or report, and never
// ends the process. The process may end at any moment while one works (a
// failure report of the caller's, say): what the workers use is never
// destroyed, so an ending process neither waits for a worker nor frees what
// one still reads. Where no thread can be started, each file is made on the
// calling thread when it is queued.

#ifndef QUADSHEETS_SERVICES_PDF_PDF_QUEUE_H_
#define QUADSHEETS_SERVICES_PDF_PDF_QUEUE_H_

#include <memory>
#include <string>
#include <vector>

#include "services/pdf/pdf_pages.h"
#include "services/pdf/typeset_design.h"

namespace quadsheets {

// What a file shows: its texts' pages as they are (MakePdf), or one of the
// typeset files of a set made from its texts, the ten sheets and then the
// key (typeset_pages.h).
enum class PdfKind : unsigned char { kTextPages, kTypesetSheets, kTypesetKey, kTypesetSolutions };

// One file to make: its final name and what it is made from.
struct PdfRequest {
  std::string name;
  std::string title;
  std::string producer;
  PdfKind kind = PdfKind::kTextPages;
  int set = 0;  // for a typeset file: the set the texts are of
  std::vector<std::string> pages;  // a text-pages file's pages, cut in place as it is made
  // A typeset file's texts: the set's ten sheets and then its key, shared,
  // unchanged, by every typeset file of the set.
  std::shared_ptr<const std::vector<std::string>> set_texts;
  PdfLayout layout;  // for a typeset file, only the page's size counts
  TypesetLayout typeset_layout = TypesetLayout::kCompact;  // for a typeset file
};

// Counts one service call and queues the file; returns without waiting for
// it to be made. REQUIRES: `request`'s pages fit its layout (text pages), or
// its set texts are a set's ten sheets and key (typeset). Texts that are not
// fail the file with code 57.
void QueuePdf(PdfRequest request);

// Places every file queued since the last call, each after counting one
// service call, and waits for the workers to end. Ends the run through
// ReportFailure at the first file that could not be made or placed.
void PlaceQueuedPdfs();

// For tests: false makes each file when it is queued, on the calling
// thread, as where no thread can be started; true (the default) restores
// the workers. REQUIRES: no file is queued.
void UsePdfWorkers(bool use);

// For tests, the hand-over of a made file: `placer_waits` is called by the
// placing thread, holding the queue's lock, each time it finds the file it
// places next not made yet, just before it waits; `worker_made` by a worker
// once it has made a file, before it marks it made. So a test can hold the
// worker until the placing thread waits. nullptr: none.
// REQUIRES: no file is queued.
void SetPdfHandOverHooks(void (*placer_waits)(), void (*worker_made)());

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_PDF_PDF_QUEUE_H_
