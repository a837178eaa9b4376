// A software model of the working format: sign, 15-bit exponent and a
// 64-bit significand, with the same subnormals, infinities and overflow
// threshold as the x87 80-bit format, built on MPFR at precision 64.
//
// Every operation rounds once, to nearest with ties to even, exactly as the
// native format does under the arithmetic setting; subnormal results are
// rounded once to their reduced precision. An operation that the native
// format would flag raises the same fault (services/arithmetic/extended.h):
// an invalid operation (a NaN made from numbers), a division of a number by
// zero, an overflow to infinity. A value is a plain object of a few words;
// it is turned into an MPFR number only while an operation runs.
//
// The run's common operations are done on the 64-bit significands directly,
// where the compiler has 128-bit integers: widening, comparison, and +, -,
// * and / of two numbers whose result is normal and finite (it lies well
// inside the exponent range). Everything else, and every result near the
// range's ends, goes to MPFR. Both ways give the same bits.

#ifndef QUADSHEETS_SERVICES_ARITHMETIC_SOFT_EXTENDED_H_
#define QUADSHEETS_SERVICES_ARITHMETIC_SOFT_EXTENDED_H_

#include <gmp.h>
#include <mpfr.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <type_traits>

namespace quadsheets {

class SoftExtended {
 public:
  SoftExtended() = default;  // +0

  // Every arithmetic value widens exactly, as it enters the native format.
  template <typename T>
    requires std::is_arithmetic_v<T>
  SoftExtended(T x) {  // NOLINT: widening is implicit, as for long double
    if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
      FromDouble(static_cast<double>(x));
    } else if constexpr (std::is_same_v<T, long double>) {
      FromLongDouble(x);
    } else if constexpr (std::is_signed_v<T>) {
      FromSigned(static_cast<long long>(x));
    } else {
      FromUnsigned(static_cast<unsigned long long>(x));
    }
  }

  // Narrowing: to floating types rounded to nearest (ties to even), to
  // integer types cut toward zero, as the native casts do.
  template <typename T>
    requires std::is_arithmetic_v<T>
  explicit operator T() const {
    if constexpr (std::is_same_v<T, float>) {
      return ToFloat();
    } else if constexpr (std::is_same_v<T, double>) {
      return ToDouble();
    } else if constexpr (std::is_same_v<T, long double>) {
      return ToLongDouble();
    } else if constexpr (std::is_signed_v<T>) {
      return static_cast<T>(ToSigned());
    } else {
      return static_cast<T>(ToUnsigned());
    }
  }

  friend SoftExtended operator+(const SoftExtended& a, const SoftExtended& b);
  friend SoftExtended operator-(const SoftExtended& a, const SoftExtended& b);
  friend SoftExtended operator*(const SoftExtended& a, const SoftExtended& b);
  friend SoftExtended operator/(const SoftExtended& a, const SoftExtended& b);
  friend SoftExtended operator-(const SoftExtended& a);
  friend bool operator==(const SoftExtended& a, const SoftExtended& b);
  friend bool operator<(const SoftExtended& a, const SoftExtended& b);
  friend bool operator<=(const SoftExtended& a, const SoftExtended& b);
  friend bool operator>(const SoftExtended& a, const SoftExtended& b) { return b < a; }
  friend bool operator>=(const SoftExtended& a, const SoftExtended& b) { return b <= a; }
  friend bool operator!=(const SoftExtended& a, const SoftExtended& b) { return !(a == b); }
  friend std::ostream& operator<<(std::ostream& out, const SoftExtended& x);

  SoftExtended& operator+=(const SoftExtended& b) { return *this = *this + b; }
  SoftExtended& operator-=(const SoftExtended& b) { return *this = *this - b; }
  SoftExtended& operator*=(const SoftExtended& b) { return *this = *this * b; }
  SoftExtended& operator/=(const SoftExtended& b) { return *this = *this / b; }

  bool IsNan() const { return kind_ == MPFR_NAN_KIND || kind_ == -MPFR_NAN_KIND; }
  bool IsNegative() const { return kind_ < 0; }
  bool IsFinite() const { return IsRegular() || IsZero(); }

  // The model's own operations, for the functions of
  // services/arithmetic/extended.h.
  static SoftExtended Floor(const SoftExtended& x);
  static SoftExtended NearestWhole(const SoftExtended& x);
  static SoftExtended SquareRoot(const SoftExtended& x);
  static SoftExtended Pow(const SoftExtended& x, const SoftExtended& y);
  static void Digits18(const SoftExtended& x, char digits[18], int* exponent);
  // Whether the value is a whole number below 2^31 in magnitude; read from
  // the representation, without MPFR.
  bool ToWhole(std::int32_t* value) const;
  static SoftExtended Largest();
  static SoftExtended SmallestNormal();
  static SoftExtended Infinity();
  static SoftExtended QuietNan();

 private:
  static constexpr int kLimbs = (64 + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS;
  friend class MpfrView;
  friend class MpfrResult;
  friend struct Direct;

  bool IsRegular() const { return kind_ == MPFR_REGULAR_KIND || kind_ == -MPFR_REGULAR_KIND; }
  bool IsZero() const { return kind_ == MPFR_ZERO_KIND || kind_ == -MPFR_ZERO_KIND; }
  // A regular value's significand, its top bit set: the value is
  // Bits() / 2^64 x 2^exponent_.
  std::uint64_t Bits() const;
  // REQUIRES: the top bit of `bits` is set.
  static SoftExtended Regular(bool negative, mpfr_exp_t exponent, std::uint64_t bits);

  void FromDouble(double x);
  void FromLongDouble(long double x);
  void FromSigned(long long x);
  void FromUnsigned(unsigned long long x);
  float ToFloat() const;
  double ToDouble() const;
  long double ToLongDouble() const;
  long long ToSigned() const;
  unsigned long long ToUnsigned() const;

  int kind_ = MPFR_ZERO_KIND;  // an MPFR custom kind: negative for a negative value
  mpfr_exp_t exponent_ = 0;
  mp_limb_t significand_[kLimbs] = {};
};

}  // namespace quadsheets

template <>
class std::numeric_limits<quadsheets::SoftExtended> {
 public:
  static constexpr bool is_specialized = true;
  static constexpr int digits = 64;
  static constexpr int max_exponent = 16384;
  static constexpr int min_exponent = -16381;
  static constexpr bool has_infinity = true;
  static constexpr bool has_quiet_NaN = true;
  static quadsheets::SoftExtended max() { return quadsheets::SoftExtended::Largest(); }
  static quadsheets::SoftExtended min() { return quadsheets::SoftExtended::SmallestNormal(); }
  static quadsheets::SoftExtended infinity() { return quadsheets::SoftExtended::Infinity(); }
  static quadsheets::SoftExtended quiet_NaN() { return quadsheets::SoftExtended::QuietNan(); }
};

#endif  // QUADSHEETS_SERVICES_ARITHMETIC_SOFT_EXTENDED_H_
