#include "services/arithmetic/random_source.h"

#include "services/host/failure.h"

namespace quadsheets {

std::uint32_t RandomState = kStartingRandomState;

namespace {

constexpr std::uint32_t kMultiplier = 134775813u;  // hexadecimal 08088405
constexpr double kTwoToMinus31 = 0x1p-31;

// The 31 bits of the next value of the stream: the value is k * 2^-31.
std::uint32_t NextValueBits() {
  RandomState = RandomState * kMultiplier + 1u;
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

}  // namespace quadsheets
