// std::bit_cast, also where the standard library lacks it (the libc++ of
// emscripten 3.1.6): there the compiler's own builtin, which std::bit_cast
// is everywhere else too, takes its place. Code that reads a value's bits
// includes this header instead of <bit>.

#ifndef QUADSHEETS_SERVICES_ARITHMETIC_BIT_CAST_H_
#define QUADSHEETS_SERVICES_ARITHMETIC_BIT_CAST_H_

#include <bit>

#if !defined(__cpp_lib_bit_cast)
#include <type_traits>

namespace std {

// REQUIRES: To and From have the same size and are trivially copyable.
template <typename To, typename From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
           is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

}  // namespace std
#endif

#endif  // QUADSHEETS_SERVICES_ARITHMETIC_BIT_CAST_H_
