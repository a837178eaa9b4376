// The options of a run, as the command line gives them: one value that
// travels from main to the run.

#ifndef QUADSHEETS_GENERATOR_RUN_OPTIONS_H_
#define QUADSHEETS_GENERATOR_RUN_OPTIONS_H_

namespace quadsheets {

struct RunOptions {
  // A failure report adds a line naming the file and the host's reason.
  bool verbose = false;
};

}  // namespace quadsheets

#endif  // QUADSHEETS_GENERATOR_RUN_OPTIONS_H_
