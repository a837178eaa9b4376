/*
 * Puts off the slow reading of the fault flags: a computing service only sets unread_flags, and
 * CheckArithmetic reads the flags if it is set. Failure paths read them without that test, so an
 * earlier fault is reported before their own code.
 */
#include "services/arithmetic/arithmetic.h"

#include <cmath>

#include "services/host/failure.h"
#include "services/arithmetic/single_bits.h"

namespace quadsheets {

namespace {

// Whether the working format has been used since the flags were read.
bool unread_flags = false;

[[noreturn]] [[gnu::noinline]] void ReportFaults(unsigned faults) {
  if (faults & kDivideByZeroFault) ReportFailure(kDivisionByZero);
  if (faults & kInvalidFault) ReportFailure(kInvalidArgument);
  ReportFailure(kArithmeticOverflow);
}

}  // namespace

void EstablishArithmetic() {
  SetWorkingFormat();
  unread_flags = false;
}

void NoteArithmetic() { unread_flags = true; }

void CheckArithmetic() {
  if (unread_flags) ReportRaisedFault();
}

void ReportRaisedFault() {
  unread_flags = false;
  unsigned faults = TakeFaults();
  if (faults != 0) ReportFaults(faults);
}

void ReportFailureAfterFaults(FailureCode code) {
  ReportRaisedFault();
  ReportFailure(code);
}

std::int16_t ToInt16(Extended x) {
  CountServiceCall();
  NoteArithmetic();
  std::int32_t whole = 0;
  // The order matters: whole is compared only after WholeNumberOf has accepted the value and
  // filled it.
  if (!IsFinite(x) || !WholeNumberOf(NearestWhole(x), &whole) || whole < -32768 || whole > 32767) {
    ReportFailureAfterFaults(kArithmeticOverflow);
  }
  return static_cast<std::int16_t>(whole);
}

std::int16_t ToInt16(float x) {
  std::int32_t whole = 0;
  // A fraction such as 2.5 goes to the other overload, which rounds it to 2 and counts the call
  // itself.
  if (!WholeNumberOfSingle(x, &whole)) return ToInt16(Widen(x));
  CountServiceCall();
  if (whole < -32768 || whole > 32767) ReportFailureAfterFaults(kArithmeticOverflow);
  return static_cast<std::int16_t>(whole);
}

}  // namespace quadsheets
