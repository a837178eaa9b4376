// quadsheets: writes the 100 quiz sheets and 10 answer keys of the run (and,
// with --pdf, each set's PDF) into the current directory, or into the
// directory given with -C.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include "services/host/host_files.h"
#include "services/host/memory_files.h"
#endif

#include "generator/command_line.h"
#include "generator/driver.h"
#include "generator/run_options.h"
#include "generator/set_pdf.h"
#include "services/host/failure.h"
#include "services/host/host_paths.h"
#include "services/host/quoting.h"

#ifdef __EMSCRIPTEN__
namespace {

std::uint16_t page_pdf_sets = quadsheets::RunOptions::kEverySet;

// The run writes its files into the instance's own memory, for the page to
// read back when main has ended: handing each one through the page's file
// system, which is JavaScript, cost a run a quarter of its time. Never
// destroyed, so that the files outlive exit.
quadsheets::MemoryFiles& PageFiles() {
  static quadsheets::MemoryFiles* const files = new quadsheets::MemoryFiles;
  return *files;
}

}  // namespace

// The page shares one make's PDFs among several runs of the program, each
// on an instance of its own (web/interface.js): before main, it names the
// sets whose PDFs this instance's run makes, set q's as bit q.
extern "C" EMSCRIPTEN_KEEPALIVE void quadsheets_make_pdfs_of(int sets) {
  page_pdf_sets = static_cast<std::uint16_t>(sets & quadsheets::RunOptions::kEverySet);
}

// The files the run left, as a table of 32-bit words: their count, then for
// each file in name order the address and length of its name and of its
// bytes. Valid until the next call or the next write.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint32_t* quadsheets_files() {
  static std::vector<std::uint32_t>* const table = new std::vector<std::uint32_t>;
  auto word = [](const void* address) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
  };
  table->assign(1, static_cast<std::uint32_t>(PageFiles().Files().size()));
  for (const auto& [name, bytes] : PageFiles().Files()) {
    table->insert(table->end(), {word(name.data()), static_cast<std::uint32_t>(name.size()),
                                 word(bytes->data.get()), static_cast<std::uint32_t>(bytes->size)});
  }
  return table->data();
}
#endif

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
  // Every argument in UTF-8, also where the host's own form is another.
  std::vector<std::string> arguments = quadsheets::ProgramArguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  pointers.push_back(nullptr);
  CommandLine line =
      quadsheets::ParseCommandLine(static_cast<int>(arguments.size()), pointers.data());
  switch (line.action) {
    case CommandLine::Action::kUsageError:
      std::fprintf(stderr, "%s\n", line.error.c_str());
      return 2;
    case CommandLine::Action::kHelp:
      return Show(quadsheets::kUsage);
    case CommandLine::Action::kVersion:
      return Show(quadsheets::kVersion);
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
    int error = quadsheets::EnterDirectory(directory);
    if (error != 0) {
      std::fprintf(stderr, "quadsheets: cannot write into %s: %s\n",
                   quadsheets::Quote(directory).c_str(), std::strerror(error));
      return 2;
    }
  }
  line.options.directory = ShownDirectory(line.directories);
#ifdef __EMSCRIPTEN__
  line.options.pdf_sets = page_pdf_sets;
  quadsheets::UseHostFiles(&PageFiles());
#endif
  quadsheets::SetVerboseReport(line.options.verbose);
  quadsheets::RunWorksheets(line.options);
}
