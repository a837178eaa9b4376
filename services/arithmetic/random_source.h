// The pseudo-random source: one linear congruential stream for the whole run.
//
//   RandomState <- (RandomState * 134775813 + 1) mod 2^32
//   r           <- (RandomState >> 1) * 2^-31, exact in the working format
//
// so 0 <= r <= 1 - 2^-31, and the lowest bit of the state never reaches r.
// The state starts at FFFFFFFF (hexadecimal), or at the seed a run is given
// (StartServices), and is advanced only by NextRandom, so every run from the
// same starting state draws the same sequence.
//
// The stream has the full period 2^32 from every starting state: the
// increment 1 is odd and the multiplier minus 1 (134775812 = 4 x 33693953)
// is a multiple of 4, which for a modulus 2^32 is all that a full period of
// a linear congruential generator needs. So the states form one cycle
// through all 2^32 values, and every value of the top bits turns up within
// every 2^32 consecutive draws; generator/routines.h gives the tight bound.

#ifndef QUADSHEETS_SERVICES_ARITHMETIC_RANDOM_SOURCE_H_
#define QUADSHEETS_SERVICES_ARITHMETIC_RANDOM_SOURCE_H_

#include <cstdint>

#include "services/arithmetic/extended.h"

namespace quadsheets {

inline constexpr std::uint32_t kStartingRandomState = 0xFFFFFFFFu;

// The whole state of the source.
extern std::uint32_t RandomState;

// Advances the state and returns the next value of the stream.
Extended NextRandom();

// lowest + IntPart(choices * NextRandom()), stored: a whole number from
// lowest to lowest + choices - 1 (for choices above 0) drawn from the next
// value of the stream, as the coefficients are drawn. Every step of that
// expression is exact in the working format: the value has 31 bits, its
// product with choices at most 46, and the sum is a whole number of at most
// 17 bits, which a single holds. So it is worked out in integers, with the
// same result, and neither rounds nor faults.
float NextRandomWhole(std::int16_t lowest, std::int16_t choices);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_ARITHMETIC_RANDOM_SOURCE_H_
