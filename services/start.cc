#include "services/start.h"

#include <new>

#include "services/arithmetic.h"
#include "services/failure.h"

namespace quadsheets {

namespace {

void NoRoomLeft() { ReportFailure(kNoRoomForText); }

}  // namespace

void StartServices() {
  EstablishArithmetic();
  std::set_new_handler(NoRoomLeft);
}

}  // namespace quadsheets
