// The small routines that every problem block and the driver share.
//
//   NumText(x)           the digits of x without sign position or space:
//                        "0", "7", "37" (a negative value loses its "-").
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

#ifndef QUADSHEETS_GENERATOR_ROUTINES_H_
#define QUADSHEETS_GENERATOR_ROUTINES_H_

#include <string>

namespace quadsheets {

std::string NumText(float x);
void DrawA();
void DrawB();
void DrawC();
// REQUIRES: a != 0 and b^2 - 4ac >= 0 (else failure 11 or 5).
float RootMinus(float a, float b, float c);
float RootPlus(float a, float b, float c);
void AnswerBlank();

}  // namespace quadsheets

#endif  // QUADSHEETS_GENERATOR_ROUTINES_H_
