// The pseudo-random source: one linear congruential stream for the whole run.
//
//   RandomState <- (RandomState * 134775813 + 1) mod 2^32
//   r           <- (RandomState >> 1) * 2^-31, exact in the working format
//
// so 0 <= r <= 1 - 2^-31, and the lowest bit of the state never reaches r.
// The state starts at FFFFFFFF (hexadecimal), the standard starting state,
// or at the starting state of the seed a run is given (SeedStartingState,
// through StartServices), and is advanced only by NextRandom, so every run
// from the same starting state draws the same sequence.
//
// The stream has the full period 2^32 from every starting state: the
// increment 1 is odd and the multiplier minus 1 (134775812 = 4 x 33693953)
// is a multiple of 4, which for a modulus 2^32 is all that a full period of
// a linear congruential generator needs. So the states form one cycle
// through all 2^32 values, and every value of the top bits turns up within
// every 2^32 consecutive draws; generator/routines.h gives the tight bound.
//
// A seed s does not start the stream at the state s, whose neighbours on the
// cycle are the seeds next to it (seed 1 would be seed 0 one draw later), but
// SeedDistance(s) = (s + 1) x 2654435769 mod 2^32 draws after the standard
// starting state. 2654435769 (hexadecimal 9E3779B9, 2^32 divided by the
// golden ratio) is odd, so every seed has a distance of its own, and nearby
// seeds land far apart: among the seeds 0 to 99,999 and the standard start
// no two are closer than 11,703 draws, while a collection takes about 5,000.
// Seed 4294967295 has distance 0: its problems are the standard collection's.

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

// The state that `draws` values of the stream lead to from `state`, found by
// jumping rather than stepping: the step x -> a x + 1 composed with itself by
// repeated squaring, one squaring for each of the 32 bits of `draws`. Touches
// no state of the source.
std::uint32_t StateAfter(std::uint32_t state, std::uint32_t draws);

// (seed + 1) x 2654435769 mod 2^32: how many draws after the standard
// starting state the collection of `seed` starts.
std::uint32_t SeedDistance(std::uint32_t seed);

// StateAfter(kStartingRandomState, SeedDistance(seed)): the state the
// collection of `seed` starts from.
std::uint32_t SeedStartingState(std::uint32_t seed);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_ARITHMETIC_RANDOM_SOURCE_H_
