// The software model of the working format, and the functions of
// services/arithmetic/extended.h on it.

#include "services/arithmetic/extended.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "services/arithmetic/bit_cast.h"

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

std::uint64_t SoftExtended::Bits() const {
  static_assert(GMP_NUMB_BITS == 64 || GMP_NUMB_BITS == 32, "limbs of 32 or 64 bits");
  std::uint64_t bits = 0;
  for (int i = kLimbs - 1; i >= 0; --i) bits = (bits << (GMP_NUMB_BITS % 64)) | significand_[i];
  return bits;
}

SoftExtended SoftExtended::Regular(bool negative, mpfr_exp_t exponent, std::uint64_t bits) {
  SoftExtended x;
  x.kind_ = negative ? -MPFR_REGULAR_KIND : MPFR_REGULAR_KIND;
  x.exponent_ = exponent;
  for (int i = 0; i < kLimbs; ++i) {
    x.significand_[i] = static_cast<mp_limb_t>(bits);
    bits >>= GMP_NUMB_BITS % 64;
  }
  return x;
}

// The operations done on the significands directly. Each returns false,
// having made nothing, where the result would not be a normal number well
// inside the exponent range; MPFR makes it then.
struct Direct {
  // The exponents of results made here: the least normal number is
  // 0.1b x 2^-16381, one binade below these; the largest finite one is
  // below 2^16384.
  static constexpr mpfr_exp_t kLeastExponent = -16380;
  static constexpr mpfr_exp_t kMostExponent = 16384;
  static constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

  // The value high / 2^64 x 2^exponent, its last bit rounded up where `up`.
  static bool Finish(bool negative, mpfr_exp_t exponent, std::uint64_t high, bool up, SoftExtended* out) {
    if (up && ++high == 0) {
      high = kTopBit;
      ++exponent;
    }
    if (exponent < kLeastExponent || exponent > kMostExponent) return false;
    *out = SoftExtended::Regular(negative, exponent, high);
    return true;
  }

  // Whether bits below the last kept one, `rest` with its top bit the first,
  // round the kept ones up: above half, or half with the last kept bit odd.
  static bool RoundsUp(std::uint64_t high, std::uint64_t rest) {
    return rest > kTopBit || (rest == kTopBit && (high & 1) != 0);
  }

  // -1, 0 or 1 as a is below, equal to or above b; 2 where one is a NaN.
  static int Order(const SoftExtended& a, const SoftExtended& b) {
    if (a.IsNan() || b.IsNan()) return 2;
    if (a.IsZero() || b.IsZero()) {
      if (a.IsZero() && b.IsZero()) return 0;
      return a.IsZero() ? (b.IsNegative() ? 1 : -1) : (a.IsNegative() ? -1 : 1);
    }
    if (a.IsNegative() != b.IsNegative()) return a.IsNegative() ? -1 : 1;
    // Same sign: by magnitude, an infinity above every number.
    int magnitude = 0;
    if (!a.IsRegular() || !b.IsRegular()) {
      magnitude = (a.IsRegular() ? 0 : 1) - (b.IsRegular() ? 0 : 1);
    } else if (a.exponent_ != b.exponent_) {
      magnitude = a.exponent_ < b.exponent_ ? -1 : 1;
    } else if (a.Bits() != b.Bits()) {
      magnitude = a.Bits() < b.Bits() ? -1 : 1;
    }
    return a.IsNegative() ? -magnitude : magnitude;
  }

#if defined(__SIZEOF_INT128__)
  __extension__ using Wide = unsigned __int128;

  // a + b, b's sign taken as `b_negative`.
  static bool Sum(const SoftExtended& a, const SoftExtended& b, bool b_negative, SoftExtended* out) {
    if (!a.IsRegular() || !b.IsRegular()) return false;
    const bool a_larger =
        a.exponent_ > b.exponent_ || (a.exponent_ == b.exponent_ && a.Bits() >= b.Bits());
    const SoftExtended& big = a_larger ? a : b;
    const SoftExtended& small = a_larger ? b : a;
    const bool big_negative = a_larger ? a.IsNegative() : b_negative;
    const bool small_negative = a_larger ? b_negative : a.IsNegative();
    const mpfr_exp_t apart = big.exponent_ - small.exponent_;
    // The smaller below a quarter of the larger's last place: the larger,
    // whatever the signs (half a place below a power of two is a quarter
    // of its own place).
    if (apart >= 66) return Finish(big_negative, big.exponent_, big.Bits(), false, out);
    // 62 bits below the larger's last, for the smaller's bits and, in the
    // last, whether any were shifted out: far below the rounding place, so
    // that the rounding is the exact sum's.
    const Wide x = Wide{big.Bits()} << 62;
    const Wide y = Wide{small.Bits()} << 62;
    Wide shifted = y >> apart;
    if ((shifted << apart) != y) shifted |= 1;
    Wide sum = big_negative == small_negative ? x + shifted : x - shifted;
    if (sum == 0) {
      *out = SoftExtended();  // an exact zero sum is +0
      return true;
    }
    const int high_zeros = CountLeadingZeros(sum);
    sum <<= high_zeros;
    const auto high = static_cast<std::uint64_t>(sum >> 64);
    return Finish(big_negative, big.exponent_ + 2 - high_zeros, high,
                  RoundsUp(high, static_cast<std::uint64_t>(sum)), out);
  }

  static bool Product(const SoftExtended& a, const SoftExtended& b, SoftExtended* out) {
    if (!a.IsRegular() || !b.IsRegular()) return false;
    Wide product = Wide{a.Bits()} * b.Bits();
    mpfr_exp_t exponent = a.exponent_ + b.exponent_;
    if ((product >> 127) == 0) {
      product <<= 1;
      --exponent;
    }
    const auto high = static_cast<std::uint64_t>(product >> 64);
    return Finish(a.IsNegative() != b.IsNegative(), exponent, high,
                  RoundsUp(high, static_cast<std::uint64_t>(product)), out);
  }

  static bool Quotient(const SoftExtended& a, const SoftExtended& b, SoftExtended* out) {
    if (!a.IsRegular() || !b.IsRegular()) return false;
    const std::uint64_t dividend = a.Bits();
    const std::uint64_t divisor = b.Bits();
    // Scaled so that the quotient has exactly 64 bits.
    mpfr_exp_t exponent = a.exponent_ - b.exponent_;
    Wide scaled = Wide{dividend} << 64;
    if (dividend >= divisor) {
      scaled >>= 1;
      ++exponent;
    }
    const auto quotient = static_cast<std::uint64_t>(scaled / divisor);
    // Up where the remainder is above half the divisor; it is never half:
    // a quotient that needs 65 bits exactly would be a 64-bit number.
    const Wide twice_remainder = (scaled - Wide{quotient} * divisor) << 1;
    return Finish(a.IsNegative() != b.IsNegative(), exponent, quotient, twice_remainder > divisor, out);
  }

  static bool SquareRoot(const SoftExtended& x, SoftExtended* out) {
    if (!x.IsRegular() || x.IsNegative()) return false;
    if (x.exponent_ < kLeastExponent || x.exponent_ > kMostExponent) return false;
    // x = m / 2^64 x 2^e, and its root r / 2^64 x 2^((e + 1) / 2) with r
    // of 64 bits: r^2 = m x 2^64 for an even e, m x 2^63 for an odd one.
    const bool odd = (x.exponent_ & 1) != 0;
    const Wide square = Wide{x.Bits()} << (odd ? 63 : 64);
    // From the double's root, within a few thousand of r; one Newton step
    // from there is within one, and the floor is then found exactly.
    auto root = static_cast<std::uint64_t>(
        std::min(std::sqrt(static_cast<double>(square)), 18446744073709549568.0));
    Wide next = (Wide{root} + square / root) >> 1;
    root = next >> 64 != 0 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(next);
    while (Wide{root} * root > square) --root;
    while (root != ~std::uint64_t{0} && Wide{root + 1} * (root + 1) <= square) ++root;
    // Up where the root is above root + 1/2: where the remainder exceeds
    // root, for (root + 1/2)^2 = root^2 + root + 1/4. Never exactly half.
    const Wide remainder = square - Wide{root} * root;
    return Finish(false, (x.exponent_ + 1) >> 1, root, remainder > root, out);
  }

  static int CountLeadingZeros(Wide x) {
    const auto high = static_cast<std::uint64_t>(x >> 64);
    return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(x));
  }
#else
  static bool Sum(const SoftExtended&, const SoftExtended&, bool, SoftExtended*) { return false; }
  static bool Product(const SoftExtended&, const SoftExtended&, SoftExtended*) { return false; }
  static bool Quotient(const SoftExtended&, const SoftExtended&, SoftExtended*) { return false; }
  static bool SquareRoot(const SoftExtended&, SoftExtended*) { return false; }
#endif

  // x rounded to a float, where that is a normal float.
  static bool Narrow(const SoftExtended& x, float* out) {
    // A normal float is 0.1b... x 2^e with e from -125 to 128.
    constexpr mpfr_exp_t kLeastFloat = -125;
    constexpr mpfr_exp_t kMostFloat = 128;
    if (!x.IsRegular() || x.exponent_ < kLeastFloat || x.exponent_ > kMostFloat) return false;
    const std::uint64_t bits = x.Bits();
    auto kept = static_cast<std::uint32_t>(bits >> 40);
    mpfr_exp_t exponent = x.exponent_;
    if (RoundsUp(kept, bits << 24) && ++kept == std::uint32_t{1} << 24) {
      kept = std::uint32_t{1} << 23;
      ++exponent;
    }
    if (exponent > kMostFloat) return false;
    const std::uint32_t sign = x.IsNegative() ? std::uint32_t{1} << 31 : 0;
    const auto biased = static_cast<std::uint32_t>(exponent - 1 + 127);
    *out = std::bit_cast<float>(sign | biased << 23 | (kept & 0x7FFFFF));
    return true;
  }
};

SoftExtended operator+(const SoftExtended& a, const SoftExtended& b) {
  SoftExtended sum;
  return Direct::Sum(a, b, b.IsNegative(), &sum) ? sum : Binary(mpfr_add, a, b);
}
SoftExtended operator-(const SoftExtended& a, const SoftExtended& b) {
  SoftExtended difference;
  return Direct::Sum(a, b, !b.IsNegative(), &difference) ? difference : Binary(mpfr_sub, a, b);
}
SoftExtended operator*(const SoftExtended& a, const SoftExtended& b) {
  SoftExtended product;
  return Direct::Product(a, b, &product) ? product : Binary(mpfr_mul, a, b);
}
SoftExtended operator/(const SoftExtended& a, const SoftExtended& b) {
  SoftExtended quotient;
  return Direct::Quotient(a, b, &quotient) ? quotient : Binary(mpfr_div, a, b);
}

SoftExtended operator-(const SoftExtended& a) {
  SoftExtended negated = a;
  negated.kind_ = -a.kind_;
  return negated;
}

bool operator==(const SoftExtended& a, const SoftExtended& b) { return Direct::Order(a, b) == 0; }
bool operator<(const SoftExtended& a, const SoftExtended& b) { return Direct::Order(a, b) == -1; }
bool operator<=(const SoftExtended& a, const SoftExtended& b) {
  const int order = Direct::Order(a, b);
  return order == -1 || order == 0;
}

std::ostream& operator<<(std::ostream& out, const SoftExtended& x) {
  return out << static_cast<long double>(x);
}

// A double, a whole number: exactly, each into 64 bits; infinities and NaNs
// through MPFR.
void SoftExtended::FromDouble(double x) {
  std::uint64_t raw = 0;
  std::memcpy(&raw, &x, sizeof raw);
  const bool negative = (raw >> 63) != 0;
  const auto biased = static_cast<int>((raw >> 52) & 0x7FF);
  const std::uint64_t fraction = raw & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    MpfrResult result;
    *this = result.Finish(mpfr_set_d(result.get(), x, MPFR_RNDN), x != x);
  } else if (biased != 0) {
    *this = Regular(negative, biased - 1022, (std::uint64_t{1} << 63) | (fraction << 11));
  } else if (fraction != 0) {  // a subnormal double is normal here
    const int zeros = std::countl_zero(fraction);
    *this = Regular(negative, -1010 - zeros, fraction << zeros);
  } else {
    *this = SoftExtended();
    if (negative) kind_ = -MPFR_ZERO_KIND;
  }
}

void SoftExtended::FromLongDouble(long double x) {
  MpfrResult result;
  *this = result.Finish(mpfr_set_ld(result.get(), x, MPFR_RNDN), x != x);
}

void SoftExtended::FromSigned(long long x) {
  const auto magnitude = static_cast<unsigned long long>(x);
  FromUnsigned(x < 0 ? 0 - magnitude : magnitude);
  if (x < 0) kind_ = -kind_;
}

void SoftExtended::FromUnsigned(unsigned long long x) {
  if (x == 0) {
    *this = SoftExtended();
    return;
  }
  const int zeros = std::countl_zero(static_cast<std::uint64_t>(x));
  *this = Regular(false, 64 - zeros, static_cast<std::uint64_t>(x) << zeros);
}

float SoftExtended::ToFloat() const {
  float narrow;
  if (Direct::Narrow(*this, &narrow)) return narrow;
  narrow = mpfr_get_flt(MpfrView(*this).get(), MPFR_RNDN);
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
SoftExtended SoftExtended::SquareRoot(const SoftExtended& x) {
  SoftExtended root;
  return Direct::SquareRoot(x, &root) ? root : Unary(mpfr_sqrt, x);
}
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
  if (IsZero()) {
    *value = 0;
    return true;
  }
  // A regular value is 0.1xxx... x 2^exponent_, the 64 bits most significant
  // limb last.
  if (!IsRegular() || exponent_ < 1 ||
      exponent_ > 31) {
    return false;
  }
  const std::uint64_t bits = Bits();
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
