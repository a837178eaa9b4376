// The whole run: ten sets, each an answer key on channel 12 and ten quiz
// sheets on channels 1 to 10, written into the current directory.
//
// Before the first file, the run claims its directory (generator/
// collection.h). The order of everything is fixed: two values of the stream
// are discarded, then for set q: q more are discarded, the set's PDFs of an
// older collection are removed, the key is opened and its header written,
// the sheets are opened one by one with their headers, the eighteen
// problem blocks run in number order, the key gets its form feed and one
// CloseAll closes the set; with --pdf, the set's PDFs are then started from
// the eleven closed texts (where options.pdf_sets names the set), and with
// --moodle its questions added to the quiz. After set 9, with --pdf the
// PDFs are placed in set order, with --moodle the quiz after them, and with
// --sync the directory is flushed.
// EndRun then ends the process.

#ifndef QUADSHEETS_GENERATOR_DRIVER_H_
#define QUADSHEETS_GENERATOR_DRIVER_H_

#include "generator/run_options.h"

namespace quadsheets {

// Starts the services, the pseudo-random source where `options` says, and
// writes the 110 files, and the ten PDFs when `options` asks for them. Does
// not return: the run ends through EndRun (status 0), a failure report
// (status 1), a refusal (status 2: another run writes into the directory) or
// a signal. REQUIRES: with options.pdf, ResolvePdfPaper has filled
// options.pdf_layout.
[[noreturn]] void RunWorksheets(const RunOptions& options);

}  // namespace quadsheets

#endif  // QUADSHEETS_GENERATOR_DRIVER_H_
