// Starting the services: the arithmetic setting is established, the
// pseudo-random source is given its starting state, and a failure to obtain
// memory for a text or a channel entry is made to end the run with failure
// 14. Called once, before the generator's first statement.

#ifndef QUADSHEETS_SERVICES_START_H_
#define QUADSHEETS_SERVICES_START_H_

#include <cstdint>

#include "services/random_source.h"

namespace quadsheets {

// `random_state` is the starting state of the pseudo-random source:
// kStartingRandomState for the default collection, or a seed.
void StartServices(std::uint32_t random_state);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_START_H_
