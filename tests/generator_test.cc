// The generator's routines and its catalogue: root ties, the draw rules, the
// draw counts of set 0's blocks, and every possible draw of every form.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "generator/catalogue.h"
#include "generator/layout.h"
#include "generator/routines.h"
#include "generator/state.h"
#include "services/channels/channels.h"
#include "services/text/number_text.h"
#include "services/arithmetic/random_source.h"
#include "services/channels/start.h"
#include "tests/support.h"

namespace quadsheets {
namespace {

using quadsheets_test::InDirectory;
using quadsheets_test::Opaque;
using quadsheets_test::ReadFile;
using quadsheets_test::TempDir;

// Loads a setting unlike the run's: 53-bit precision and rounding upward
// for the native format, a narrow exponent range for the model.
void SpoilArithmeticSetting() {
#if defined(QUADSHEETS_SOFT_EXTENDED)
  mpfr_set_emin(-1000);
  mpfr_set_emax(1000);
#else
  std::fesetround(FE_UPWARD);
  std::uint16_t control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  control = static_cast<std::uint16_t>((control & ~0x0300) | 0x0200);  // precision 53
  __asm__ volatile("fldcw %0" : : "m"(control));
#endif
}

// An independent model of the stream: the state after a step, and the draws
// 2 + IntPart(8 r) and 1 + IntPart(9 r) that a state gives.
std::uint32_t Step(std::uint32_t s) { return s * 134775813u + 1u; }
int DrawOf8(std::uint32_t s) { return 2 + static_cast<int>(s >> 29); }
int DrawOf9(std::uint32_t s) {
  return 1 + static_cast<int>((static_cast<std::uint64_t>(s >> 1) * 9) >> 31);
}

// How many steps lead from `from` to `to` (at most `limit`).
int StepsBetween(std::uint32_t from, std::uint32_t to, int limit = 100000) {
  for (int n = 0; n <= limit; ++n, from = Step(from)) {
    if (from == to) return n;
  }
  return -1;
}

// The state just before a value of the stream for which `wanted` holds.
std::uint32_t StateBefore(const std::function<bool(std::uint32_t)>& wanted) {
  std::uint32_t s = kStartingRandomState;
  while (!wanted(Step(s))) s = Step(s);
  return s;
}

// Readies set 0 of the collection whose stream starts at `start` for its
// problem blocks, as a run does: the stream past its two discarded values,
// the key (as a picture) and the ten sheets open in the current directory
// as KEY and SHEET1 to SHEET10.
void BeginFirstSet(std::uint32_t start) {
  RandomState = start;
  NextRandom();
  NextRandom();
  state.q = 0;
  state.KeyFormat = kKeyPicture;
  OpenOutput("KEY", kKeyChannel, 128);
  for (std::int16_t channel = 1; channel <= 10; ++channel) {
    OpenOutput("SHEET" + std::to_string(channel), channel, 128);
  }
}

TEST(RootFunctionsTest, WorkedExamplesAndTies) {
  struct Case {
    float (*root)(float, float, float);
    float a, b, c, expected;
  };
  const Case kCases[] = {
      {RootMinus, 3, 5, -7, -2.57f}, {RootPlus, 3, 5, -7, 0.91f},
      // Exact halves go to the even hundredth.
      {RootMinus, 8, 5, 0, -0.62f},  {RootPlus, 8, -5, 0, 0.62f},
      {RootMinus, 8, 3, 0, -0.38f},  {RootMinus, 8, 7, 0, -0.88f},
      {RootPlus, 8, -9, 0, 1.12f},   {RootMinus, 8, 9, 0, -1.12f},
      // Problem 10's second row and problem 16's first row with A = 8 and
      // (B, C) = (3, 5), (5, 3), (7, 1).
      {RootMinus, -8, -3, 5, 0.62f}, {RootMinus, -8, -5, 3, 0.38f},
      {RootMinus, -8, -7, 1, 0.12f}, {RootPlus, -8, -3, 5, -1.00f},
      {RootMinus, 8, -3, -5, -0.62f}, {RootMinus, 8, -5, -3, -0.38f},
      {RootMinus, 8, -7, -1, -0.12f}, {RootPlus, 8, -7, -1, 1.00f},
      // Problem 3 and 13 examples.
      {RootMinus, 1, 0, -15, -3.87f}, {RootPlus, 1, 3, -4, 1.00f},
      // Crafted so that a step rounded to single precision changes the
      // result (no draw of the run is among them)...
      {RootPlus, -0x1.4cbb1ep+5f, -0x1.13bba8p+3f, 0x1.2350b4p+5f, -0x1.0cccccp+0f},
      {RootPlus, -0x1.35dp-6f, -0x1.793512p+5f, -0x1.49f624p+5f, -0x1.379428p+11f},
      {RootMinus, 0x1.06p-10f, 0x1.398b88p+5f, 0x1.1b9e74p+5f, -0x1.325b8ap+15f},
      // ...and so that 53-bit steps do: all of them (0.05 and 0.02 there),
      // the square root alone (0.13, 0.27), the quotient alone (0.03, 0.07).
      {RootPlus, 1, 457703424, -20596652, 0.04f}, {RootPlus, 1, 432013312, -6480199, 0.01f},
      {RootPlus, 1, 382730240, -51668584, 0.14f}, {RootPlus, 1, 127795200, -33865728, 0.26f},
      {RootPlus, 5, 8862448, -221561.203125f, 0.02f}, {RootPlus, 5, 2699264, -202444.828125f, 0.08f},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.root(Opaque(c.a), Opaque(c.b), Opaque(c.c)), c.expected)
        << c.a << " " << c.b << " " << c.c;
  }
}

// A line is made whole before it is written; a text that would run past its
// buffer ends the process rather than writing beyond it.
TEST(LineTextTest, HoldsWhatFitsAndRefusesMore) {
  LineText line;
  std::string full(LineText::kCapacity - 1, 'x');
  line.Append(full);
  line.Append("y");
  EXPECT_EQ(line.View(), full + "y");
  EXPECT_DEATH(line.Append("z"), "");
  line.Clear();
  line.Append(LineText::kCapacity - 2, ' ');
  line.Append(2, '-');
  EXPECT_EQ(line.View(), std::string(LineText::kCapacity - 2, ' ') + "--");
  EXPECT_DEATH(line.Append(1, ' '), "");
  line.Clear();
  AppendNumText(line, 37);
  line.Append("x");
  AppendNumText(line, -12);  // a coefficient's text has no sign
  EXPECT_EQ(line.View(), "37x12");
}

// The process may start under any arithmetic setting: the program's own
// start must establish the run's. (The tests' main establishes it for every
// other test, so only a child that spoils it first can tell.)
TEST(StartServicesTest, EstablishesTheArithmeticSetting) {
  EXPECT_EXIT(
      {
        SpoilArithmeticSetting();
        StartServices(kStartingRandomState);
        if (int fault = quadsheets_test::ArithmeticSettingFault(); fault != 0) std::exit(10 + fault);
        if (RootPlus(Opaque(1.0f), Opaque(457703424.0f), Opaque(-20596652.0f)) != 0.04f) {
          std::exit(20);
        }
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

#if !defined(_WIN32)
// A process started with standard descriptors closed: none of them may
// become an output file (the report, or anything else meant for the
// console, would land in it). (POSIX hosts: the start fills them there.)
TEST(StartServicesTest, NoOutputFileIsAStandardDescriptor) {
  TempDir dir;
  InDirectory in_dir(dir.path());
  EXPECT_EXIT(
      {
        close(0);
        close(1);
        StartServices(kStartingRandomState);
        OpenOutput("X", 1, 128);
        std::exit(OpenChannels().front().file > 2 ? 0 : 3);
      },
      testing::ExitedWithCode(0), "");
}
#endif

TEST(StartServicesTest, NoMemoryLeftIsFailure14) {
  const std::string kReport = quadsheets_test::FailureReportPatternAnyLocation(14);
  EXPECT_EXIT(
      {
        StartServices(kStartingRandomState);
        std::new_handler handler = std::get_new_handler();
        if (handler != nullptr) handler();
        std::exit(0);
      },
      testing::ExitedWithCode(1), kReport);
#if !defined(__SANITIZE_ADDRESS__)
  // (AddressSanitizer's allocator ends the process itself.)
  EXPECT_EXIT(
      {
        StartServices(kStartingRandomState);
        // More than any address space holds.
        ::operator delete(::operator new(Opaque(std::size_t{1} << 62)));
        std::exit(0);
      },
      testing::ExitedWithCode(1), kReport);
#endif
}

TEST(RootFunctionsTest, FaultsOfBadArgumentsEndTheRun) {
  EXPECT_EXIT(RootMinus(1, 1, 1), testing::ExitedWithCode(1), quadsheets_test::FailureReportPattern(5));
  EXPECT_EXIT(RootPlus(0, 2, 0), testing::ExitedWithCode(1), quadsheets_test::FailureReportPattern(11));
}

TEST(NumTextTest, DigitsWithoutSignOrSpace) {
  const std::pair<float, const char*> kCases[] = {
      {0, "0"}, {7, "7"}, {37, "37"}, {99, "99"}, {72, "72"}, {-5, "5"}};
  for (auto [x, text] : kCases) EXPECT_EQ(NumText(x), text);
}

// NumText cuts the whole numbers of the short value text's domain from its
// digits; on every one of them it is TextFrom of the general value text.
TEST(NumTextTest, EveryWholeNumberOfTheShortDomain) {
  for (std::int32_t k = -kLargestShortWhole; k <= kLargestShortWhole; ++k) {
    auto x = static_cast<float>(k);
    ASSERT_EQ(NumText(x), TextFrom(GeneralValueText(Widen(x)), 2)) << k;
  }
  EXPECT_EQ(NumText(0.5f), ".5");
  EXPECT_EQ(NumText(-12.25f), "12.25");
  EXPECT_EQ(NumText(1e8f), "1E+8");
}

TEST(DrawTest, DrawBAvoidsAAndARepetitionConsumesAValue) {
  state.A = 5;
  // A state whose next value draws 5 and whose following one does not.
  RandomState = StateBefore([](std::uint32_t s) { return DrawOf8(s) == 5 && DrawOf8(Step(s)) != 5; });
  std::uint32_t start = RandomState;
  DrawB();
  EXPECT_EQ(StepsBetween(start, RandomState), 2);
  EXPECT_EQ(state.B, DrawOf8(Step(Step(start))));
  for (int i = 0; i < 2000; ++i) {
    DrawB();
    EXPECT_NE(state.B, 5);
    EXPECT_TRUE(state.B >= 2 && state.B <= 9);
  }
}

TEST(DrawTest, DrawCAvoidsAAndB) {
  state.A = 3;
  state.B = 7;
  RandomState = StateBefore([](std::uint32_t s) {
    return DrawOf9(s) == 3 && DrawOf9(Step(s)) == 7 && DrawOf9(Step(Step(s))) != 3 &&
           DrawOf9(Step(Step(s))) != 7;
  });
  std::uint32_t start = RandomState;
  DrawC();
  EXPECT_EQ(StepsBetween(start, RandomState), 3);
  int seen[10] = {};
  for (int i = 0; i < 2000; ++i) {
    DrawC();
    ASSERT_TRUE(state.C >= 1 && state.C <= 9);
    ++seen[static_cast<int>(state.C)];
  }
  EXPECT_EQ(seen[3] + seen[7], 0);
  EXPECT_EQ(std::count(seen + 1, seen + 10, 0), 2);  // every other value occurs
}

TEST(DrawTest, WithAOneDrawBNeverRepeatsAndDrawCNeverYieldsOne) {
  state.A = 1;
  for (int i = 0; i < 2000; ++i) {
    std::uint32_t before = RandomState;
    DrawB();
    EXPECT_EQ(RandomState, Step(before));
    DrawC();
    EXPECT_NE(state.C, 1);
    EXPECT_NE(state.C, state.B);
  }
}

// The longest runs of excluded values that the stream holds anywhere in its
// cycle (generator/routines.h) end, and the draw after them stands.
TEST(DrawTest, TheLongestRunsOfExcludedValuesEnd) {
  struct Case {
    void (*draw)();
    float a, b;
    std::uint32_t state_before;  // the run begins with the next state
    int values;
    float drawn;
  };
  const Case kCases[] = {
      {DrawB, 7, 0, 0xD3CB57FDu, 12, 8},  // 11 values of 7 from state A43F2BF2
      {DrawC, 2, 0, 0x53CB57FDu, 12, 3},  // 11 values of 2 from state 243F2BF2
      {DrawC, 1, 2, 0x8418B9C0u, 19, 6},  // 18 values of 1 or 2 from state 2242A0C1
  };
  for (const Case& c : kCases) {
    state.A = c.a;
    state.B = c.b;
    RandomState = c.state_before;
    c.draw();
    EXPECT_EQ(StepsBetween(c.state_before, RandomState), c.values);
    EXPECT_EQ(c.draw == DrawB ? state.B : state.C, c.drawn);
  }
}

TEST(LayoutTest, AnswerBlankWritesToSheetJOnly) {
  TempDir dir;
  InDirectory in_dir(dir.path());
  OpenOutput("KEY", kKeyChannel, 128);
  OpenOutput("SHEET3", 3, 128);
  OpenOutput("SHEET4", 4, 128);
  state.j = 3;
  AnswerBlank();
  CloseAll();
  EXPECT_EQ(ReadFile(dir / "SHEET3"), "        ---------\r\n");
  EXPECT_EQ(ReadFile(dir / "SHEET4"), "");
  EXPECT_EQ(ReadFile(dir / "KEY"), "");
}

TEST(LayoutTest, SetZeroBlocksTakeTheirCountsOfValues) {
  const int kValuesPerProblem[kProblemCount] = {20, 22, 22, 21, 24, 21, 31, 36, 36,
                                                35, 21, 22, 24, 24, 33, 32, 32, 34};
  TempDir dir;
  InDirectory in_dir(dir.path());
  BeginFirstSet(kStartingRandomState);
  for (int n = 0; n < kProblemCount; ++n) {
    std::uint32_t before = RandomState;
    RunProblemBlock(kProblemCatalogue[n], n + 1 == kProblemCount);
    EXPECT_EQ(StepsBetween(before, RandomState), kValuesPerProblem[n]) << "problem " << n + 1;
  }
  EXPECT_EQ(StepsBetween(kStartingRandomState, RandomState), 492);
  CloseAll();
}

// Every possible draw of every form: a positive discriminant, a non-zero
// squared term, the smaller root in the first row, and the bounds of each
// row exactly as the catalogue gives them.
TEST(CatalogueTest, EveryPossibleDrawOfEveryForm) {
  struct Bounds {
    int draws;
    float first_low, first_high, second_low, second_high;
  };
  const Bounds kBounds[kProblemCount] = {
      {56, -4.50f, -0.22f, 0, 0},        {56, 0, 0, 0.22f, 4.50f},
      {56, -8.49f, -2.45f, 2.45f, 8.49f}, {64, -2.12f, -0.33f, 0.33f, 2.12f},
      {56, -9.82f, -3.00f, 0.22f, 2.16f}, {56, -2.16f, -0.22f, 3.00f, 9.82f},
      {392, -5.26f, -0.46f, 0.10f, 1.50f}, {392, -1.50f, -0.10f, 0.46f, 5.26f},
      {392, -1.50f, -0.10f, 0.46f, 5.26f}, {392, -5.26f, -0.46f, 0.10f, 1.50f},
      {56, -4.50f, -0.22f, 0, 0},        {56, 0, 0, 0.22f, 4.50f},
      {56, -9.82f, -3.00f, 0.22f, 2.16f}, {56, -2.16f, -0.22f, 3.00f, 9.82f},
      {392, -5.26f, -0.46f, 0.10f, 1.50f}, {392, -1.50f, -0.10f, 0.46f, 5.26f},
      {392, -1.50f, -0.10f, 0.46f, 5.26f}, {392, -5.26f, -0.46f, 0.10f, 1.50f},
  };
  for (int n = 0; n < kProblemCount; ++n) {
    const ProblemForm& form = kProblemCatalogue[n];
    int draws = 0;
    float first_low = 100, first_high = -100, second_low = 100, second_high = -100;
    std::function<void(int)> setup = [&](int step) {
      if (step == kMostSetupSteps || form.setup[step] == nullptr) {
        ++draws;
        const KeyValue& root = form.first_row.root != nullptr ? form.first_row : form.second_row;
        auto arg = [](Operand o) {
          double v = CoefficientValue(o.coefficient);
          return o.negated ? -v : v;
        };
        double a = arg(root.a), b = arg(root.b), c = arg(root.c);
        EXPECT_NE(a, 0);
        EXPECT_GE(b * b - 4 * a * c, 4);
        float first = KeyValueOf(form.first_row);
        float second = KeyValueOf(form.second_row);
        EXPECT_LT(first, second) << "problem " << n + 1;
        first_low = std::min(first_low, first), first_high = std::max(first_high, first);
        second_low = std::min(second_low, second), second_high = std::max(second_high, second);
        return;
      }
      GeneratorState saved = state;
      SetupStep s = form.setup[step];
      if (s == DrawA || s == DrawB || s == DrawC) {
        for (int v = s == DrawC ? 1 : 2; v <= 9; ++v) {
          state = saved;
          if (s == DrawA) state.A = static_cast<float>(v);
          if (s == DrawB && v == state.A) continue;
          if (s == DrawB) state.B = static_cast<float>(v);
          if (s == DrawC && (v == state.A || v == state.B)) continue;
          if (s == DrawC) state.C = static_cast<float>(v);
          setup(step + 1);
        }
      } else {
        s();
        setup(step + 1);
      }
      state = saved;
    };
    state.A = state.B = state.C = -1;  // nothing left over from before
    setup(0);
    const Bounds& bounds = kBounds[n];
    EXPECT_EQ(draws, bounds.draws) << "problem " << n + 1;
    EXPECT_EQ(first_low, bounds.first_low) << "problem " << n + 1;
    EXPECT_EQ(first_high, bounds.first_high) << "problem " << n + 1;
    EXPECT_EQ(second_low, bounds.second_low) << "problem " << n + 1;
    EXPECT_EQ(second_high, bounds.second_high) << "problem " << n + 1;
  }
}

// The values of the stream a whole collection takes from `start`, counted
// in the order of the run (generator/driver.h): two discarded, q more before
// set q, then each block's setup steps on each of the ten sheets, the only
// steps that draw.
int CollectionDraws(std::uint32_t start) {
  RandomState = start;
  NextRandom();
  NextRandom();
  for (int q = 0; q < 10; ++q) {
    for (int d = 0; d < q; ++d) NextRandom();
    for (const ProblemForm& form : kProblemCatalogue) {
      for (int sheet = 0; sheet < 10; ++sheet) {
        for (SetupStep step : form.setup) {
          if (step == nullptr) break;
          step();
        }
      }
    }
  }
  return StepsBetween(start, RandomState);
}

// The count above is the run's: the default collection takes 4993 values
// (as the fault sweep reads from a whole run's host calls), and the blocks
// themselves, with their texts written, draw as many as the count's steps
// for seed 0's first set.
TEST(SeedSpacingTest, TheDrawCountIsTheRuns) {
  EXPECT_EQ(CollectionDraws(kStartingRandomState), 4993);
  TempDir dir;
  InDirectory in_dir(dir.path());
  const std::uint32_t start = SeedStartingState(0);
  BeginFirstSet(start);
  for (int n = 0; n < kProblemCount; ++n) RunProblemBlock(kProblemCatalogue[n], n + 1 == kProblemCount);
  CloseAll();
  const int blocks = StepsBetween(start, RandomState);
  RandomState = start;
  NextRandom();
  NextRandom();
  for (const ProblemForm& form : kProblemCatalogue) {
    for (int sheet = 0; sheet < 10; ++sheet) {
      for (SetupStep step : form.setup) {
        if (step == nullptr) break;
        step();
      }
    }
  }
  EXPECT_EQ(StepsBetween(start, RandomState), blocks);
  EXPECT_GT(blocks, 2 + 10 * 44);  // every sheet takes at least 44 values
}

// No two collections of the seeds 0 to 99,999 and the default collection
// share a single value of the stream: around the cycle, the starts of any
// two are further apart than any of them draws.
//
// The draws are counted for the seeds the seed property test runs, spread
// over the whole range. The seeds between them are bounded by a margin: a
// collection takes 4,447 values without a repetition (2 + 45 discarded, 44
// for each of its 100 sheets) and one more for each repetition of DrawB (13
// blocks, each attempt again with chance 1/8) and DrawC (13 blocks, chance
// 1/9 or 2/9): some 541 repetitions on average, with a standard deviation
// near 26, as the counted seeds show (the test prints both). The bounds of
// routines.h (12 and 19 values at most) allow far more in principle, over
// 40,000 in all, which no gap could hold; but a collection 5,000 draws above
// the largest counted one would need some 190 standard deviations more
// repetitions than the mean, and the margin is that.
TEST(SeedSpacingTest, NoTwoCollectionsOfTheFirstSeedsShareADraw) {
  constexpr std::uint32_t kSeeds = 100000;
  constexpr int kMargin = 5000;
  std::vector<std::uint32_t> starts;  // as distances after the standard start
  for (std::uint32_t seed = 0; seed < kSeeds; ++seed) starts.push_back(SeedDistance(seed));
  starts.push_back(0);  // the default collection
  std::sort(starts.begin(), starts.end());
  ASSERT_EQ(std::adjacent_find(starts.begin(), starts.end()), starts.end());
  std::uint32_t smallest_gap = starts.front() - starts.back();  // around the end of the cycle
  for (std::size_t i = 1; i < starts.size(); ++i) {
    smallest_gap = std::min(smallest_gap, starts[i] - starts[i - 1]);
  }
  EXPECT_EQ(smallest_gap, 11703u);

  int most = CollectionDraws(kStartingRandomState);
  long total = 0;
  double squares = 0;
  const std::vector<std::uint32_t> seeds = quadsheets_test::PropertySeeds(1000);
  for (std::uint32_t seed : seeds) {
    const int draws = CollectionDraws(SeedStartingState(seed));
    ASSERT_GT(draws, 0) << "seed " << seed;
    most = std::max(most, draws);
    total += draws;
    squares += static_cast<double>(draws) * draws;
  }
  const double count = static_cast<double>(seeds.size());
  const double mean = static_cast<double>(total) / count;
  std::printf("%zu seeds: %.0f draws on average (standard deviation %.1f), %d at most; the "
              "smallest gap %u\n",
              seeds.size(), mean, std::sqrt(squares / count - mean * mean), most, smallest_gap);
  EXPECT_GT(smallest_gap, static_cast<std::uint32_t>(most + kMargin));
}

}  // namespace
}  // namespace quadsheets
