#include "services/arithmetic/random_source.h"

#include "services/host/failure.h"

namespace quadsheets {

std::uint32_t RandomState = kStartingRandomState;

namespace {

constexpr std::uint32_t kMultiplier = 134775813u;  // hexadecimal 08088405
constexpr std::uint32_t kIncrement = 1u;
constexpr std::uint32_t kSeedSpacing = 2654435769u;  // hexadecimal 9E3779B9
constexpr double kTwoToMinus31 = 0x1p-31;

// The 31 bits of the next value of the stream: the value is k * 2^-31.
std::uint32_t NextValueBits() {
  RandomState = RandomState * kMultiplier + kIncrement;
  return RandomState >> 1;
}

}  // namespace

Extended NextRandom() {
  CountServiceCall();
  return Extended(NextValueBits()) * Extended(kTwoToMinus31);
}

float NextRandomWhole(std::int16_t lowest, std::int16_t choices) {
  CountServiceCall();
  // IntPart(choices * k * 2^-31) is the product shifted right by 31 bits,
  // rounded down also where it is negative.
  std::int64_t product = std::int64_t{choices} * std::int64_t{NextValueBits()};
  return static_cast<float>(lowest + (product >> 31));
}

std::uint32_t StateAfter(std::uint32_t state, std::uint32_t draws) {
  // The steps taken so far are x -> multiplier x + increment; the power of
  // the step for the current bit is x -> power_multiplier x + power_increment,
  // squared for the next bit.
  std::uint32_t multiplier = 1u, increment = 0u;
  std::uint32_t power_multiplier = kMultiplier, power_increment = kIncrement;
  for (int bit = 0; bit < 32; ++bit) {
    if ((draws >> bit) & 1u) {
      multiplier *= power_multiplier;
      increment = increment * power_multiplier + power_increment;
    }
    power_increment *= power_multiplier + 1u;
    power_multiplier *= power_multiplier;
  }
  return multiplier * state + increment;
}

std::uint32_t SeedDistance(std::uint32_t seed) { return (seed + 1u) * kSeedSpacing; }

std::uint32_t SeedStartingState(std::uint32_t seed) {
  return StateAfter(kStartingRandomState, SeedDistance(seed));
}

}  // namespace quadsheets
