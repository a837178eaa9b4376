// The key proves itself, for many seeds: the real executable writes the
// collection of each seed, every problem printed on every sheet is read back
// into its equation (whatever terms stand on either side), solved again in
// exact integer arithmetic, and the sheet's column of its key must show the
// two roots rounded to hundredths, ties to the even hundredth: the smaller in
// the first row, the larger in the second. The headings must name the seed
// (or nothing, for the default collection) without moving a field, and no
// line may pass column 80.
//
// Nothing here shares code with the generator: the equation comes from the
// sheet's text alone, and the rounding is decided by comparing whole
// numbers. An irrational root can never be a half-hundredth; where one lies
// so close to a half-hundredth that storing it in single precision could
// carry it across, either neighbour is accepted, and such cases are counted.
// None occurs in any collection: of the roots of all the equations the forms
// can pose, the nearest to a half-hundredth (1.0849980 of 9x^2 - 7x - 3 = 0,
// 0.0000020 from 1.085) keeps 31 times that distance.
//
// The seeds are spread over the whole range by a Weyl sequence and include
// 0, 1, 2^31, 2^32 - 1 (the standard collection's problems under its seed
// line, run also without --seed as the default collection) and 2027; they
// are dealt to
// kShards test cases so that ctest -j spreads them over the cores. The count
// and the shards are compile-time settings, so that the long sweep is the
// same test with more seeds (QUADSHEETS_SEED_SWEEP). In every build,
// each sheet's worked solutions (services/algebra/solution_steps.h) are
// checked number by number: every side of every relation of every step is
// evaluated, an equation in the letter must hold at both roots, "=" joins
// equal values, "≈" a value and its rounding, "→" an exact half and its even
// hundredth; the last step's values are the key's fields, a tie's step shows
// its exact half, and the key's mark of a tie (the marking rule's) stands
// exactly where the exact root lies halfway between two hundredths.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support.h"

#include "services/algebra/marking.h"
#include "services/algebra/set_content.h"
#include "services/algebra/solution_steps.h"
#include "services/algebra/worked_solution.h"

#ifndef QUADSHEETS_SEED_COUNT
#define QUADSHEETS_SEED_COUNT 1000
#endif
#ifndef QUADSHEETS_SEED_SHARDS
#define QUADSHEETS_SEED_SHARDS 16
#endif
#ifndef QUADSHEETS_SEED_SUITE
#define QUADSHEETS_SEED_SUITE Shards
#endif

namespace quadsheets_test {
namespace {

constexpr int kSpreadSeeds = QUADSHEETS_SEED_COUNT;
constexpr int kShards = QUADSHEETS_SEED_SHARDS;
// The seed whose problems are the default collection's.
constexpr std::uint32_t kDefaultSeed = 4294967295u;
constexpr int kProblems = 18;
constexpr int kLines = 61;
constexpr char kLetters[] = "ABCDEGHKLMNPRSTVWX";  // problem n writes kLetters[n - 1]

// The seeds of the suite (PropertySeeds), and the default collection, which
// is run without --seed.
std::vector<std::uint32_t> Seeds() { return PropertySeeds(kSpreadSeeds); }

// Counts over the seeds of one shard.
struct Counts {
  long problems = 0;
  long exact_ties = 0;  // rational roots exactly on a half-hundredth
  long near_ties = 0;   // irrational roots within single precision of one
  long solutions = 0;   // worked solutions whose every step was checked
  long marks = 0;       // key values marked as exact halves
};

// a x^2 + b x + c = 0, all terms brought to the left.
struct Equation {
  long a = 0, b = 0, c = 0;
};

// The label of problem n: its number, ".", spaces, its letter, "=" and
// fourteen spaces, 20 characters.
const std::string& Label(int n) {
  static const std::vector<std::string> labels = [] {
    std::vector<std::string> made;
    for (int k = 1; k <= kProblems; ++k) {
      std::string number = std::to_string(k) + ".";
      made.push_back(number + std::string(4 - number.size(), ' ') + kLetters[k - 1] + "=" +
                     std::string(14, ' '));
    }
    return made;
  }();
  return labels[static_cast<std::size_t>(n - 1)];
}

// Reads the problem line `line` of problem n, whose exponent line is
// `exponent`, back into its equation. Fails the test on any text that is not
// a label and an equation in the problem's letter with its squared term
// under the "2".
bool ParseProblem(int n, std::string_view exponent, std::string_view line, Equation* eq) {
  EXPECT_EQ(line.substr(0, 20), Label(n));
  std::size_t two = exponent.find('2');
  EXPECT_TRUE(two != std::string::npos && two >= 21 && two + 1 == exponent.size() &&
              exponent.find_first_not_of(' ') == two)
      << "exponent line '" << exponent << "'";
  if (::testing::Test::HasFailure()) return false;
  const char letter = kLetters[n - 1];
  const std::size_t squared_at = two - 1;  // the letter that the "2" stands after
  EXPECT_EQ(line[squared_at], letter) << line;
  long side[2][3] = {};  // [left/right][x^0, x^1, x^2]
  int at_side = 0, terms[2] = {0, 0}, squared_terms = 0;
  for (std::size_t i = 20; i < line.size();) {
    char c = line[i];
    if (c == ' ') {
      ++i;
      continue;
    }
    if (c == '=') {
      EXPECT_EQ(at_side, 0) << "two '=' in " << line;
      at_side = 1;
      ++i;
      continue;
    }
    long sign = 1;
    if (c == '+' || c == '-') {
      sign = c == '-' ? -1 : 1;
      ++i;
    }
    long coefficient = 0;
    bool digits = false;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
      coefficient = coefficient * 10 + (line[i] - '0');
      digits = true;
      ++i;
    }
    int power = 0;
    if (i < line.size() && line[i] == letter) {
      power = i == squared_at ? 2 : 1;
      squared_terms += power == 2;
      ++i;
    }
    if (!digits && power == 0) {
      ADD_FAILURE() << "no term at column " << i + 1 << " of " << line;
      return false;
    }
    side[at_side][power] += sign * (digits ? coefficient : 1);
    ++terms[at_side];
  }
  EXPECT_TRUE(at_side == 1 && terms[0] > 0 && terms[1] > 0 && squared_terms == 1) << line;
  eq->a = side[0][2] - side[1][2];
  eq->b = side[0][1] - side[1][1];
  eq->c = side[0][0] - side[1][0];
  EXPECT_NE(eq->a, 0) << line;
  return !::testing::Test::HasFailure();
}

// The sign of s sqrt(N) - R, s = +1 or -1, exactly.
int SignOfRootMinus(int s, long n, long r) {
  auto compare = [](long x, long y) { return (x > y) - (x < y); };
  if (s > 0) return r < 0 ? 1 : compare(n, r * r);
  // -sqrt(N) - R = -(sqrt(N) + R)
  if (r >= 0) return n == 0 && r == 0 ? 0 : -1;
  return -compare(n, r * r);
}

// The hundredths that the root (-b + s sqrt(D)) / (2a) of `eq` rounds to
// (ties to even), a > 0; `also` gets the other neighbour when the root lies
// within single precision of a half-hundredth (else it equals the result).
long RoundedHundredths(const Equation& eq, long d, int s, long* also, Counts* counts,
                       bool* tie = nullptr) {
  const long n = 10000 * d;  // 100 sqrt(D) = sqrt(N)
  // 200 x = (100 (-b + s sqrt D)) / a; compared with a whole number t by
  // the sign of s sqrt(N) - (t a + 100 b).
  auto compare = [&](long t) { return SignOfRootMinus(s, n, t * eq.a + 100 * eq.b); };
  long m = static_cast<long>(
      std::floor(100.0 * (-eq.b + s * std::sqrt(static_cast<double>(d))) / eq.a));
  while (compare(m) < 0) --m;
  while (compare(m + 1) >= 0) ++m;  // now m <= 200 x < m + 1
  const bool exact = compare(m) == 0;
  long hundredths;
  long half;  // the odd 2 (k + 1/2) nearest to 200 x
  if (m % 2 == 0) {
    hundredths = m / 2;
    half = m + 1;
  } else {
    long k = (m - 1) / 2;  // 200 x in [2k + 1, 2k + 2)
    hundredths = exact ? (k % 2 == 0 ? k : k + 1) : k + 1;
    half = m;
    counts->exact_ties += exact;
    if (tie != nullptr) *tie = exact;
  }
  *also = hundredths;
  if (!exact) {
    // |200 x - half|, from |N - R^2| / (sqrt N + |R|) when both roots of
    // the difference have one sign; single precision keeps 200 x within
    // |200 x| 2^-24 of itself.
    long r = half * eq.a + 100 * eq.b;
    double root_n = std::sqrt(static_cast<double>(n));
    double distance = (static_cast<long>(s) * r > 0)
                          ? static_cast<double>(std::labs(n - r * r)) /
                                (root_n + static_cast<double>(std::labs(r)))
                          : root_n + static_cast<double>(std::labs(r));
    distance /= static_cast<double>(eq.a);
    if (distance <= std::fabs(static_cast<double>(half)) * 0x1p-24) {
      ++counts->near_ties;
      long below = (half - 1) / 2;  // half = 2 below + 1
      *also = hundredths == below ? below + 1 : below;
    }
  }
  return hundredths;
}

// A key field, "###.##  ", of a value in hundredths (|value| < 1000.00).
struct KeyField {
  explicit KeyField(long hundredths) {
    long magnitude = std::labs(hundredths);
    char* at = text + 5;  // filled from the last digit leftwards
    *at-- = static_cast<char>('0' + magnitude % 10);
    *at-- = static_cast<char>('0' + magnitude / 10 % 10);
    *at-- = '.';
    long whole = magnitude / 100;
    do {
      *at-- = static_cast<char>('0' + whole % 10);
      whole /= 10;
    } while (whole > 0);
    if (hundredths < 0) *at-- = '-';
    while (at >= text) *at-- = ' ';
  }
  std::string_view view() const { return {text, 8}; }
  char text[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
};

std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), ' ');
}

// Checks one problem of one sheet against its two key fields.
void CheckProblem(int n, std::string_view exponent, std::string_view line,
                  std::string_view first_field, std::string_view second_field, Counts* counts) {
  Equation eq;
  if (!ParseProblem(n, exponent, line, &eq)) return;
  if (eq.a < 0) eq = {-eq.a, -eq.b, -eq.c};
  const long d = eq.b * eq.b - 4 * eq.a * eq.c;
  ASSERT_GE(d, 0) << line;
  ++counts->problems;
  long also[2];
  long expected[2] = {RoundedHundredths(eq, d, -1, &also[0], counts),
                      RoundedHundredths(eq, d, +1, &also[1], counts)};
  const std::string_view fields[2] = {first_field, second_field};
  for (int row = 0; row < 2; ++row) {
    if (fields[row] == KeyField(also[row]).view()) continue;
    EXPECT_EQ(fields[row], KeyField(expected[row]).view())
        << "key row " << row + 1 << " of problem " << n << ": " << line;
  }
}

// Every number of every step of a worked solution, checked by evaluating
// the steps' items in long double: each side of a relation is an
// expression (numbers, decimals, ratios, surds, stacked fractions, the
// letter, +, -, ±, ×, juxtaposition, squares); "±" gives a pair of values,
// the minus branch first.
struct Pair {
  long double lo = 0, hi = 0;
};

class StepReader {
 public:
  StepReader(const quadsheets::MathItem* items, int count, Pair letter, bool* named)
      : items_(items), count_(count), letter_(letter), named_(named) {}

  Pair Expression() {
    Pair value = Term();
    while (at_ < count_) {
      quadsheets::MathKind kind = items_[at_].kind;
      if (kind != quadsheets::MathKind::kPlus && kind != quadsheets::MathKind::kMinus &&
          kind != quadsheets::MathKind::kPlusMinus) {
        break;
      }
      ++at_;
      Pair next = Term();
      if (kind == quadsheets::MathKind::kPlus) value = {value.lo + next.lo, value.hi + next.hi};
      if (kind == quadsheets::MathKind::kMinus) value = {value.lo - next.lo, value.hi - next.hi};
      if (kind == quadsheets::MathKind::kPlusMinus) value = {value.lo - next.lo, value.hi + next.hi};
    }
    return value;
  }
  bool AtEnd() const { return at_ == count_; }
  bool ok() const { return ok_; }

 private:
  bool StartsFactor() const {
    using quadsheets::MathKind;
    if (at_ >= count_) return false;
    switch (items_[at_].kind) {
      case MathKind::kNumber: case MathKind::kDecimal: case MathKind::kRatio: case MathKind::kSurd:
      case MathKind::kRootOfRatio: case MathKind::kLetter: case MathKind::kDelta:
      case MathKind::kOpen: case MathKind::kFractionOver:
        return true;
      default:
        return false;
    }
  }
  Pair Term() {
    Pair value = Factor();
    for (;;) {
      if (at_ < count_ && items_[at_].kind == quadsheets::MathKind::kTimes) {
        ++at_;
      } else if (!StartsFactor()) {
        break;
      }
      Pair next = Factor();
      value = {value.lo * next.lo, value.hi * next.hi};
    }
    return value;
  }
  Pair Factor() {
    using quadsheets::MathKind;
    int sign = 1;
    bool both = false;
    if (at_ < count_ && items_[at_].kind == MathKind::kSign) {
      sign = items_[at_].letter == '-' ? -1 : 1;
      ++at_;
    } else if (at_ < count_ && items_[at_].kind == MathKind::kSignPlusMinus) {
      both = true;
      ++at_;
    }
    Pair value = Primary();
    if (at_ < count_ && items_[at_].kind == MathKind::kSquared) {
      ++at_;
      value = {value.lo * value.lo, value.hi * value.hi};
    }
    if (both) return {-value.lo, value.hi};
    return {sign * value.lo, sign * value.hi};
  }
  Pair Primary() {
    using quadsheets::MathKind;
    if (at_ >= count_) {
      ok_ = false;
      return {};
    }
    const quadsheets::MathItem& item = items_[at_++];
    auto both = [](long double x) { return Pair{x, x}; };
    switch (item.kind) {
      case MathKind::kNumber:
        return both(static_cast<long double>(item.value));
      case MathKind::kDecimal:
        return both(static_cast<long double>(item.value) / (item.places == 3 ? 1000 : 100));
      case MathKind::kRatio:
        return both(static_cast<long double>(item.value) / static_cast<long double>(item.under));
      case MathKind::kSurd:
        return both(static_cast<long double>(item.value) *
                    std::sqrt(static_cast<long double>(item.radicand)) /
                    static_cast<long double>(item.under));
      case MathKind::kRootOfRatio:
        return both(std::sqrt(static_cast<long double>(item.value) / static_cast<long double>(item.under)));
      case MathKind::kLetter:
      case MathKind::kDelta:
        *named_ = true;
        return letter_;
      case MathKind::kOpen: {
        Pair value = Expression();
        ok_ = ok_ && at_ < count_ && items_[at_++].kind == MathKind::kClose;
        return value;
      }
      case MathKind::kFractionOver: {
        Pair over = Expression();
        ok_ = ok_ && at_ < count_ && items_[at_++].kind == MathKind::kFractionUnder;
        Pair under = Expression();
        ok_ = ok_ && at_ < count_ && items_[at_++].kind == MathKind::kFractionEnd;
        return {over.lo / under.lo, over.hi / under.hi};
      }
      default:
        ok_ = false;
        return {};
    }
  }

  const quadsheets::MathItem* items_;
  int count_;
  int at_ = 0;
  Pair letter_;
  bool* named_;
  bool ok_ = true;
};

bool Near(long double x, long double y) { return std::fabs(x - y) <= 1e-9L * (1 + std::fabs(y)); }

bool IsRelation(quadsheets::MathKind kind) {
  return kind == quadsheets::MathKind::kEquals || kind == quadsheets::MathKind::kApprox ||
         kind == quadsheets::MathKind::kRoundsTo;
}

// Checks one problem's steps against its equation a x^2 + b x + c = 0
// (a > 0, discriminant d) and its key's two fields, in hundredths.
void CheckSteps(const quadsheets::SolutionSteps& steps, const Equation& eq, long d,
                const long (&key)[2], bool is_tie[2], const std::string& line) {
  using quadsheets::MathKind;
  SCOPED_TRACE(line);
  const long double root_d = std::sqrt(static_cast<long double>(eq.b * eq.b - 4 * eq.a * eq.c));
  const long double roots[2] = {(-eq.b - root_d) / (2 * eq.a), (-eq.b + root_d) / (2 * eq.a)};
  std::set<long> final_values;
  for (int k = 0; k < steps.count; ++k) {
    const quadsheets::SolutionStep& step = steps.step[k];
    SCOPED_TRACE("step " + std::to_string(k));
    ASSERT_GT(step.count, 0);
    for (int j = 0; j < k; ++j) {
      const quadsheets::SolutionStep& before = steps.step[j];
      bool same = before.count == step.count;
      for (int i = 0; same && i < step.count; ++i) {
        same = before.item[i].kind == step.item[i].kind && before.item[i].value == step.item[i].value &&
               before.item[i].letter == step.item[i].letter &&
               before.item[i].under == step.item[i].under;
      }
      EXPECT_FALSE(same) << "a step repeats step " << j;
    }
    // Never a signed zero, never a zero in parentheses.
    for (int i = 0; i + 1 < step.count; ++i) {
      const quadsheets::MathItem& next = step.item[i + 1];
      bool zero = (next.kind == MathKind::kNumber || next.kind == MathKind::kDecimal) && next.value == 0;
      EXPECT_FALSE(zero && (step.item[i].kind == MathKind::kSign ||
                            step.item[i].kind == MathKind::kSignPlusMinus ||
                            step.item[i].kind == MathKind::kOpen))
          << "a signed zero at item " << i + 1;
    }
    // The statements, split at "or", and their sides, at the relations.
    int from = 0;
    while (from < step.count) {
      int to = from;
      while (to < step.count && step.item[to].kind != MathKind::kOr) ++to;
      struct Side {
        int from, to;
        MathKind relation;  // the relation before it
      };
      std::vector<Side> sides;
      int start = from;
      MathKind relation = MathKind::kOr;
      for (int i = from; i <= to; ++i) {
        if (i == to || IsRelation(step.item[i].kind)) {
          sides.push_back({start, i, relation});
          if (i < to) relation = step.item[i].kind;
          start = i + 1;
        }
      }
      ASSERT_GE(sides.size(), 2u) << "a statement without a relation";
      auto evaluate = [&](const Side& side, Pair letter, bool* named) {
        *named = false;
        StepReader reader(step.item + side.from, side.to - side.from, letter, named);
        Pair value = reader.Expression();
        EXPECT_TRUE(reader.ok() && reader.AtEnd()) << "items " << side.from << " to " << side.to;
        return value;
      };
      const quadsheets::MathItem& first = step.item[sides[0].from];
      const bool root_statement = sides[0].to - sides[0].from == 1 && first.kind == MathKind::kLetter;
      const bool delta_statement = sides[0].to - sides[0].from == 1 && first.kind == MathKind::kDelta;
      if (root_statement || delta_statement) {
        // x = v1 = v2 ≈ v3 ...: v1 the roots themselves (or d), each value
        // after "=" the one before, after "≈" the one before rounded to
        // hundredths but not equal to it, after "→" an exact half rounded
        // to the even hundredth.
        Pair before{};
        for (std::size_t i = 1; i < sides.size(); ++i) {
          bool named;
          Pair value = evaluate(sides[i], {}, &named);
          EXPECT_FALSE(named);
          const Side& side = sides[i];
          if (i == 1 && side.relation == MathKind::kApprox && root_statement) {
            // x ≈ v: v the nearer root, rounded.
            auto nearer = [&](long double x) {
              return std::fabs(x - roots[0]) < std::fabs(x - roots[1]) ? roots[0] : roots[1];
            };
            before = {nearer(value.lo), nearer(value.hi)};
          }
          if (i == 1 && side.relation != MathKind::kApprox) {
            EXPECT_EQ(side.relation, MathKind::kEquals) << "the first relation";
            if (delta_statement) {
              EXPECT_TRUE(Near(value.lo, d) && Near(value.hi, d)) << "Δ is " << d;
            } else {
              bool lo = Near(value.lo, roots[0]) || Near(value.lo, roots[1]);
              bool hi = Near(value.hi, roots[0]) || Near(value.hi, roots[1]);
              EXPECT_TRUE(lo && hi) << "not a root: " << static_cast<double>(value.lo) << ", "
                                    << static_cast<double>(value.hi);
            }
          } else if (side.relation == MathKind::kEquals) {
            EXPECT_TRUE(Near(value.lo, before.lo) && Near(value.hi, before.hi))
                << "'=' between unequal values at item " << side.from;
          } else {
            // The value is a decimal to hundredths, "±" or not.
            const quadsheets::MathItem& last = step.item[side.to - 1];
            EXPECT_EQ(last.kind, MathKind::kDecimal);
            EXPECT_EQ(last.places, 2);
            // Rounded to the nearest hundredth: "≈" where the value
            // before is no exact half (nor exact), "→" at an exact half to
            // the even one.
            const long double pairs[2][2] = {{before.lo, value.lo}, {before.hi, value.hi}};
            for (const auto& [was, now] : pairs) {
              long double away = std::fabs(was - now);
              long now_hundredths = std::lround(static_cast<double>(now * 100));
              if (side.relation == MathKind::kApprox) {
                EXPECT_TRUE(away < 0.005L - 1e-12L && !Near(away, 0))
                    << "'≈' " << static_cast<double>(now) << " after " << static_cast<double>(was);
              } else {
                EXPECT_TRUE(Near(away, 0.005L) && now_hundredths % 2 == 0)
                    << "'→' " << static_cast<double>(now) << " after " << static_cast<double>(was);
              }
            }
          }
          before = value;
        }
        if (root_statement && k == steps.count - 1) {
          // The last value of each statement is the key's, to hundredths.
          for (long double x : {before.lo, before.hi}) {
            long double scaled = x * 100;
            long h = std::lround(static_cast<double>(scaled));
            EXPECT_TRUE(Near(scaled, static_cast<long double>(h))) << "a last value not in hundredths";
            final_values.insert(h);
          }
          // A tie shows its exact half and its even hundredth.
          bool shows_tie = false;
          for (std::size_t i = 1; i < sides.size(); ++i) shows_tie |= sides[i].relation == MathKind::kRoundsTo;
          bool of_a_tie = false;
          for (int r = 0; r < 2; ++r) {
            if (!is_tie[r]) continue;
            of_a_tie |= Near(before.lo * 100, key[r]) || Near(before.hi * 100, key[r]);
          }
          EXPECT_EQ(shows_tie, of_a_tie) << "a tie's step";
        }
      } else {
        // An equation in the letter: true of both roots.
        for (long double x : roots) {
          Pair left{}, right{};
          bool named_left, named_right;
          left = evaluate(sides[0], {x, x}, &named_left);
          for (std::size_t i = 1; i < sides.size(); ++i) {
            EXPECT_EQ(sides[i].relation, MathKind::kEquals);
            right = evaluate(sides[i], {x, x}, &named_right);
            EXPECT_TRUE(Near(left.lo, right.lo)) << "not true of the root " << static_cast<double>(x);
          }
        }
      }
      from = to + 1;
    }
  }
  EXPECT_EQ(final_values, (std::set<long>{key[0], key[1]})) << "the last step's values";
}

// The worked solutions of a sheet, as the solutions PDF shows them, made in
// this process from the sheet's text: every number of every step is checked
// by evaluating it, and the last step's values are the key's two fields,
// which proves the key's values from whole-number steps alone.
void CheckWorkedSolutions(const std::string& sheet_text, const std::vector<std::string_view>& lines,
                          const std::vector<std::string_view>& key, int sheet, Counts* counts) {
  quadsheets::SheetContent content;
  ASSERT_TRUE(quadsheets::ReadSheet(sheet_text, &content));
  for (int n = 1; n <= kProblems; ++n) {
    quadsheets::WorkedSolution w = quadsheets::SolveEquation(content.problems[n - 1]);
    EXPECT_GT(w.a, 0);
    EXPECT_EQ(w.discriminant, w.b * w.b - 4 * w.a * w.c);
    long fields[2];
    for (int row = 0; row < 2; ++row) {
      char text[quadsheets::kFieldCapacity];
      quadsheets::HundredthsText(w.hundredths[row], text);
      std::string_view field = key[static_cast<std::size_t>(3 * n + 5 + row)].substr(
          static_cast<std::size_t>(8 * sheet), 8);
      field.remove_prefix(field.find_first_not_of(' '));
      field.remove_suffix(field.size() - field.find_last_not_of(' ') - 1);
      EXPECT_EQ(field, text) << "worked solution of problem " << n << ", key row " << row + 1;
      fields[row] = std::lround(std::stod(std::string(field)) * 100);
    }
    // The steps, against the equation read back here and the key.
    Equation eq;
    if (!ParseProblem(n, lines[static_cast<std::size_t>(3 * n + 4)],
                      lines[static_cast<std::size_t>(3 * n + 5)], &eq)) {
      return;
    }
    if (eq.a < 0) eq = {-eq.a, -eq.b, -eq.c};
    const long d = eq.b * eq.b - 4 * eq.a * eq.c;
    // The steps' discriminant is that of the equation in lowest terms.
    const long g = std::gcd(std::gcd(eq.a, eq.b), eq.c);
    bool tie[2];
    Counts unused;
    for (int row = 0; row < 2; ++row) {
      long also;
      bool exact = false;
      RoundedHundredths(eq, d, row == 0 ? -1 : 1, &also, &unused, &exact);
      tie[row] = exact;
      // The marking rule's tie, the key's mark, is exactly this one.
      EXPECT_EQ(quadsheets::AnswerOfRoot(w, row).tie, exact)
          << "the mark of problem " << n << ", key row " << row + 1;
      counts->marks += exact;
    }
    quadsheets::SolutionSteps steps;
    quadsheets::WriteSolutionSteps(content.problems[n - 1], &steps);
    CheckSteps(steps, eq, d / (g * g), fields, tie, std::string(lines[static_cast<std::size_t>(3 * n + 5)]));
    ++counts->solutions;
    if (::testing::Test::HasFailure()) return;
  }
}

// Checks the 110 files of the collection of `seed`, or of the default
// collection (no seed).
void CheckCollection(std::optional<std::uint32_t> seed,
                     const std::map<std::string, std::string>& files, Counts* counts) {
  const std::string note = seed ? "Seed " + std::to_string(*seed) : "";
  ASSERT_EQ(files.size(), 110u);
  const std::string name_rule = Padded(note, 58) + std::string(20, '-');
  // The file's lines, without their line ends (none when the file is not
  // 61 lines and a form feed).
  auto lines_of = [&](const std::string& name) {
    std::vector<std::string_view> lines;
    auto it = files.find(name);
    EXPECT_TRUE(it != files.end()) << "missing " << name;
    if (it == files.end()) return lines;
    std::string_view bytes = it->second;
    EXPECT_TRUE(bytes.ends_with("\r\n\f")) << name;
    for (std::size_t end; (end = bytes.find("\r\n")) != std::string_view::npos;) {
      lines.push_back(bytes.substr(0, end));
      EXPECT_LE(end, 80u) << name;
      bytes.remove_prefix(end + 2);
    }
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kLines)) << name;
    if (lines.size() != kLines || ::testing::Test::HasFailure()) lines.clear();
    return lines;
  };
  for (int set = 0; set < 10; ++set) {
    const std::string key_name = "ROOTWK" + std::to_string(set) + "X.KEY";
    std::vector<std::string_view> key = lines_of(key_name);
    if (key.empty()) return;
    SCOPED_TRACE(key_name);
    std::string range = "Answer Keys " + std::to_string(10 * set) + " - " +
                        std::to_string(10 * set + 9) + " ";
    EXPECT_EQ(key[3], Padded("Math Quiz", 17) + Padded("Unfactorable Quadratic Equations", 41) +
                          range);
    EXPECT_EQ(key[4], note);
    for (int sheet = 0; sheet < 10; ++sheet) {
      const int number = 10 * set + sheet;
      const std::string sheet_name = "ROOTWK" + std::to_string(set) + std::to_string(sheet) + ".QIZ";
      std::vector<std::string_view> lines = lines_of(sheet_name);
      if (lines.empty()) return;
      SCOPED_TRACE(sheet_name);
      EXPECT_EQ(key[5].substr(8 * sheet, 8), Padded(std::string(5 - std::to_string(number).size(), ' ') +
                                                        std::to_string(number), 8));
      EXPECT_EQ(lines[0], Padded(Padded("Math Quiz", 14) + "Unfactorable Quadratic Equations #" +
                                     std::to_string(number), 54) + "Name");
      EXPECT_EQ(lines[1], name_rule);
      for (int n = 1; n <= kProblems; ++n) {
        EXPECT_EQ(lines[3 * n + 6], "        ---------");
        CheckProblem(n, lines[3 * n + 4], lines[3 * n + 5], key[3 * n + 5].substr(8 * sheet, 8),
                     key[3 * n + 6].substr(8 * sheet, 8), counts);
        if (::testing::Test::HasFailure()) return;
      }
      CheckWorkedSolutions(files.at(sheet_name), lines, key, sheet, counts);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

class SeedPropertyTest : public testing::TestWithParam<int> {};

TEST_P(SeedPropertyTest, EveryKeyValueIsTheRoundedRootOfItsSheetsEquation) {
  const std::vector<std::uint32_t> seeds = Seeds();
  TempDir dir(MemoryTempBase());
  Counts counts;
  int runs = 0;
  for (std::size_t i = static_cast<std::size_t>(GetParam()); i < seeds.size(); i += kShards) {
    const std::uint32_t seed = seeds[i];
    // Both spellings of the option, in turn; the seed of the default
    // collection's problems both with and without its seed line.
    std::vector<std::optional<std::uint32_t>> collections = {seed};
    if (seed == kDefaultSeed) collections.push_back(std::nullopt);
    for (std::optional<std::uint32_t> collection : collections) {
      SCOPED_TRACE(collection ? "seed " + std::to_string(seed) : "the default collection");
      std::vector<std::string> args;
      if (collection && i % 2 == 0) args = {"--seed=" + std::to_string(seed)};
      if (collection && i % 2 != 0) args = {"--seed", std::to_string(seed)};
      ProcessResult result = RunProgram(ProgramPath(), args, dir.path());
      ASSERT_EQ(result.exit_status, 0) << result.err;
      ASSERT_EQ(result.out + result.err, "");
      // Each run replaces the files of the one before; a file it left alone
      // would still name the earlier seed.
      std::map<std::string, std::string> files = ReadDirectory(dir.path());
      Counts before = counts;
      CheckCollection(collection, files, &counts);
      if (HasFailure()) return;
      ASSERT_EQ(counts.problems - before.problems, 1800);
      ASSERT_EQ(counts.solutions - before.solutions, 1800);
      if (seed == kDefaultSeed) {
        EXPECT_EQ(counts.near_ties, before.near_ties);
      }
      ++runs;
    }
  }
  std::printf("shard %d: %d seeds, %ld problems, %ld exact ties (%ld marked), %ld near ties\n",
              GetParam(), runs, counts.problems, counts.exact_ties, counts.marks, counts.near_ties);
}

INSTANTIATE_TEST_SUITE_P(QUADSHEETS_SEED_SUITE, SeedPropertyTest, testing::Range(0, kShards));

}  // namespace
}  // namespace quadsheets_test
