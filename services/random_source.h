// The pseudo-random source: one linear congruential stream for the whole run.
//
//   RandomState <- (RandomState * 134775813 + 1) mod 2^32
//   r           <- (RandomState >> 1) * 2^-31, exact in the working format
//
// so 0 <= r <= 1 - 2^-31, and the lowest bit of the state never reaches r.
// The state starts at FFFFFFFF (hexadecimal) in every run and is advanced
// only by NextRandom, so every run draws the same sequence.

#ifndef QUADSHEETS_SERVICES_RANDOM_SOURCE_H_
#define QUADSHEETS_SERVICES_RANDOM_SOURCE_H_

#include <cstdint>

#include "services/extended.h"

namespace quadsheets {

inline constexpr std::uint32_t kStartingRandomState = 0xFFFFFFFFu;

// The whole state of the source.
extern std::uint32_t RandomState;

// Advances the state and returns the next value of the stream.
Extended NextRandom();

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_RANDOM_SOURCE_H_
