#include "generator/routines.h"

#include "generator/state.h"
#include "services/arithmetic/arithmetic.h"
#include "services/channels/channels.h"
#include "services/text/number_text.h"
#include "services/arithmetic/numeric_functions.h"
#include "services/text/picture.h"
#include "services/arithmetic/random_source.h"

namespace quadsheets {

namespace {

constexpr char kAnswerBlank[] = "        ---------";

enum class Sign { kMinus, kPlus };

// Both root functions, the sign of the square root aside.
float Root(Sign sign, float a, float b, float c) {
  Extended t = Widen(a) * Extended(2);
  Extended n = -Widen(b);
  Extended s = Power(Widen(b), Extended(2));
  Extended d = s - (Widen(a) * Extended(4)) * Widen(c);
  Extended r = SquareRoot(d);
  Extended m = sign == Sign::kMinus ? n - r : n + r;
  Extended x = Quotient(m, t);
  return Narrow(RoundTo(x, 2));
}

// The general texts of the two appends, out of line: the texts they make
// would otherwise give the short paths a frame of their own to set up.
[[gnu::noinline]] void AppendGeneralNumText(LineText& line, float x) {
  line.Append(TextFrom(ValueText(Widen(x)), 2));
}

[[gnu::noinline]] void AppendGeneralPictureText(LineText& line, std::string_view picture,
                                                float x) {
  line.Append(PictureText(picture, Widen(x)));
}

}  // namespace

void AppendNumText(LineText& line, float x) {
  // A whole value of the short domain is written straight from its digits,
  // into the line: a stored value carries no fault of its own to be checked.
  if (std::size_t length = ShortSingleDigits(x, line.Room(kShortValueLimit))) {
    line.Grow(length);
  } else {
    AppendGeneralNumText(line, x);
  }
}

std::string NumText(float x) {
  LineText line;
  AppendNumText(line, x);
  return std::string(line.View());
}

void AppendPictureText(LineText& line, std::string_view picture, float x) {
  // A key value is laid out straight from its digits; the computing services
  // that made it have already noted their arithmetic for the next write.
  if (std::size_t length = ShortPictureText(picture, x, line.Room(kShortPictureLimit))) {
    line.Grow(length);
  } else {
    AppendGeneralPictureText(line, picture, x);
  }
}

// 2 + IntPart(8 * draw) and 1 + IntPart(9 * draw), each from one value of the
// stream.
void DrawA() { state.A = NextRandomWhole(2, 8); }

void DrawB() {
  do {
    state.B = NextRandomWhole(2, 8);
  } while (Widen(state.B) == Widen(state.A));
}

void DrawC() {
  do {
    state.C = NextRandomWhole(1, 9);
  } while (Widen(state.C) == Widen(state.A) || Widen(state.C) == Widen(state.B));
}

float RootMinus(float a, float b, float c) { return Root(Sign::kMinus, a, b, c); }

float RootPlus(float a, float b, float c) { return Root(Sign::kPlus, a, b, c); }

void AnswerBlank() {
  std::int16_t channel = SheetChannel();
  WriteText(channel, kAnswerBlank);
  EndLine(channel);
}

}  // namespace quadsheets
