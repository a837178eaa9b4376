// The software model of the working format, and the functions of
// services/arithmetic/extended.h on it.

#include "services/arithmetic/extended.h"

#include <cmath>
#include <cstring>

namespace quadsheets {

namespace {

constexpr mpfr_prec_t kPrecision = 64;
// MPFR writes a number as 0.1xxx... x 2^e. The x87 format's largest finite
// value is just below 2^16384, its smallest normal 2^-16382 = 0.1b x 2^-16381,
// and its smallest subnormal 2^-16445 = 0.1b x 2^-16444.
constexpr mpfr_exp_t kMostExponent = 16384;
constexpr mpfr_exp_t kLeastExponent = -16444;

unsigned pending_faults = 0;

// The exponent range is MPFR's global state; it is set before any value is
// made, and again when the arithmetic setting is established.
void SetRange() {
  mpfr_set_emin(kLeastExponent);
  mpfr_set_emax(kMostExponent);
}
const bool range_set = (SetRange(), true);

}  // namespace

// A value as an MPFR number, for reading.
class MpfrView {
 public:
  explicit MpfrView(const SoftExtended& x) {
    std::memcpy(limbs_, x.significand_, sizeof limbs_);
    mpfr_custom_init_set(value_, x.kind_, x.exponent_, kPrecision, limbs_);
  }
  mpfr_srcptr get() const { return value_; }

 private:
  mp_limb_t limbs_[SoftExtended::kLimbs];
  mpfr_t value_;
};

// The MPFR number an operation writes, turned into a value by Finish: the
// result is rounded once more to a subnormal's precision where it is one,
// and the faults the native format would raise are recorded.
class MpfrResult {
 public:
  MpfrResult() {
    (void)range_set;
    mpfr_custom_init(limbs_, kPrecision);
    mpfr_custom_init_set(value_, MPFR_ZERO_KIND, 0, kPrecision, limbs_);
    mpfr_clear_flags();
  }
  mpfr_ptr get() { return value_; }

  // `from_nan`: an operand was a NaN, so a NaN result is no new fault.
  SoftExtended Finish(int ternary, bool from_nan = false) {
    mpfr_subnormalize(value_, ternary, MPFR_RNDN);
    if (mpfr_nan_p(value_) && !from_nan) pending_faults |= kInvalidFault;
    if (mpfr_divby0_p()) pending_faults |= kDivideByZeroFault;
    if (mpfr_overflow_p()) pending_faults |= kOverflowFault;
    SoftExtended x;
    x.kind_ = mpfr_custom_get_kind(value_);
    if (mpfr_regular_p(value_)) {
      x.exponent_ = mpfr_custom_get_exp(value_);
      std::memcpy(x.significand_, mpfr_custom_get_significand(value_), sizeof x.significand_);
    }
    return x;
  }

 private:
  mp_limb_t limbs_[SoftExtended::kLimbs];
  mpfr_t value_;
};

namespace {

using BinaryOperation = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
using UnaryOperation = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

SoftExtended Binary(BinaryOperation operation, const SoftExtended& a, const SoftExtended& b) {
  MpfrView x(a), y(b);
  MpfrResult result;
  int ternary = operation(result.get(), x.get(), y.get(), MPFR_RNDN);
  return result.Finish(ternary, a.IsNan() || b.IsNan());
}

SoftExtended Unary(UnaryOperation operation, const SoftExtended& a) {
  MpfrView x(a);
  MpfrResult result;
  int ternary = operation(result.get(), x.get(), MPFR_RNDN);
  return result.Finish(ternary, a.IsNan());
}

int Floor(mpfr_ptr to, mpfr_srcptr from, mpfr_rnd_t) { return mpfr_floor(to, from); }

}  // namespace

SoftExtended operator+(const SoftExtended& a, const SoftExtended& b) { return Binary(mpfr_add, a, b); }
SoftExtended operator-(const SoftExtended& a, const SoftExtended& b) { return Binary(mpfr_sub, a, b); }
SoftExtended operator*(const SoftExtended& a, const SoftExtended& b) { return Binary(mpfr_mul, a, b); }
SoftExtended operator/(const SoftExtended& a, const SoftExtended& b) { return Binary(mpfr_div, a, b); }

SoftExtended operator-(const SoftExtended& a) {
  SoftExtended negated = a;
  negated.kind_ = -a.kind_;
  return negated;
}

bool operator==(const SoftExtended& a, const SoftExtended& b) {
  return mpfr_equal_p(MpfrView(a).get(), MpfrView(b).get()) != 0;
}
bool operator<(const SoftExtended& a, const SoftExtended& b) {
  return mpfr_less_p(MpfrView(a).get(), MpfrView(b).get()) != 0;
}
bool operator<=(const SoftExtended& a, const SoftExtended& b) {
  return mpfr_lessequal_p(MpfrView(a).get(), MpfrView(b).get()) != 0;
}

std::ostream& operator<<(std::ostream& out, const SoftExtended& x) {
  return out << static_cast<long double>(x);
}

void SoftExtended::FromDouble(double x) {
  MpfrResult result;
  *this = result.Finish(mpfr_set_d(result.get(), x, MPFR_RNDN), x != x);
}

void SoftExtended::FromLongDouble(long double x) {
  MpfrResult result;
  *this = result.Finish(mpfr_set_ld(result.get(), x, MPFR_RNDN), x != x);
}

void SoftExtended::FromSigned(long long x) {
  MpfrResult result;
  *this = result.Finish(mpfr_set_si(result.get(), static_cast<long>(x), MPFR_RNDN));
}

void SoftExtended::FromUnsigned(unsigned long long x) {
  MpfrResult result;
  *this = result.Finish(mpfr_set_ui(result.get(), static_cast<unsigned long>(x), MPFR_RNDN));
}

float SoftExtended::ToFloat() const {
  float narrow = mpfr_get_flt(MpfrView(*this).get(), MPFR_RNDN);
  // The native narrowing flags a finite value that rounds to infinity.
  if (IsFinite() && std::isinf(narrow)) {
    pending_faults |= kOverflowFault;
  }
  return narrow;
}

double SoftExtended::ToDouble() const { return mpfr_get_d(MpfrView(*this).get(), MPFR_RNDN); }

long double SoftExtended::ToLongDouble() const {
  return mpfr_get_ld(MpfrView(*this).get(), MPFR_RNDN);
}

long long SoftExtended::ToSigned() const { return mpfr_get_si(MpfrView(*this).get(), MPFR_RNDZ); }

unsigned long long SoftExtended::ToUnsigned() const {
  return mpfr_get_ui(MpfrView(*this).get(), MPFR_RNDZ);
}

SoftExtended SoftExtended::Floor(const SoftExtended& x) { return Unary(quadsheets::Floor, x); }
SoftExtended SoftExtended::NearestWhole(const SoftExtended& x) { return Unary(mpfr_rint, x); }
SoftExtended SoftExtended::SquareRoot(const SoftExtended& x) { return Unary(mpfr_sqrt, x); }
SoftExtended SoftExtended::Pow(const SoftExtended& x, const SoftExtended& y) {
  return Binary(mpfr_pow, x, y);
}

void SoftExtended::Digits18(const SoftExtended& x, char digits[18], int* exponent) {
  SoftExtended magnitude = x.IsNegative() ? -x : x;
  char text[24];
  mpfr_exp_t power = 0;
  mpfr_get_str(text, &power, 10, 18, MpfrView(magnitude).get(), MPFR_RNDN);
  std::memcpy(digits, text, 18);
  *exponent = static_cast<int>(power);
}

bool SoftExtended::ToWhole(std::int32_t* value) const {
  if (kind_ == MPFR_ZERO_KIND || kind_ == -MPFR_ZERO_KIND) {
    *value = 0;
    return true;
  }
  // A regular value is 0.1xxx... x 2^exponent_, the 64 bits most significant
  // limb last.
  if ((kind_ != MPFR_REGULAR_KIND && kind_ != -MPFR_REGULAR_KIND) || exponent_ < 1 ||
      exponent_ > 31) {
    return false;
  }
  static_assert(GMP_NUMB_BITS == 64 || GMP_NUMB_BITS == 32, "limbs of 32 or 64 bits");
  std::uint64_t bits = significand_[0];
  if constexpr (GMP_NUMB_BITS == 32) bits = (std::uint64_t{significand_[kLimbs - 1]} << 32) | bits;
  auto whole_bits = static_cast<int>(exponent_);
  if ((bits << whole_bits) != 0) return false;
  auto magnitude = static_cast<std::int32_t>(bits >> (64 - whole_bits));
  *value = kind_ < 0 ? -magnitude : magnitude;
  return true;
}

SoftExtended SoftExtended::Largest() {
  MpfrResult result;
  mpfr_set_inf(result.get(), 1);
  mpfr_nextbelow(result.get());
  return result.Finish(0);
}

SoftExtended SoftExtended::SmallestNormal() {
  MpfrResult result;
  return result.Finish(mpfr_set_ui_2exp(result.get(), 1, -16382, MPFR_RNDN));
}

SoftExtended SoftExtended::Infinity() {
  MpfrResult result;
  mpfr_set_inf(result.get(), 1);
  return result.Finish(0);
}

SoftExtended SoftExtended::QuietNan() {
  MpfrResult result;
  mpfr_set_nan(result.get());
  return result.Finish(0, true);
}

// The functions of services/arithmetic/extended.h.

void SetWorkingFormat() {
  SetRange();
  pending_faults = 0;
}

unsigned TakeFaults() {
  unsigned faults = pending_faults;
  pending_faults = 0;
  return faults;
}

float ToSingle(Extended x) { return static_cast<float>(x); }
bool IsFinite(Extended x) { return x.IsFinite(); }
bool WholeNumberOf(Extended x, std::int32_t* value) { return x.ToWhole(value); }
Extended FloorOf(Extended x) { return SoftExtended::Floor(x); }
Extended NearestWhole(Extended x) { return SoftExtended::NearestWhole(x); }
Extended SquareRootOf(Extended x) { return SoftExtended::SquareRoot(x); }
Extended GeneralPower(Extended x, Extended y) { return SoftExtended::Pow(x, y); }

void EighteenDigits(Extended x, char digits[18], int* exponent) {
  SoftExtended::Digits18(x, digits, exponent);
}

}  // namespace quadsheets
