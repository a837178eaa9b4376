// The options of a run, as one value from the command line to the driver.
// The defaults are the plain run: the 110 text files and nothing else.

#ifndef QUADSHEETS_GENERATOR_RUN_OPTIONS_H_
#define QUADSHEETS_GENERATOR_RUN_OPTIONS_H_

#include <string>

#include "services/pdf_pages.h"

namespace quadsheets {

struct RunOptions {
  // --pdf: also write each set's PDF, ROOTWK0.PDF to ROOTWK9.PDF.
  bool pdf = false;
  // --paper: the paper's name; empty for the machine's default paper.
  std::string paper;
  // The pages of the PDFs, resolved from the paper before the run starts.
  PdfLayout pdf_layout;
};

}  // namespace quadsheets

#endif  // QUADSHEETS_GENERATOR_RUN_OPTIONS_H_
