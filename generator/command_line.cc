#include "generator/command_line.h"

#include <optional>
#include <string_view>

namespace quadsheets {

const char kUsage[] =
    "Usage: quadsheets [-C DIR] [--pdf [--paper=NAME]]\n"
    "Writes 100 quiz sheets on quadratic equations (ROOTWK00.QIZ to ROOTWK99.QIZ)\n"
    "and their 10 answer keys (ROOTWK0X.KEY to ROOTWK9X.KEY) into the current\n"
    "directory, or into DIR. Existing files of those names are replaced. Every\n"
    "run writes the same bytes.\n"
    "\n"
    "  -C DIR, --directory=DIR  write the files into DIR, which must exist\n"
    "      --pdf                also write ROOTWK0.PDF to ROOTWK9.PDF, each a set's\n"
    "                           ten sheets and its key, one page each\n"
    "      --paper=NAME         the PDFs' paper, such as a4 or letter (default: the\n"
    "                           machine's paper, from PAPERSIZE or /etc/papersize)\n"
    "  -h, --help               show this help and write nothing\n"
    "      --version            show the version and write nothing\n";

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  bool help = false, version = false;
  std::optional<std::string> paper;
  auto usage_error = [&line](std::string message) {
    line.action = CommandLine::Action::kUsageError;
    line.error = "quadsheets: " + message + "; try 'quadsheets --help'";
    return line;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg == "-C" || arg == "--directory") {
      if (i + 1 == argc) return usage_error("option '" + std::string(arg) + "' needs a directory");
      line.directories.emplace_back(argv[++i]);
    } else if (arg.starts_with("--directory=")) {
      line.directories.emplace_back(arg.substr(std::string_view("--directory=").size()));
    } else if (arg.starts_with("-C")) {
      line.directories.emplace_back(arg.substr(2));
    } else if (arg == "--pdf") {
      line.options.pdf = true;
    } else if (arg == "--paper") {
      if (i + 1 == argc) return usage_error("option '--paper' needs a paper name");
      paper = argv[++i];
    } else if (arg.starts_with("--paper=")) {
      paper = arg.substr(std::string_view("--paper=").size());
    } else {
      return usage_error("unrecognized argument '" + std::string(arg) + "'");
    }
  }
  if (paper.has_value()) {
    if (paper->empty()) return usage_error("option '--paper' needs a paper name");
    if (!line.options.pdf) return usage_error("option '--paper' goes with '--pdf'");
    line.options.paper = *paper;
  }
  if (help) {
    line.action = CommandLine::Action::kHelp;
  } else if (version) {
    line.action = CommandLine::Action::kVersion;
  }
  return line;
}

}  // namespace quadsheets
