// The PDFs of a set, on the paper the run was given. Typeset (the default
// style), ROOTWK<q>.PDF holds the set's ten quiz sheets in order (sheet 10q
// first) and ROOTWK<q>X.PDF its answer key, so that printing the sheets
// never prints the key; in the text style ROOTWK<q>.PDF holds the ten
// sheets and then the key, one page each, every page showing its file's
// text exactly. With solutions, ROOTWK<q>S.PDF holds the worked solutions
// of the ten sheets. Every PDF of a set is made from the same finished
// texts.
//
// The paper is resolved before the run touches any file: the machine's
// default paper (services/pdf/paper.h) unless one is named, refused when
// the paper table does not know it or when a sheet's 61 lines of 80 columns would need a size
// below 7 points to fit. A set's PDFs are made from the texts its CloseAll
// has just closed, in the background while the run writes the next sets;
// they are placed in set order (within a set: sheets, key, solutions) once
// the last set's files are closed, so a PDF that fails leaves every text
// file whole.

#ifndef QUADSHEETS_GENERATOR_SET_PDF_H_
#define QUADSHEETS_GENERATOR_SET_PDF_H_

#include <string>

#include "generator/run_options.h"

namespace quadsheets {

// Fills options->pdf_layout from options->paper. Returns "" or the one-line
// message (without a newline) of a refusal.
std::string ResolvePdfPaper(RunOptions* options);

// Starts making the PDFs of set `q` from the texts the last CloseAll closed
// (one service call a file). REQUIRES: ResolvePdfPaper(&options) returned "", and
// texts are kept.
void QueueSetPdf(int q, const RunOptions& options);

// Places the PDFs of the sets queued, in set order (one service call each);
// the first that could not be made or placed ends the run with its failure.
void PlaceSetPdfs();

}  // namespace quadsheets

#endif  // QUADSHEETS_GENERATOR_SET_PDF_H_
