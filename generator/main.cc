// quadsheets: writes the 100 quiz sheets and 10 answer keys of the run (and,
// with --pdf, each set's PDF) into the current directory, or into the
// directory given with -C.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "generator/command_line.h"
#include "generator/driver.h"
#include "generator/set_pdf.h"
#include "services/host/failure.h"
#include "services/host/quoting.h"

namespace {

// The directory that the -C options in turn lead to, as messages name it.
std::string ShownDirectory(const std::vector<std::string>& directories) {
  std::string shown = ".";
  for (const std::string& directory : directories) {
    bool absolute = directory.starts_with('/') || directory.starts_with('\\') ||
                    (directory.size() > 1 && directory[1] == ':');
    shown = absolute || shown == "." ? directory : shown + "/" + directory;
  }
  return shown;
}

// Writes `text` to standard output; a text that cannot be written all is a
// failure of the program (status 1), with the host's reason.
int Show(const char* text) {
  errno = 0;
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "quadsheets: write error: %s\n", std::strerror(errno != 0 ? errno : EIO));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using quadsheets::CommandLine;
  CommandLine line = quadsheets::ParseCommandLine(argc, argv);
  switch (line.action) {
    case CommandLine::Action::kUsageError:
      std::fprintf(stderr, "%s\n", line.error.c_str());
      return 2;
    case CommandLine::Action::kHelp:
      return Show(quadsheets::kUsage);
    case CommandLine::Action::kVersion:
      return Show("quadsheets " QUADSHEETS_VERSION "\n");
    case CommandLine::Action::kRun:
      break;
  }
  // The paper is settled before any file is touched.
  if (line.options.pdf) {
    std::string refusal = quadsheets::ResolvePdfPaper(&line.options);
    if (!refusal.empty()) {
      std::fprintf(stderr, "%s\n", refusal.c_str());
      return 2;
    }
  }
  // The run works in DIR itself, so the files' names are upper-cased but
  // DIR's path never is.
  for (const std::string& directory : line.directories) {
    if (chdir(directory.c_str()) != 0) {
      int error = errno;
      // Windows refuses a plain file as the directory with EINVAL; it is
      // reported as what it is.
      struct stat info;
      if (error == EINVAL && stat(directory.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        error = ENOTDIR;
      }
      std::fprintf(stderr, "quadsheets: cannot write into %s: %s\n",
                   quadsheets::Quote(directory).c_str(), std::strerror(error));
      return 2;
    }
  }
  line.options.directory = ShownDirectory(line.directories);
  quadsheets::SetVerboseReport(line.options.verbose);
  quadsheets::RunWorksheets(line.options);
}
