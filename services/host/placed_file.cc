/*
 * Writes the bytes to a temporary file through the current host and renames it to the final name.
 * The first failure sets the code, which skips any later flush and rename; the close still runs
 * once the file exists.
 */
#include "services/host/placed_file.h"

#include <cstddef>

#include "services/host/host_errors.h"
#include "services/host/host_files.h"

namespace quadsheets {

FailureCode PlaceWholeFile(const std::string& name, std::string_view bytes) {
  CheckInterruption(name);
  HostFiles& host = CurrentHostFiles();
  auto failed = [&name](const char* action, int error, FailureCode code) {
    NoteHostFailure(action, name, error);
    return code;
  };
  int file = -1;
  std::string temporary;
  int error = host.CreateTemporary(name.c_str(), &file, &temporary);
  if (error != 0) return failed("create", error, FailureCodeForHostError(error));
  std::size_t written = 0;
  error = host.Write(file, bytes.data(), bytes.size(), &written);
  // A short write comes with error 0, so the count written is compared with the size as well.
  FailureCode code = FailureCodeForWrite(error, written, bytes.size());
  if (code != 0) failed("write", error, code);
  // Made durable before it takes the final name, so that a crash never
  // leaves that name on an empty file.
  if (code == 0 && SyncWrites()) {
    error = host.Flush(file);
    if (error != 0) code = failed("flush", error, FailureCodeForHostError(error));
  }
  error = host.Close(file);
  // An earlier failure keeps its code and its note.
  if (code == 0 && error != 0) code = failed("close", error, FailureCodeForHostError(error));
  if (code == 0) {
    error = host.Rename(temporary.c_str(), name.c_str());
    if (error != 0) code = failed("rename into", error, FailureCodeForHostError(error));
  }
  // The result of the removal is ignored, so the code still names the original failure.
  if (code != 0) host.Remove(temporary.c_str());
  return code;
}

}  // namespace quadsheets
