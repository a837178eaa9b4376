// The command line with a standard output that is always full, which only a
// POSIX host offers.

#include <gtest/gtest.h>

#include "tests/command_line_fixture.h"
#include "tests/support.h"

namespace quadsheets_test {

TEST_P(CommandLineTest, HelpOrVersionThatCannotBeWritten) {
  for (const char* option : {"--help", "--version"}) {
    ProcessResult result = RunProgram(ProgramPath(), {option}, dir_.path(), {.out = Sink::kFull});
    EXPECT_EQ(result.exit_status, 1) << option;
    EXPECT_EQ(result.err, "quadsheets: write error: No space left on device\n") << option;
    ExpectNothingTouched();
  }
}

}  // namespace quadsheets_test
