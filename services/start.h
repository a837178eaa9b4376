// Starting the services, once, before the generator's first statement:
//   - the standard descriptors 0, 1 and 2 that are closed are opened on
//     /dev/null, so that no output file is ever one of them;
//   - a host error of a write ends the run with its failure code, never
//     with a signal (SIGPIPE, SIGXFSZ are ignored);
//   - the arithmetic setting is established;
//   - a failure to obtain memory for a text or a channel entry ends the run
//     with failure 14.
// The pseudo-random source needs no start: its state is fixed at load time.

#ifndef QUADSHEETS_SERVICES_START_H_
#define QUADSHEETS_SERVICES_START_H_

namespace quadsheets {

void StartServices();

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_START_H_
