// The stream's whole cycle, state by state (2^32 of them, about 20 s): the
// period, and the longest runs of consecutive states that can keep a draw
// repeating, which bound the values a draw takes (generator/routines.h).
// And the two whole draws of the generator against their expression in the
// working format, on every value of the stream (2^31, about 20 s).
// Part of the long sweep (QUADSHEETS_SEED_SWEEP).

#include <gtest/gtest.h>

#include <cstdint>

#include "services/arithmetic/arithmetic.h"
#include "services/arithmetic/random_source.h"

namespace quadsheets {
namespace {

// The longest run of consecutive values that take at most one (`single`) or
// at most two (`pair`) distinct values, and the state each begins with.
struct Runs {
  std::uint64_t single = 0, pair = 0;
  std::uint32_t single_from = 0, pair_from = 0;
};

// Follows a stream of values in 0..15, one at a time.
class RunCounter {
 public:
  void Add(int value, std::uint32_t state) {
    if (value == last_) {
      ++pair_length_;
    } else if (value == other_) {
      ++pair_length_;
      other_ = last_;
    } else {
      // The new run of two values: the last value's trailing stretch, and this.
      other_ = last_;
      pair_length_ = stretch_ + 1;
      pair_from_ = stretch_from_;
    }
    if (value == last_) {
      ++stretch_;
    } else {
      last_ = value;
      stretch_ = 1;
      stretch_from_ = state;
    }
    if (pair_length_ == 1) pair_from_ = state;
    if (stretch_ > runs_.single) runs_.single = stretch_, runs_.single_from = stretch_from_;
    if (pair_length_ > runs_.pair) runs_.pair = pair_length_, runs_.pair_from = pair_from_;
  }
  const Runs& runs() const { return runs_; }

 private:
  int last_ = -1, other_ = -1;
  std::uint64_t stretch_ = 0, pair_length_ = 0;
  std::uint32_t stretch_from_ = 0, pair_from_ = 0;
  Runs runs_;
};

TEST(DrawRunsTest, TheWholeCycleOfTheStream) {
  RandomState = 0;
  RunCounter top_bits, nine;  // DrawA and DrawB's value; DrawC's
  std::uint64_t period = 0;
  // Past the end of the cycle a little, for a run that wraps around.
  const std::uint64_t kCycle = std::uint64_t{1} << 32;
  for (std::uint64_t n = 1; n <= kCycle + 64; ++n) {
    NextRandom();
    std::uint32_t s = RandomState;
    top_bits.Add(static_cast<int>(s >> 29), s);
    nine.Add(static_cast<int>((static_cast<std::uint64_t>(s >> 1) * 9) >> 31), s);
    if (period == 0 && s == 0) period = n;
  }
  EXPECT_EQ(period, kCycle);
  EXPECT_EQ(top_bits.runs().single, 11u);
  EXPECT_EQ(top_bits.runs().single_from, 0xA43F2BF2u);
  EXPECT_EQ(nine.runs().single, 11u);
  EXPECT_EQ(nine.runs().single_from, 0x243F2BF2u);
  EXPECT_EQ(nine.runs().pair, 18u);
  EXPECT_EQ(nine.runs().pair_from, 0x2242A0C1u);
}

TEST(DrawRunsTest, TheWholeDrawsAreTheirExpressionOnEveryValue) {
  std::uint32_t inverse = 1;
  for (int i = 0; i < 5; ++i) inverse *= 2u - 134775813u * inverse;  // Newton, mod 2^32
  const Extended kScale = 0x1p-31L;
  std::uint64_t differing = 0;
  for (std::uint64_t k = 0; k < (std::uint64_t{1} << 31); ++k) {
    Extended value = Extended(static_cast<std::uint32_t>(k)) * kScale;
    float eight = ToSingle(Extended(2) + FloorOf(Extended(8) * value));
    float nine = ToSingle(Extended(1) + FloorOf(Extended(9) * value));
    std::uint32_t before = (static_cast<std::uint32_t>(2 * k) - 1u) * inverse;
    RandomState = before;
    bool same = NextRandomWhole(2, 8) == eight;
    RandomState = before;
    same = same && NextRandomWhole(1, 9) == nine;
    if (!same && differing++ < 5) ADD_FAILURE() << "the whole draws differ at value " << k;
  }
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(TakeFaults(), 0u);
}

}  // namespace
}  // namespace quadsheets
