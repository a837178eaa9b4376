// The command line. With no argument the program writes its files into the
// current directory and looks at nothing else. It also takes:
//   -h, --help                          a short usage on standard output
//   --version                           the name, version and licence
//   -C DIR, --directory=DIR, --directory DIR
//                                       write into DIR instead (DIR must be
//                                       an existing directory; it is never
//                                       created)
//   --pdf, --pdf=STYLE                  also write each set's PDFs, typeset
//                                       (the default) or text
//   --solutions                         also each set's worked solutions;
//                                       implies --pdf
//   --paper=NAME, --paper NAME          the PDFs' paper (a4, letter, ...);
//                                       only with --pdf or --solutions
//   --layout=NAME, --layout NAME        the typeset pages' layout: compact,
//                                       roomy or large (typeset_design.h);
//                                       only with typeset PDFs
//   --seed=N, --seed N                  write the collection of seed N (a
//                                       decimal whole number from 0 to
//                                       4294967295) instead of the default
//                                       one; 4294967295 is the default
//   -v, --verbose                       a failure report adds a line that
//                                       names the file and the reason
//   --                                  the end of the options; nothing may
//                                       follow it
// Anything else is a usage error, and so is a seed that is not such a
// number (a sign, hexadecimal, anything but decimal digits, an empty value,
// a number above 4294967295), a repeated --seed with a different value, a
// repeated --paper naming another paper, a PDF style other than typeset and
// text, or two different styles, an unknown or empty layout, a repeated
// --layout naming another, and --layout without typeset PDFs (no --pdf, or
// --pdf=text).
// A message that echoes an argument quotes it (services/host/quoting.h).

#ifndef QUADSHEETS_GENERATOR_COMMAND_LINE_H_
#define QUADSHEETS_GENERATOR_COMMAND_LINE_H_

#include <string>
#include <vector>

#include "generator/run_options.h"

namespace quadsheets {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  std::vector<std::string> directories;  // changed into in order, like make -C
  RunOptions options;                    // for kRun: what the run writes
  std::string error;                     // for kUsageError: one line, no newline
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// The usage text of --help.
extern const char kUsage[];

// The text of --version: the name and version on the first line, then the
// copyright and the licence.
extern const char kVersion[];

}  // namespace quadsheets

#endif  // QUADSHEETS_GENERATOR_COMMAND_LINE_H_
