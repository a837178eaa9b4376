/*
 * Turns the sticky fault flags into failure reports when a statement's value is stored, converted
 * or divided.
 */
#include "services/arithmetic.h"

#include "services/failure.h"

namespace quadsheets {

void EstablishArithmetic() { SetWorkingFormat(); }

void CheckArithmetic() {
  unsigned faults = TakeFaults();
  if (faults == 0) return;
  if (faults & kDivideByZeroFault) ReportFailure(kDivisionByZero);
  if (faults & kInvalidFault) ReportFailure(kInvalidArgument);
  ReportFailure(kArithmeticOverflow);
}

float Narrow(Extended x) {
  CountServiceCall();
  float stored = ToSingle(x);
  CheckArithmetic();
  return stored;
}

std::int16_t ToInt16(Extended x) {
  CountServiceCall();
  CheckArithmetic();
  // Rounding precedes the range test: 32767.5 becomes 32768 and fails, while -32768.5 becomes
  // -32768 and passes.
  Extended whole = NearestWhole(x);
  // A NaN fails both comparisons.
  if (!(whole >= Extended(-32768) && whole <= Extended(32767))) {
    // Comparing a NaN raises the invalid flag, so it is cleared before failure 6.
    TakeFaults();
    ReportFailure(kArithmeticOverflow);
  }
  return static_cast<std::int16_t>(whole);
}

Extended Quotient(Extended n, Extended d) {
  CountServiceCall();
  // Reports earlier faults first, so that an invalid flag read below belongs to this division and
  // means 11.
  CheckArithmetic();
  if (d == Extended(0)) ReportFailure(kDivisionByZero);
  Extended q = n / d;
  Materialize(q);
  unsigned faults = TakeFaults();
  if (faults & kInvalidFault) ReportFailure(kDivisionByZero);
  if (faults & kOverflowFault) ReportFailure(kArithmeticOverflow);
  return q;
}

}  // namespace quadsheets
