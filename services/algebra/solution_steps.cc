#include "services/algebra/solution_steps.h"

#include <cstdlib>

#include "services/algebra/whole_numbers.h"

namespace quadsheets {

namespace {

bool SameStep(const SolutionStep& x, const SolutionStep& y) {
  if (x.count != y.count) return false;
  for (int i = 0; i < x.count; ++i) {
    const MathItem& p = x.item[i];
    const MathItem& q = y.item[i];
    if (p.kind != q.kind || p.letter != q.letter || p.places != q.places || p.value != q.value ||
        p.radicand != q.radicand || p.under != q.under) {
      return false;
    }
  }
  return true;
}

// Writes the items of one step; a step that would go past its room ends
// the process (no equation the sheets pose comes near it).
class StepWriter {
 public:
  explicit StepWriter(SolutionStep* step) : step_(step) { step_->count = 0; }

  void Add(MathKind kind, long value = 0) {
    if (step_->count == SolutionStep::kMostItems) std::abort();
    MathItem& item = step_->item[step_->count++];
    item = MathItem();
    item.kind = kind;
    item.value = value;
  }
  void Letter(char letter) {
    Add(MathKind::kLetter);
    Last().letter = letter;
  }
  void Sign(char sign) {
    Add(MathKind::kSign);
    Last().letter = sign;
  }
  // A whole number, its minus sign before it; zero never signed.
  void Number(long value) {
    if (value < 0) Sign('-');
    Add(MathKind::kNumber, std::labs(value));
  }
  // A number that is a factor or a base: a negative one in parentheses.
  void Factor(long value) {
    if (value >= 0) return Number(value);
    Add(MathKind::kOpen);
    Number(value);
    Add(MathKind::kClose);
  }
  void Decimal(long value, int places) {
    Add(MathKind::kDecimal, value);
    Last().places = places;
  }
  void Ratio(long numerator, long denominator) {
    Add(MathKind::kRatio, numerator);
    Last().under = denominator;
  }
  void Surd(long outside, long inside, long under = 1) {
    Add(MathKind::kSurd, outside);
    Last().radicand = inside;
    Last().under = under;
  }
  void RootOfRatio(long numerator, long denominator) {
    Add(MathKind::kRootOfRatio, numerator);
    Last().under = denominator;
  }
  // + or - between terms, by the sign of what follows.
  void Joining(long value) { Add(value < 0 ? MathKind::kMinus : MathKind::kPlus); }
  // a x^2 + b x + c in `letter`, leaving out a zero coefficient and
  // writing no coefficient 1.
  void Trinomial(long a, long b, long c, char letter) {
    const long coefficients[3] = {a, b, c};
    bool first = true;
    for (int k = 0; k < 3; ++k) {
      long value = coefficients[k];
      int power = 2 - k;
      if (value == 0) continue;
      if (first) {
        if (value < 0) Sign('-');
      } else {
        Joining(value);
      }
      first = false;
      if (std::labs(value) != 1 || power == 0) Add(MathKind::kNumber, std::labs(value));
      if (power >= 1) Letter(letter);
      if (power == 2) Add(MathKind::kSquared);
    }
    if (first) Add(MathKind::kNumber, 0);
  }

 private:
  MathItem& Last() { return step_->item[step_->count - 1]; }
  SolutionStep* step_;
};

// The steps of one solution, none of them twice.
class StepsWriter {
 public:
  StepsWriter(const PosedEquation& eq, SolutionSteps* steps) : eq_(eq), steps_(steps) {
    steps_->count = 0;
    steps_->solution = SolveEquation(eq);
  }

  const WorkedSolution& w() const { return steps_->solution; }
  char letter() const { return eq_.letter; }

  // Starts the next step.
  StepWriter Next() {
    if (steps_->count == SolutionSteps::kMostSteps) std::abort();
    Close();
    open_ = true;
    return StepWriter(&steps_->step[steps_->count]);
  }
  // Ends the last step. A step that is one already written ends a detour
  // (x^2 = 9 as posed, x^2 - 9 = 0, x^2 = 9): the steps go on from that
  // one, as if the detour had never been written.
  void Close() {
    if (!open_) return;
    open_ = false;
    const int n = steps_->count;
    for (int k = 0; k < n; ++k) {
      if (SameStep(steps_->step[n], steps_->step[k])) {
        steps_->count = k + 1;
        return;
      }
    }
    steps_->count = n + 1;
  }

 private:
  const PosedEquation& eq_;
  SolutionSteps* steps_;
  bool open_ = false;
};

// The exact rational root numerator / denominator (denominator > 0) after
// "x =": in lowest terms, then its decimal to hundredths, "=" where that is
// exact, at an exact half "=" its three decimals and "→" the even hundredth,
// "≈" otherwise; a whole number alone. With `both`, the two roots
// +-numerator / denominator at once (numerator >= 0). `hundredths` is the
// key's value of the root (of the positive one, with `both`).
void RationalRoot(StepWriter& out, long numerator, long denominator, bool both, long hundredths) {
  const long g = GreatestCommonDivisor(numerator, denominator);
  numerator /= g;
  denominator /= g;
  const long magnitude = std::labs(numerator);
  if (both && magnitude != 0) out.Add(MathKind::kSignPlusMinus);
  if (!both && numerator < 0) out.Sign('-');
  if (denominator == 1) {
    out.Add(MathKind::kNumber, magnitude);
    return;
  }
  out.Ratio(magnitude, denominator);
  // A single root's decimal carries its sign; both roots' a "±" before it.
  auto decimal = [&](long value, int places) {
    if (both) out.Add(MathKind::kSignPlusMinus);
    out.Decimal(both ? std::labs(value) : value, places);
  };
  const long thousandths = 1000 * numerator;
  if ((100 * numerator) % denominator == 0) {
    out.Add(MathKind::kEquals);
    decimal(hundredths, 2);
  } else if (thousandths % denominator == 0 && std::labs(thousandths / denominator) % 10 == 5) {
    out.Add(MathKind::kEquals);
    decimal(thousandths / denominator, 3);
    out.Add(MathKind::kRoundsTo);
    decimal(hundredths, 2);
  } else {
    out.Add(MathKind::kApprox);
    decimal(hundredths, 2);
  }
}

// "x = " to start a statement of roots.
void RootIs(StepWriter& out, char letter) {
  out.Letter(letter);
  out.Add(MathKind::kEquals);
}

// c = 0: the unknown factored out; its roots 0 and -b/a.
void FactorOut(StepsWriter& steps) {
  const WorkedSolution& w = steps.w();
  const char x = steps.letter();
  if (w.b == 0) {  // a x^2 = 0: a double root 0
    StepWriter roots = steps.Next();
    RootIs(roots, x);
    roots.Number(0);
    return;
  }
  StepWriter factored = steps.Next();
  factored.Letter(x);
  factored.Add(MathKind::kOpen);
  factored.Trinomial(0, w.a, w.b, x);
  factored.Add(MathKind::kClose);
  factored.Add(MathKind::kEquals);
  factored.Number(0);
  StepWriter roots = steps.Next();
  RootIs(roots, x);
  roots.Number(0);
  roots.Add(MathKind::kOr);
  RootIs(roots, x);
  // The other root is the key's smaller one when it is below 0.
  RationalRoot(roots, -w.b, w.a, false, w.hundredths[w.b > 0 ? 0 : 1]);
}

// b = 0: the square isolated, x^2 = p/q, and x = +-sqrt(p/q) simplified.
void IsolateSquare(StepsWriter& steps) {
  const WorkedSolution& w = steps.w();
  const char x = steps.letter();
  if (w.a != 1) {
    StepWriter alone = steps.Next();
    alone.Number(w.a);
    alone.Letter(x);
    alone.Add(MathKind::kSquared);
    alone.Add(MathKind::kEquals);
    alone.Number(-w.c);
  }
  const long g = GreatestCommonDivisor(w.c, w.a);
  const long p = -w.c / g, q = w.a / g;  // p > 0: the discriminant is not negative
  StepWriter square = steps.Next();
  square.Letter(x);
  square.Add(MathKind::kSquared);
  square.Add(MathKind::kEquals);
  if (q == 1) {
    square.Number(p);
  } else {
    square.Ratio(p, q);
  }
  StepWriter roots = steps.Next();
  RootIs(roots, x);
  roots.Add(MathKind::kSignPlusMinus);
  // sqrt(p/q) = sqrt(pq)/q = outside sqrt(inside) / q.
  const SimplifiedSurd s = SimplifySurd(p * q);
  if (q == 1) {
    roots.Surd(1, p);
  } else {
    roots.RootOfRatio(p, q);
  }
  const long positive = w.hundredths[1];
  if (s.inside == 1) {
    roots.Add(MathKind::kEquals);
    RationalRoot(roots, s.outside, q, true, positive);
    return;
  }
  const long h = GreatestCommonDivisor(s.outside, q);
  if (q != 1 || s.outside != 1) {
    roots.Add(MathKind::kEquals);
    roots.Add(MathKind::kSignPlusMinus);
    roots.Surd(s.outside / h, s.inside, q / h);
  }
  roots.Add(MathKind::kApprox);
  roots.Add(MathKind::kSignPlusMinus);
  roots.Decimal(positive, 2);
}

// The quotient (first +- outside sqrt(inside)) / under, stacked, or its
// numerator alone when `under` is 1; `inside` 1 writes the whole number
// `outside` instead of a surd.
void Quotient(StepWriter& out, long first, long outside, long inside, long under) {
  if (under != 1) out.Add(MathKind::kFractionOver);
  out.Number(first);
  out.Add(MathKind::kPlusMinus);
  if (inside == 1) {
    out.Number(outside);
  } else {
    out.Surd(outside, inside);
  }
  if (under == 1) return;
  out.Add(MathKind::kFractionUnder);
  out.Number(under);
  out.Add(MathKind::kFractionEnd);
}

// Otherwise: the discriminant, the quadratic formula with the numbers in
// place and the square root written out, and the roots.
void QuadraticFormula(StepsWriter& steps) {
  const WorkedSolution& w = steps.w();
  const char x = steps.letter();
  StepWriter delta = steps.Next();
  delta.Add(MathKind::kDelta);
  delta.Add(MathKind::kEquals);
  delta.Factor(w.b);
  delta.Add(MathKind::kSquared);
  delta.Add(MathKind::kMinus);
  delta.Number(4);
  delta.Add(MathKind::kTimes);
  delta.Factor(w.a);
  delta.Add(MathKind::kTimes);
  delta.Factor(w.c);
  delta.Add(MathKind::kEquals);
  delta.Number(w.discriminant);
  StepWriter formula = steps.Next();
  RootIs(formula, x);
  Quotient(formula, -w.b, 1, w.discriminant, 2 * w.a);
  if (w.square) {
    const long r = w.root_of_discriminant;
    formula.Add(MathKind::kEquals);
    Quotient(formula, -w.b, r, 1, 2 * w.a);
    StepWriter roots = steps.Next();
    RootIs(roots, x);
    RationalRoot(roots, -w.b - r, 2 * w.a, false, w.hundredths[0]);
    if (r == 0) return;  // a double root
    roots.Add(MathKind::kOr);
    RootIs(roots, x);
    RationalRoot(roots, -w.b + r, 2 * w.a, false, w.hundredths[1]);
    return;
  }
  const SimplifiedSurd s = SimplifySurd(w.discriminant);
  if (s.outside > 1) {
    formula.Add(MathKind::kEquals);
    Quotient(formula, -w.b, s.outside, s.inside, 2 * w.a);
    const long g = GreatestCommonDivisor(GreatestCommonDivisor(w.b, s.outside), 2 * w.a);
    if (g > 1) {
      formula.Add(MathKind::kEquals);
      Quotient(formula, -w.b / g, s.outside / g, s.inside, 2 * w.a / g);
    }
  }
  StepWriter roots = steps.Next();
  for (int k = 0; k < 2; ++k) {
    if (k == 1) roots.Add(MathKind::kOr);
    roots.Letter(x);
    roots.Add(MathKind::kApprox);
    roots.Decimal(w.hundredths[k], 2);
  }
}

}  // namespace

void WriteSolutionSteps(const PosedEquation& eq, SolutionSteps* out) {
  StepsWriter steps(eq, out);
  const WorkedSolution& w = steps.w();
  StepWriter posed = steps.Next();
  for (int t = 0; t < eq.terms; ++t) {
    const PosedTerm& term = eq.term[t];
    const bool first_of_side = t == 0 || t == eq.right_from;
    if (t == eq.right_from) posed.Add(MathKind::kEquals);
    if (term.sign != 0) {
      if (first_of_side) {
        posed.Sign(term.sign);
      } else {
        posed.Add(term.sign == '-' ? MathKind::kMinus : MathKind::kPlus);
      }
    }
    if (term.written_coefficient || term.power == 0) posed.Add(MathKind::kNumber, term.coefficient);
    if (term.power >= 1) posed.Letter(eq.letter);
    if (term.power == 2) posed.Add(MathKind::kSquared);
  }
  StepWriter standard = steps.Next();
  standard.Trinomial(w.a, w.b, w.c, eq.letter);
  standard.Add(MathKind::kEquals);
  standard.Number(0);
  if (w.c == 0) {
    FactorOut(steps);
  } else if (w.b == 0) {
    IsolateSquare(steps);
  } else {
    QuadraticFormula(steps);
  }
  steps.Close();
}

SimplifiedSurd SimplifySurd(long n) {
  SimplifiedSurd surd;
  if (n == 0) {
    surd.outside = 0;
    return surd;
  }
  surd.outside = 1;
  surd.inside = n;
  for (long f = 2; f * f <= surd.inside; ++f) {
    while (surd.inside % (f * f) == 0) {
      surd.inside /= f * f;
      surd.outside *= f;
    }
  }
  return surd;
}

}  // namespace quadsheets
