// The mapping from the host's error numbers (errno values) to failure codes.
// Every host error the channels meet is turned into a code here and nowhere
// else; an error the table does not name is an access refusal (75).

#ifndef QUADSHEETS_SERVICES_HOST_ERRORS_H_
#define QUADSHEETS_SERVICES_HOST_ERRORS_H_

#include "services/failure.h"

namespace quadsheets {

// REQUIRES: host_error != 0.
FailureCode FailureCodeForHostError(int host_error);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_HOST_ERRORS_H_
