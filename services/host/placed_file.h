// A whole file placed at once: its bytes, made in memory, written through
// the host seam under a temporary name in the current directory and renamed
// into place, so that a failure never leaves a file of the final name that
// this run did not finish, and the temporary file is removed after a
// failure; with --sync (SyncWrites) it is flushed before its rename. Used
// for every file the run makes whole before it writes it: the PDFs and the
// quiz of the collection.

#ifndef QUADSHEETS_SERVICES_HOST_PLACED_FILE_H_
#define QUADSHEETS_SERVICES_HOST_PLACED_FILE_H_

#include <string>
#include <string_view>

#include "services/host/failure.h"

namespace quadsheets {

// Places `bytes` as the file `name`. A signal noted before the run ends the
// run first (CheckInterruption), never between the temporary file and its
// rename. Returns 0, or the failure code for the caller to report (a host
// error's code, 61 for a short write), having noted the failed operation for
// the verbose report under `name`.
FailureCode PlaceWholeFile(const std::string& name, std::string_view bytes);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_HOST_PLACED_FILE_H_
