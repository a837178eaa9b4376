#include "generator/collection.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "services/host/failure.h"
#include "services/host/host_errors.h"
#include "services/host/host_files.h"
#include "services/host/quoting.h"

namespace quadsheets {

std::string PdfName(int q, const char* ending) { return "ROOTWK" + std::to_string(q) + ending; }

std::string FileName(const PdfFile& file, int q) {
  return file.scope == FileScope::kSet ? PdfName(q, file.ending) : std::string("ROOTWK") + file.ending;
}

namespace {

constexpr int kSets = 10;

// Status of a run that did not start: another one writes there.
constexpr int kRefused = 2;

// The name of every file of kPdfFiles.
std::vector<std::string> AllPdfNames() {
  std::vector<std::string> names;
  for (const PdfFile& file : kPdfFiles) {
    int copies = file.scope == FileScope::kSet ? kSets : 1;
    for (int q = 0; q < copies; ++q) names.push_back(FileName(file, q));
  }
  return names;
}

// Removes the file `name` unless the claim looked and did not find it;
// whether a file was removed.
bool RemoveOlder(const std::string& name, const DirectoryClaim& claim) {
  bool found = std::find(claim.pdfs.begin(), claim.pdfs.end(), name) != claim.pdfs.end();
  if (claim.listed && !found) return false;
  int error = CurrentHostFiles().Remove(name.c_str());
  if (error == 0) return true;
  // A folder of that name is no older collection's file: it stays, and
  // placing the run's own file there fails later, once the texts stand.
  if (error == ENOENT || error == EISDIR) return false;
  NoteHostFailure("remove", name, error);
  ReportFailure(FailureCodeForHostError(error));
}

// Makes the directory's names durable; a failure ends the run.
void FlushDirectory(const std::string& directory) {
  int error = CurrentHostFiles().FlushDirectory();
  if (error == 0) return;
  NoteHostFailure("flush", directory, error);
  ReportFailure(FailureCodeForHostError(error));
}

}  // namespace

DirectoryClaim ClaimDirectory(const RunOptions& options) {
  // The claim is the run's first service call: a failure in it (no memory
  // for the listing) is reported at a location, as every later one is.
  CountServiceCall();
  HostFiles& host = CurrentHostFiles();
  DirectoryClaim claim;
  claim.directory = options.directory;
  int error = host.LockDirectory();
  if (error == EAGAIN) {
    std::fprintf(stderr, "quadsheets: another run is writing into %s; try again when it has ended\n",
                 Quote(options.directory).c_str());
    std::exit(kRefused);
  }
  // A lock that the file system offers but that cannot be taken (a folder
  // that may be written but not read) refuses the run: without it, a
  // second run could write into the folder at the same time.
  if (error != 0 && !OffersNoLock(error)) {
    std::fprintf(stderr, "quadsheets: cannot lock %s against other runs: %s\n",
                 Quote(options.directory).c_str(), std::strerror(error));
    std::exit(kRefused);
  }
  // Unlocked, a temporary file may be another run's, still being written.
  std::vector<std::string> names;
  if (error != 0 || host.ListDirectory(&names) != 0) return claim;
  claim.listed = true;
  const std::vector<std::string> pdfs = AllPdfNames();
  for (const std::string& name : names) {
    if (!name.starts_with("ROOTWK")) continue;
    for (const std::string& pdf : pdfs) {
      if (name == pdf) claim.pdfs.push_back(name);
      // What cannot be removed is left: it costs room, never a file.
      if (IsTemporaryName(name, pdf)) host.Remove(name.c_str());
    }
  }
  return claim;
}

void FlushCollection(const RunOptions& options) {
  if (!options.sync) return;
  CountServiceCall();
  FlushDirectory(options.directory);
}

void RemoveOlderFiles(int q, const DirectoryClaim& claim) {
  CountServiceCall();
  // The files of the whole collection go before the first set's texts.
  bool removed = false;
  if (q == 0) {
    for (const PdfFile& file : kPdfFiles) {
      if (file.scope == FileScope::kCollection) removed |= RemoveOlder(FileName(file, q), claim);
    }
  }
  for (const PdfFile& file : kPdfFiles) {
    if (file.scope == FileScope::kSet) removed |= RemoveOlder(FileName(file, q), claim);
  }
  // With --sync the removals reach the device before the set's first text
  // does, so that a crash, too, leaves no older PDF beside newer texts.
  if (removed && SyncWrites()) FlushDirectory(claim.directory);
}

}  // namespace quadsheets
