// Print-ready PDF files of text pages, made with libharu.
//
// Each page shows one text line by line and column by column in the PDF base
// font Courier (never embedded), at one size for the whole file, with the
// line spacing equal to the size and the block of text centred on the page.
// The file's information holds a title and a producer and no date; libharu
// writes no file identifier without encryption, which is never asked for,
// and nothing is compressed, so the same pages give the same bytes on every
// run and in every build.
//
// libharu is loaded when the first PDF is asked for, so a run without PDFs
// needs neither the library nor its start-up work.
//
// A file is made whole in memory, then written through the host seam under a
// temporary name in its own directory and renamed into place: a failure never
// leaves a file of the final name that this run did not finish, and removes
// the temporary file. Every failure ends the run through ReportFailure: a
// host error with its code from the table (61 for a short write), a failing
// libharu call with 14 when libharu found no memory and 57 otherwise.

#ifndef QUADSHEETS_SERVICES_PDF_PAGES_H_
#define QUADSHEETS_SERVICES_PDF_PAGES_H_

#include <string>
#include <vector>

namespace quadsheets {

struct PdfLayout {
  double width = 0;      // the page, in points
  double height = 0;
  double font_size = 0;  // also the line spacing, in points
  int columns = 0;       // the block of text the layout is for
  int lines = 0;
};

// The largest size, in whole tenths of a point, at which `lines` lines of
// `columns` Courier characters fit on a page of `width` by `height` points
// inside margins of half an inch; 0 when none does.
double FittingFontSize(double width, double height, int columns, int lines);

// Loads libharu. Returns "" or one line saying why it cannot be used.
std::string LoadPdfLibrary();

// Writes the PDF `name`, one page for each text of `pages` in order. A text
// is lines of printable ASCII, each ended by CR LF; a form feed at its end
// shows nothing. REQUIRES: LoadPdfLibrary() returned "", and every text
// fits `layout`.
void WritePdf(const std::string& name, const std::string& title, const std::string& producer,
              std::vector<std::string> pages, const PdfLayout& layout);

// For tests: from its `n`th allocation on (counted from 1 in each file),
// libharu finds no memory; 0 restores the real allocation.
void FailPdfAllocationsFrom(int n);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_PDF_PAGES_H_
