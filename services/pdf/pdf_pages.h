// Print-ready PDF files made with libharu: facsimiles of text pages, and
// typeset pages drawn through a PdfCanvas (pdf_canvas.h).
//
// A facsimile page shows one text line by line and column by column in the
// PDF base font Courier (never embedded), at one size for the whole file,
// with the line spacing equal to the size and the block of text centred on
// the page. A typeset page uses base fonts alone too, none embedded. The
// file's information holds a title and a producer and no date; libharu
// writes no file identifier without encryption, which is never asked for,
// and nothing is compressed, so the same pages give the same bytes on every
// run and in every build.
//
// libharu is loaded when the first PDF is asked for, so a run without PDFs
// needs neither the library nor its start-up work; where a program cannot
// load it (a static Windows program), it is linked in instead.
//
// A file is made whole in memory (MakePdf), then placed (PlacePdf): written
// through the host seam under a temporary name in its own directory and
// renamed into place, so a failure never leaves a file of the final name
// that this run did not finish, and removes the temporary file. Making a
// file touches nothing but libharu and its memory, so files can be made on
// other threads than the one that places them. A failure is a code for the
// caller to report: a host error with its code from the table (61 for a
// short write), a failing libharu call with 14 when memory ran out and 57
// otherwise.

#ifndef QUADSHEETS_SERVICES_PDF_PDF_PAGES_H_
#define QUADSHEETS_SERVICES_PDF_PDF_PAGES_H_

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "services/host/failure.h"
#include "services/pdf/pdf_canvas.h"

namespace quadsheets {

struct PdfLayout {
  double width = 0;      // the page, in points
  double height = 0;
  double font_size = 0;  // also the line spacing, in points
  int columns = 0;       // the block of text the layout is for
  int lines = 0;
};

// The bytes of a file made in memory, in a block from std::malloc: making a
// file never calls operator new, whose failure would end the run from the
// thread that makes it.
struct PdfBytes {
  struct FreeBlock {
    void operator()(char* block) const { std::free(block); }
  };
  std::unique_ptr<char[], FreeBlock> data;
  std::size_t size = 0;
};

// The largest size, in whole tenths of a point, at which `lines` lines of
// `columns` Courier characters fit on a page of `width` by `height` points
// inside margins of half an inch; 0 when none does.
double FittingFontSize(double width, double height, int columns, int lines);

// Loads libharu (nothing to do where it is linked in). Returns "" or one
// line saying why it cannot be used.
std::string LoadPdfLibrary();

// Makes in `bytes` the PDF of one page for each text of `pages`, in order.
// A text is lines of printable ASCII, each ended by CR LF; a form feed at
// its end shows nothing. The texts are cut into lines where they lie, so
// they are no longer those texts afterwards. Returns 0, or 14 or 57 with
// `bytes` empty. Calls nothing but libharu, std::malloc and std::free: no
// host operation, service count, report or operator new, so it may run on
// any thread, on several at once for different files.
// REQUIRES: LoadPdfLibrary() returned "", and every text fits `layout`.
FailureCode MakePdf(const std::string& title, const std::string& producer,
                    std::vector<std::string>* pages, const PdfLayout& layout, PdfBytes* bytes);

// Makes in `bytes` the PDF of `pages` drawn on pages of `width` by `height`
// points (see pdf_canvas.h), in the same way and on the same terms as
// MakePdf. REQUIRES: LoadPdfLibrary() returned "".
FailureCode MakeTypesetPdf(const std::string& title, const std::string& producer,
                           TypesetPages& pages, double width, double height,
                           PdfBytes* bytes);

// Writes `bytes` to a temporary file beside `name` and renames it to `name`;
// a host operation that fails is noted for the verbose report under `name`.
// Returns 0 or the failure code; a temporary file is never left behind. A
// run that a signal has interrupted ends here, before the temporary file.
FailureCode PlacePdf(const std::string& name, const PdfBytes& bytes);

// For tests: from its `n`th allocation on (counted from 1 in each file,
// libharu's and the block of the file's bytes), making a file finds no
// memory; 0 restores the real allocation.
void FailPdfAllocationsFrom(int n);

// For tests: while set, `fails_now` is asked before each allocation of a
// file's making, on the thread that makes it, and true makes that one find
// no memory; nullptr restores the real allocation. REQUIRES: no file is
// being made.
void SetPdfAllocationFault(bool (*fails_now)());

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_PDF_PDF_PAGES_H_
