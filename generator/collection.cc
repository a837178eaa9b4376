#include "generator/collection.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "services/host/failure.h"
#include "services/host/host_errors.h"
#include "services/host/host_files.h"
#include "services/host/quoting.h"

namespace quadsheets {

std::string PdfName(int q, const char* ending) { return "ROOTWK" + std::to_string(q) + ending; }

std::string CollectionFileName(const char* ending) { return std::string("ROOTWK") + ending; }

namespace {

constexpr int kSets = 10;

// Status of a run that did not start: another one writes there.
constexpr int kRefused = 2;

// The names `file` stands for: one a set, or the collection's one.
std::vector<std::string> NamesOf(const PdfFile& file) {
  if (file.whole_collection) return {CollectionFileName(file.ending)};
  std::vector<std::string> names;
  for (int q = 0; q < kSets; ++q) names.push_back(PdfName(q, file.ending));
  return names;
}

// The name of every PDF a run may write.
std::vector<std::string> AllPdfNames() {
  std::vector<std::string> names;
  for (const PdfFile& file : kPdfFiles) {
    for (std::string& name : NamesOf(file)) names.push_back(std::move(name));
  }
  return names;
}

// Removes `name` unless the claim listed the directory without it; one that
// exists and cannot be removed ends the run.
void RemoveUnlessAbsent(const std::string& name, const DirectoryClaim& claim) {
  bool found = std::find(claim.pdfs.begin(), claim.pdfs.end(), name) != claim.pdfs.end();
  if (claim.listed && !found) return;
  int error = CurrentHostFiles().Remove(name.c_str());
  if (error == 0 || error == ENOENT) return;
  NoteHostFailure("remove", name, error);
  ReportFailure(FailureCodeForHostError(error));
}

// Removes an older collection's files of the whole collection.
void RemoveCollectionFiles(const DirectoryClaim& claim) {
  for (const PdfFile& file : kPdfFiles) {
    if (file.whole_collection) RemoveUnlessAbsent(CollectionFileName(file.ending), claim);
  }
}

}  // namespace

DirectoryClaim ClaimDirectory(const RunOptions& options) {
  // The claim is the run's first service call: a failure in it (no memory
  // for the listing) is reported at a location, as every later one is.
  CountServiceCall();
  HostFiles& host = CurrentHostFiles();
  DirectoryClaim claim;
  int error = host.LockDirectory();
  if (error == EAGAIN) {
    std::fprintf(stderr, "quadsheets: another run is writing into %s; try again when it has ended\n",
                 Quote(options.directory).c_str());
    std::exit(kRefused);
  }
  // Unlocked, a temporary file may be another run's, still being written.
  std::vector<std::string> names;
  if (error != 0 || host.ListDirectory(&names) != 0) {
    RemoveCollectionFiles(claim);
    return claim;
  }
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
  RemoveCollectionFiles(claim);
  return claim;
}

void RemoveStalePdfs(const RunOptions& options, const DirectoryClaim& claim) {
  CountServiceCall();
  for (const PdfFile& file : kPdfFiles) {
    // The claim removed the collection's files.
    if (file.written_by(options) || file.whole_collection) continue;
    for (const std::string& name : NamesOf(file)) RemoveUnlessAbsent(name, claim);
  }
}

}  // namespace quadsheets
