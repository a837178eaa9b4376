#include "generator/command_line.h"

#include <string_view>

#include "services/quoting.h"

namespace quadsheets {

const char kUsage[] =
    "Usage: quadsheets [-v] [-C DIR]\n"
    "Writes 100 quiz sheets on quadratic equations (ROOTWK00.QIZ to ROOTWK99.QIZ)\n"
    "and their 10 answer keys (ROOTWK0X.KEY to ROOTWK9X.KEY) into the current\n"
    "directory, or into DIR. Existing files of those names are replaced. Every\n"
    "run writes the same bytes.\n"
    "\n"
    "  -C DIR, --directory=DIR  write the files into DIR, which must exist\n"
    "  -v, --verbose            after a failure report, name the file and the reason\n"
    "  -h, --help               show this help and write nothing\n"
    "      --version            show the version and write nothing\n";

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  bool help = false, version = false;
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
    } else if (arg == "-v" || arg == "--verbose") {
      line.options.verbose = true;
    } else if (arg == "--") {
      // The program takes no operands.
      if (i + 1 < argc) return usage_error("extra operand " + Quote(argv[i + 1]));
    } else if (arg == "-C" || arg == "--directory") {
      if (i + 1 == argc) return usage_error("option " + Quote(arg) + " needs a directory");
      line.directories.emplace_back(argv[++i]);
    } else if (arg.starts_with("--directory=")) {
      line.directories.emplace_back(arg.substr(std::string_view("--directory=").size()));
    } else if (arg.starts_with("-C")) {
      line.directories.emplace_back(arg.substr(2));
    } else {
      return usage_error("unrecognized argument " + Quote(arg));
    }
  }
  if (help) {
    line.action = CommandLine::Action::kHelp;
  } else if (version) {
    line.action = CommandLine::Action::kVersion;
  }
  return line;
}

}  // namespace quadsheets
