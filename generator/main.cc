// quadsheets: writes the 100 quiz sheets and 10 answer keys of the run into
// the current directory, or into the directory given with -C.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "generator/command_line.h"
#include "generator/driver.h"

int main(int argc, char** argv) {
  using quadsheets::CommandLine;
  CommandLine line = quadsheets::ParseCommandLine(argc, argv);
  switch (line.action) {
    case CommandLine::Action::kUsageError:
      std::fprintf(stderr, "%s\n", line.error.c_str());
      return 2;
    case CommandLine::Action::kHelp:
      std::fputs(quadsheets::kUsage, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLine::Action::kVersion:
      std::printf("quadsheets %s\n", QUADSHEETS_VERSION);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLine::Action::kRun:
      break;
  }
  // The run works in DIR itself, so the files' names are upper-cased but
  // DIR's path never is.
  for (const std::string& directory : line.directories) {
    if (chdir(directory.c_str()) != 0) {
      std::fprintf(stderr, "quadsheets: cannot write into '%s': %s\n", directory.c_str(),
                   std::strerror(errno));
      return 2;
    }
  }
  quadsheets::RunWorksheets(line.options);
}
