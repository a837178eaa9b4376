// Starting the services, once, before the generator's first statement:
//   - a host error of a write ends the run with its failure code, never
//     with a signal (SIGPIPE, SIGXFSZ are ignored);
//   - SIGINT, SIGTERM and SIGHUP end the run as a failure does, then by
//     the signal (services/host/interruption.h);
//   - the standard descriptors 0, 1 and 2 that are closed are opened on
//     /dev/null, so that no output file is ever one of them;
//   - the arithmetic setting is established;
//   - the pseudo-random source is given its starting state;
//   - a failure to obtain memory for a text or a channel entry ends the run
//     with failure 14.

#ifndef QUADSHEETS_SERVICES_CHANNELS_START_H_
#define QUADSHEETS_SERVICES_CHANNELS_START_H_

#include <cstdint>

#include "services/arithmetic/random_source.h"

namespace quadsheets {

// `random_state` is the starting state of the pseudo-random source:
// kStartingRandomState for the default collection, or a seed's
// (SeedStartingState).
void StartServices(std::uint32_t random_state);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_CHANNELS_START_H_
