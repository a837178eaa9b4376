// The arithmetic setting and the services that end a statement: storing a
// working value as a single-precision value, converting it to a 16-bit
// integer, and dividing.
//
// Every expression is evaluated in the working format
// (services/arithmetic/extended.h) under precision 64 and rounding to nearest
// with ties to even. A fault ends
// the run with failure 5 (an invalid operation), 6 (an overflow) or 11 (a
// division by zero or an invalid division), and the run never writes
// anything after the statement that raised it:
//   - a stored value, converted integer or quotient that is not finite
//     reports the fault at once;
//   - every service that computes notes that the flags are due to be read,
//     and the output channels (services/channels/channels.h) read them, once,
//     before their next operation.
// The flags are sticky, so one read there loses nothing; reading them is
// slow, so it is done once per run of writes rather than once per
// operation. The failure's location is that of the service that reads them.
// Quotient tells an invalid division by its operands (11); a division written
// as a plain expression is known only by the flags, which record 0 / 0 as an
// invalid operation like any other (5), and only a zero divisor of a number
// as a division by zero (11).

#ifndef QUADSHEETS_SERVICES_ARITHMETIC_ARITHMETIC_H_
#define QUADSHEETS_SERVICES_ARITHMETIC_ARITHMETIC_H_

#include <cmath>
#include <cstdint>

#include "services/arithmetic/extended.h"
#include "services/host/failure.h"

namespace quadsheets {

// Establishes the arithmetic setting. Called once, before the generator's
// first statement.
void EstablishArithmetic();

// Notes that the working format has been used since the flags were read.
void NoteArithmetic();

// If the working format has been used since the flags were last read,
// reads them and reports the first fault raised: 11, then 5, then 6.
void CheckArithmetic();

// Reads the flags now and reports a fault raised, if any; for the failure
// paths, so that a fault raised before the failure is reported first.
void ReportRaisedFault();

// Ends the run with `code`, after reporting instead a fault raised before
// it: the failure path of a computing service.
[[noreturn]] void ReportFailureAfterFaults(FailureCode code);

// x stored as a single-precision value (rounded to nearest, ties to even).
// Inline, as Quotient is: every root ends with one.
inline float Narrow(Extended x) {
  CountServiceCall();
  NoteArithmetic();
  float stored = ToSingle(x);
  if (!std::isfinite(stored)) ReportRaisedFault();
  return stored;
}

// x rounded to nearest with ties to even, as a 16-bit integer. A value
// outside -32768 to 32767, or not a number, fails with 6.
std::int16_t ToInt16(Extended x);

// ToInt16 of a stored value (a channel number, a counter). A whole number is
// read from the single's bits: no arithmetic is done, so none is noted for
// the next write to check.
std::int16_t ToInt16(float x);

// n / d. A zero divisor, or an invalid division such as inf / inf, fails
// with 11. Inline, as the root functions divide on every sheet: passed to a
// call, both operands would go through memory and wait there.
inline Extended Quotient(Extended n, Extended d) {
  CountServiceCall();
  NoteArithmetic();
  // The divisions that fault are told by their operands (an infinity is not
  // finite but equal to itself), so that a fault raised before is reported
  // first.
  if (d == Extended(0) || (!IsFinite(n) && n == n && !IsFinite(d) && d == d)) {
    ReportFailureAfterFaults(kDivisionByZero);
  }
  Extended q = n / d;
  if (!IsFinite(q)) ReportRaisedFault();  // an overflow, or a fault before it
  return q;
}

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_ARITHMETIC_ARITHMETIC_H_
