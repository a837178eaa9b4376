// The mapping from the host's error numbers (errno values) to failure codes.
// Every host error the channels meet is turned into a code here and nowhere
// else; an error the table does not name is an access refusal (75).

#ifndef QUADSHEETS_SERVICES_HOST_HOST_ERRORS_H_
#define QUADSHEETS_SERVICES_HOST_HOST_ERRORS_H_

#include <cstddef>

#include "services/host/failure.h"

namespace quadsheets {

// REQUIRES: host_error != 0.
FailureCode FailureCodeForHostError(int host_error);

// The outcome of a write of `size` bytes that the host answered with
// `host_error` after taking `written` of them: 0 when it took them all, the
// error's code, or 61 for a write that fell short without an error.
FailureCode FailureCodeForWrite(int host_error, std::size_t written, std::size_t size);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_HOST_HOST_ERRORS_H_
