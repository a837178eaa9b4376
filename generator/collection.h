// The collection in the run's directory: the run owns the directory while it
// writes, and leaves in it one collection, never files of two.
//
// Before the run touches any file, ClaimDirectory takes the directory's
// lock, so two runs never write into one directory at once: a run that finds
// the lock taken says so in one line on standard error and exits with
// status 2, having touched nothing, and so does a run that cannot take a
// lock the file system offers (a folder it may write but not read). The
// lock lasts until the process ends, however it ends. Where the file system
// offers no lock, the run goes on unlocked. Holding the lock, the run removes the temporary files that a run
// killed while it placed a PDF left behind (exactly the names the PDFs'
// temporary files take), and nothing else.
//
// Before a set's texts are first written, RemoveOlderFiles removes that
// set's PDFs of an older collection (kPdfFiles, under the exact names), and
// before the first set's texts also the files of the whole collection. The
// run places its own PDFs only once every text stands, so whatever ends a
// run (a failure, a signal, a full disk, a power cut), each set holds its
// texts with their own PDFs or with none, and no file of the whole
// collection stands beside texts it does not belong to.

#ifndef QUADSHEETS_GENERATOR_COLLECTION_H_
#define QUADSHEETS_GENERATOR_COLLECTION_H_

#include <string>
#include <vector>

#include "generator/run_options.h"

namespace quadsheets {

// Whom a file of kPdfFiles belongs to.
enum class FileScope : unsigned char {
  kSet,         // one file a set: "ROOTWK", the set's digit, then the ending
  kCollection,  // one file for the whole collection: "ROOTWK", then the ending
};

// The ending of the Moodle quiz's name, ROOTWKMD.XML.
inline constexpr char kMoodleQuizEnding[] = "MD.XML";

// One file a run may write besides its texts, made from the texts once they
// stand.
struct PdfFile {
  const char* ending;
  FileScope scope;
};

// Every such file: a new file is one more row. A run removes each of an
// older collection before the texts it is made from are first written, and
// writes again those it is asked for.
inline constexpr PdfFile kPdfFiles[] = {
    // The set's pages: its typeset sheets, or its text files as they are.
    {".PDF", FileScope::kSet},
    // Its typeset key.
    {"X.PDF", FileScope::kSet},
    // Its worked solutions.
    {"S.PDF", FileScope::kSet},
    // The Moodle quiz of the collection.
    {kMoodleQuizEnding, FileScope::kCollection},
};

// The name of set `q`'s PDF with `ending`, such as ROOTWK3.PDF or
// ROOTWK3X.PDF.
std::string PdfName(int q, const char* ending);

// The name of a file of kPdfFiles for set `q`; `q` is not used for a file
// of the whole collection.
std::string FileName(const PdfFile& file, int q);

// What the claim found in the directory.
struct DirectoryClaim {
  std::string directory;          // as messages name it
  bool listed = false;            // whether the directory could be read
  std::vector<std::string> pdfs;  // if so, the files of kPdfFiles' names in it
};

// Takes the directory's lock (or ends the process with status 2) and
// removes the leftovers of killed runs. REQUIRES: the services have started
// and no file has been touched.
DirectoryClaim ClaimDirectory(const RunOptions& options);

// Removes the files of kPdfFiles that belong to set `q` (and, for set 0,
// those of the whole collection first): those the claim found, or every
// such name when it could not look. With --sync, the directory is then
// flushed when a file was removed. One service call. A file that exists
// and cannot be removed, or a flush that fails, ends the run through
// ReportFailure.
// REQUIRES: none of set q's texts has been opened yet.
void RemoveOlderFiles(int q, const DirectoryClaim& claim);

// With --sync, makes the directory's names durable, once every file has
// been flushed and placed; one service call. A flush that fails ends the
// run through ReportFailure.
void FlushCollection(const RunOptions& options);

}  // namespace quadsheets

#endif  // QUADSHEETS_GENERATOR_COLLECTION_H_
