// The collection in the run's directory: the run owns the directory while it
// writes, and leaves in it one collection, never files of two.
//
// Before the run touches any file, ClaimDirectory takes the directory's
// lock, so two runs never write into one directory at once: a run that finds
// the lock taken says so in one line on standard error and exits with
// status 2, having touched nothing. The lock lasts until the process ends,
// however it ends. Where the file system offers no lock, the run goes on
// unlocked. Holding the lock, the run removes the temporary files that a run
// killed while it placed a PDF left behind (exactly the names the PDFs'
// temporary files take), and nothing else.
//
// Once the run's texts stand, RemoveStalePdfs removes each PDF a run may
// write (kPdfFiles, under the exact names) that this run does not, so that
// no PDF of an older collection stays beside the new texts: those the
// claim found, or every such name when it could not look. A file of the
// whole collection (the Moodle quiz) stands for every set at once, so the
// claim itself removes an older one, whether this run writes one or not,
// before the first text: no failed run leaves it beside new texts.

#ifndef QUADSHEETS_GENERATOR_COLLECTION_H_
#define QUADSHEETS_GENERATOR_COLLECTION_H_

#include <string>
#include <vector>

#include "generator/run_options.h"

namespace quadsheets {

// The ending of the Moodle quiz's name, ROOTWKMD.XML.
inline constexpr char kMoodleQuizEnding[] = "MD.XML";

// One file a run may write besides its texts: one a set, or one of the
// whole collection.
struct PdfFile {
  // The name is "ROOTWK", the set's digit, then this; for a file of the
  // whole collection, "ROOTWK" and this.
  const char* ending;
  bool (*written_by)(const RunOptions& options);
  bool whole_collection = false;
};

// Every PDF a run may write: a new file is one more row.
inline constexpr PdfFile kPdfFiles[] = {
    // The set's pages: its typeset sheets, or its text files as they are.
    {".PDF", [](const RunOptions& options) { return options.pdf; }},
    // Its typeset key.
    {"X.PDF",
     [](const RunOptions& options) {
       return options.pdf && options.pdf_style == RunOptions::PdfStyle::kTypeset;
     }},
    // Its worked solutions.
    {"S.PDF", [](const RunOptions& options) { return options.solutions; }},
    // The Moodle quiz of the collection.
    {kMoodleQuizEnding, [](const RunOptions& options) { return options.moodle; }, true},
};

// The name of set `q`'s PDF with `ending`, such as ROOTWK3.PDF or
// ROOTWK3X.PDF.
std::string PdfName(int q, const char* ending);

// The name of the collection's file with `ending`, such as ROOTWKMD.XML.
std::string CollectionFileName(const char* ending);

// What the claim found in the directory.
struct DirectoryClaim {
  bool listed = false;            // whether the directory could be read
  std::vector<std::string> pdfs;  // if so, the PDFs of kPdfFiles' names in it
};

// Takes the directory's lock (or ends the process with status 2), removes
// the leftovers of killed runs and an older collection's files of the whole
// collection; one that exists and cannot be removed ends the run through
// ReportFailure. REQUIRES: the services have started and no file has been
// touched.
DirectoryClaim ClaimDirectory(const RunOptions& options);

// Removes the PDFs that this run does not write; one service call. A PDF
// that exists and cannot be removed ends the run through ReportFailure.
void RemoveStalePdfs(const RunOptions& options, const DirectoryClaim& claim);

}  // namespace quadsheets

#endif  // QUADSHEETS_GENERATOR_COLLECTION_H_
