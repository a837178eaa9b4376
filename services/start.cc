/*
 * Sets up arithmetic, random state and the new-handler.
 */
#include "services/start.h"

#include <new>

#include "services/arithmetic.h"
#include "services/failure.h"

namespace quadsheets {

namespace {

// operator new tries again whenever its handler returns, so this must end the run.
void NoRoomLeft() { ReportFailure(kNoRoomForText); }

}  // namespace

void StartServices(std::uint32_t random_state) {
  EstablishArithmetic();
  RandomState = random_state;
  std::set_new_handler(NoRoomLeft);
}

}  // namespace quadsheets
