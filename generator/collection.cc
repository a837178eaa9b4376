#include "generator/collection.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "services/host/failure.h"
#include "services/host/host_errors.h"
#include "services/host/host_files.h"
#include "services/host/quoting.h"

namespace quadsheets {

namespace {

constexpr int kSets = 10;

// Status of a run that did not start: another one writes there.
constexpr int kRefused = 2;

}  // namespace

std::string PdfName(int q, const PdfKind& kind) {
  return "ROOTWK" + std::to_string(q) + kind.ending;
}

void ClaimDirectory(const RunOptions& options) {
  HostFiles& host = CurrentHostFiles();
  int error = host.LockDirectory();
  if (error == EAGAIN) {
    std::fprintf(stderr, "quadsheets: another run is writing into %s; try again when it has ended\n",
                 Quote(options.directory).c_str());
    std::exit(kRefused);
  }
  // Unlocked, a temporary file may be another run's, still being written.
  if (error != 0) return;
  std::vector<std::string> names;
  if (host.ListDirectory(&names) != 0) return;
  std::vector<std::string> pdfs;
  for (const PdfKind& kind : kPdfKinds) {
    for (int q = 0; q < kSets; ++q) pdfs.push_back(PdfName(q, kind));
  }
  for (const std::string& name : names) {
    if (!name.starts_with("ROOTWK") || !name.ends_with(".tmp")) continue;
    for (const std::string& pdf : pdfs) {
      // What cannot be removed is left: it costs room, never a file.
      if (IsTemporaryName(name, pdf)) host.Remove(name.c_str());
    }
  }
}

void RemoveStalePdfs(const RunOptions& options) {
  CountServiceCall();
  for (const PdfKind& kind : kPdfKinds) {
    if (kind.written_by(options)) continue;
    for (int q = 0; q < kSets; ++q) {
      std::string name = PdfName(q, kind);
      int error = CurrentHostFiles().Remove(name.c_str());
      if (error == 0 || error == ENOENT) continue;
      NoteHostFailure("remove", name, error);
      ReportFailure(FailureCodeForHostError(error));
    }
  }
}

}  // namespace quadsheets
