/*
 * Advances one shared 32-bit state, whose unsigned wraparound is the reduction modulo 2^32.
 */
#include "services/random_source.h"

#include "services/failure.h"

namespace quadsheets {

namespace {

constexpr std::uint32_t kMultiplier = 134775813u;  // hexadecimal 08088405
constexpr double kTwoToMinus31 = 0x1p-31;

}  // namespace

std::uint32_t RandomState = kStartingRandomState;

Extended NextRandom() {
  CountServiceCall();
  RandomState = RandomState * kMultiplier + 1u;
  // From the starting state FFFFFFFF the first k is 2080095742, about 0.9686 after scaling.
  std::uint32_t k = RandomState >> 1;
  return Extended(k) * Extended(kTwoToMinus31);
}

}  // namespace quadsheets
