#include "services/algebra/worked_solution.h"

#include <cstdlib>

#include "services/algebra/whole_numbers.h"

namespace quadsheets {

namespace {

// The largest r with r * r <= n, for n >= 0.
long SquareRootFloor(long n) {
  long r = 0;
  for (long step = 1L << 30; step > 0; step >>= 1) {
    long candidate = r + step;
    if (candidate <= n / candidate) r = candidate;
  }
  return r;
}

// x / d rounded to the nearest whole number, ties to even, for d > 0.
long RoundedQuotient(long x, long d) {
  long q = FloorDivide(x, d);
  long twice_rest = 2 * (x - q * d);
  if (twice_rest > d || (twice_rest == d && q % 2 != 0)) ++q;
  return q;
}

// 100 (-b + s sqrt(D)) / (2a) rounded to hundredths, ties to even, a > 0.
long RootHundredths(const WorkedSolution& w, int s) {
  const long twice_a = 2 * w.a;
  if (w.square) return RoundedQuotient(100 * (-w.b + s * w.root_of_discriminant), twice_a);
  // sqrt(10000 D) is irrational, so the root is never a tie: it rounds to
  // floor((X + a) / 2a) with X = -100 b + s sqrt(10000 D), which is the
  // floor of floor(X + a) over 2a.
  long r = SquareRootFloor(10000 * w.discriminant);
  long floor_x = s > 0 ? -100 * w.b + r : -100 * w.b - r - 1;
  return FloorDivide(floor_x + w.a, twice_a);
}

}  // namespace

WorkedSolution SolveEquation(const PosedEquation& eq) {
  WorkedSolution w;
  long side[3] = {0, 0, 0};  // x^0, x^1, x^2, all on the left
  for (int t = 0; t < eq.terms; ++t) {
    const PosedTerm& term = eq.term[t];
    long value = term.written_coefficient ? term.coefficient : 1;
    if (term.sign == '-') value = -value;
    if (t >= eq.right_from) value = -value;
    side[term.power] += value;
  }
  w.posed_a = side[2];
  w.posed_b = side[1];
  w.posed_c = side[0];
  w.divisor = GreatestCommonDivisor(GreatestCommonDivisor(w.posed_a, w.posed_b), w.posed_c);
  w.negated = w.posed_a < 0;
  long factor = w.negated ? -w.divisor : w.divisor;
  w.a = w.posed_a / factor;
  w.b = w.posed_b / factor;
  w.c = w.posed_c / factor;
  w.discriminant = w.b * w.b - 4 * w.a * w.c;
  long r = SquareRootFloor(w.discriminant);
  w.square = r * r == w.discriminant;
  if (w.square) w.root_of_discriminant = r;
  w.hundredths[0] = RootHundredths(w, -1);
  w.hundredths[1] = RootHundredths(w, +1);
  return w;
}

void HundredthsText(long hundredths, char* out) {
  long magnitude = std::labs(hundredths);
  char digits[kFieldCapacity];
  int n = 0;
  digits[n++] = static_cast<char>('0' + magnitude % 10);
  digits[n++] = static_cast<char>('0' + magnitude / 10 % 10);
  digits[n++] = '.';
  long whole = magnitude / 100;
  do {
    digits[n++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole > 0 && n < kFieldCapacity - 2);
  if (hundredths < 0) digits[n++] = '-';
  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  out[n] = '\0';
}

}  // namespace quadsheets
