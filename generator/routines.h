// The small routines that every problem block and the driver share.
//
//   NumText(x)           the digits of x without sign position or space:
//                        "0", "7", "37" (a negative value loses its "-"):
//                        TextFrom(ValueText(x), 2).
//   AppendNumText(l, x)  appends NumText(x) to the line l.
//   AppendPictureText(l, p, x)  appends PictureText(p, x) to the line l.
//   DrawA                A <- 2 + IntPart(8 * draw): 2 to 9.
//   DrawB                as DrawA, drawn again while B equals A.
//   DrawC                C <- 1 + IntPart(9 * draw), drawn again while C
//                        equals A or B.
//   RootMinus(a, b, c)   (-b - sqrt(b^2 - 4ac)) / (2a) rounded to hundredths,
//   RootPlus(a, b, c)    (-b + sqrt(b^2 - 4ac)) / (2a) likewise; every step
//                        in the working format, ties to the even hundredth.
//   AnswerBlank          the answer line on sheet j.
//
// Each attempt of a draw takes exactly one value of the stream, so every
// repetition shifts all later draws of the run.
//
// Every draw ends, from every starting state of the stream. DrawB repeats
// while the top three bits of the state give the one value A; DrawC while
// its value is one of at most two (A and B). The stream runs through all
// 2^32 states in one cycle (services/arithmetic/random_source.h), so a repetition can
// only last as long as the longest run of consecutive states whose values
// stay within the excluded set. Counted once over the whole cycle (the
// draw_runs_test of the sweep, QUADSHEETS_SEED_SWEEP): at most 11 states in
// a row give one value of the top three bits (from state A43F2BF2), at most
// 11 one value of C (from 243F2BF2) and at most 18 only two values of C
// (1 and 2, from 2242A0C1). So DrawB takes at most 12 values and DrawC at
// most 19, whatever the seed.
//
// Nor can a seed bring a numeric fault. Whatever the stream gives, A is 2 to
// 9, B is 2 to 9 other than A and C is 1 to 9 other than A and B, and every
// form sets each coefficient it uses anew on each sheet; every combination
// of these values gives every form a non-zero squared term and a
// discriminant of at least 4, and key values that fit their field (checked
// draw by draw in generator_test). File names, channels and loop counts do
// not depend on the stream at all.

#ifndef QUADSHEETS_GENERATOR_ROUTINES_H_
#define QUADSHEETS_GENERATOR_ROUTINES_H_

#include <string>
#include <string_view>

#include "generator/line_text.h"

namespace quadsheets {

std::string NumText(float x);
void AppendNumText(LineText& line, float x);
void AppendPictureText(LineText& line, std::string_view picture, float x);
void DrawA();
void DrawB();
void DrawC();
// REQUIRES: a != 0 and b^2 - 4ac >= 0 (else failure 11 or 5).
float RootMinus(float a, float b, float c);
float RootPlus(float a, float b, float c);
void AnswerBlank();

}  // namespace quadsheets

#endif  // QUADSHEETS_GENERATOR_ROUTINES_H_
