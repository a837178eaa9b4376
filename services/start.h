// Starting the services: the arithmetic setting is established and a
// failure to obtain memory for a text or a channel entry is made to end the
// run with failure 14. Called once, before the generator's first statement.
// The pseudo-random source needs no start: its state is fixed at load time.

#ifndef QUADSHEETS_SERVICES_START_H_
#define QUADSHEETS_SERVICES_START_H_

namespace quadsheets {

void StartServices();

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_START_H_
