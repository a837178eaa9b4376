#include "generator/catalogue.h"

#include "generator/routines.h"
#include "generator/state.h"
#include "services/arithmetic/arithmetic.h"

namespace quadsheets {

void AIsOne() { state.A = 1; }
void BIsZero() { state.B = 0; }
void CIsZero() { state.C = 0; }
void CIsAB() { state.C = Narrow(Widen(state.A) * Widen(state.B)); }

float CoefficientValue(Coefficient coefficient) {
  // Looked up rather than switched on: the coefficients of a line follow no
  // pattern a branch could learn.
  static constexpr float kNoCoefficient = 0;
  static constexpr const float* kValues[] = {&kNoCoefficient, &state.A, &state.B, &state.C};
  return *kValues[static_cast<int>(coefficient)];
}

namespace {

// A negated coefficient is exact in every format: its single is the
// coefficient's with the sign turned, which is what evaluating and storing
// the negation gives, with nothing rounded and no fault possible.
float Argument(Operand operand) {
  float value = CoefficientValue(operand.coefficient);
  return operand.negated ? -value : value;
}

constexpr Operand A{Coefficient::kA, false};
constexpr Operand B{Coefficient::kB, false};
constexpr Operand C{Coefficient::kC, false};

constexpr LineItem Num(Operand x) { return {std::string_view(), x.coefficient}; }
constexpr LineItem Text(std::string_view text) { return {text}; }

constexpr KeyValue Key(float (*root)(float, float, float), Operand a, Operand b, Operand c) {
  return {root, a, b, c};
}
constexpr KeyValue kZero{nullptr, {}, {}, {}};

}  // namespace

// The key value of the current sheet; the root arguments are evaluated in
// the order a, b, c.
float KeyValueOf(const KeyValue& key) {
  if (key.root == nullptr) return 0;
  float a = Argument(key.a);
  float b = Argument(key.b);
  float c = Argument(key.c);
  return key.root(a, b, c);
}

// clang-format off
const std::array<ProblemForm, kProblemCount> kProblemCatalogue = {{
  // 1: A x^2 + B x = 0
  {22, {DrawA, DrawB, CIsZero}, "1.  A=", "",
   {Num(A), Text("A +"), Num(B), Text("A"), Text("=0")},
   Key(RootMinus, A, B, C), kZero},
  // 2: A x^2 - B x = 0
  {22, {DrawA, DrawB, CIsZero}, "2.  B=", "",
   {Num(A), Text("B -"), Num(B), Text("B"), Text("=0")},
   kZero, Key(RootPlus, A, -B, C)},
  // 3: x^2 - C = 0, C the product of the two draws
  {21, {DrawA, DrawB, CIsAB, AIsOne, BIsZero}, "3.  C=", "",
   {Text("C -"), Num(C), Text("=0")},
   Key(RootMinus, A, B, -C), Key(RootPlus, A, B, -C)},
  // 4: A x^2 - C = 0
  {22, {DrawA, BIsZero, DrawC}, "4.  D=", "",
   {Num(A), Text("D -"), Num(C), Text("=0")},
   Key(RootMinus, A, B, -C), Key(RootPlus, A, B, -C)},
  // 5: x^2 + B x - C = 0
  {21, {AIsOne, DrawB, DrawC}, "5.  E=", "E +",
   {Num(B), Text("E-"), Num(C), Text("=0")},
   Key(RootMinus, A, B, -C), Key(RootPlus, A, B, -C)},
  // 6: x^2 - B x - C = 0
  {21, {AIsOne, DrawB, DrawC}, "6.  G=", "G -",
   {Num(B), Text("G-"), Num(C), Text("=0")},
   Key(RootMinus, A, -B, -C), Key(RootPlus, A, -B, -C)},
  // 7: A x^2 + B x - C = 0
  {22, {DrawA, DrawB, DrawC}, "7.  H=", "",
   {Num(A), Text("H +"), Num(B), Text("H-"), Num(C), Text("=0")},
   Key(RootMinus, A, B, -C), Key(RootPlus, A, B, -C)},
  // 8: A x^2 - B x - C = 0
  {22, {DrawA, DrawB, DrawC}, "8.  K=", "",
   {Num(A), Text("K -"), Num(B), Text("K-"), Num(C), Text("=0")},
   Key(RootMinus, A, -B, -C), Key(RootPlus, A, -B, -C)},
  // 9: -A x^2 + B x + C = 0
  {23, {DrawA, DrawB, DrawC}, "9.  L=", "-",
   {Num(A), Text("L +"), Num(B), Text("L+"), Num(C), Text("=0")},
   Key(RootPlus, -A, B, C), Key(RootMinus, -A, B, C)},
  // 10: -A x^2 - B x + C = 0
  {23, {DrawA, DrawB, DrawC}, "10. M=", "-",
   {Num(A), Text("M -"), Num(B), Text("M+"), Num(C), Text("=0")},
   Key(RootPlus, -A, -B, C), Key(RootMinus, -A, -B, C)},
  // 11: A x^2 = -B x
  {22, {DrawA, DrawB, CIsZero}, "11. N=", "",
   {Num(A), Text("N =-"), Num(B), Text("N")},
   Key(RootMinus, A, B, C), kZero},
  // 12: A x^2 = B x
  {22, {DrawA, DrawB, CIsZero}, "12. P=", "",
   {Num(A), Text("P ="), Num(B), Text("P")},
   kZero, Key(RootPlus, A, -B, C)},
  // 13: x^2 = -B x + C
  {21, {AIsOne, DrawB, DrawC}, "13. R=", "R =-",
   {Num(B), Text("R+"), Num(C)},
   Key(RootMinus, A, B, -C), Key(RootPlus, A, B, -C)},
  // 14: x^2 - B x = C
  {21, {AIsOne, DrawB, DrawC}, "14. S=", "S -",
   {Num(B), Text("S="), Num(C)},
   Key(RootMinus, A, -B, -C), Key(RootPlus, A, -B, -C)},
  // 15: A x^2 = -B x + C
  {22, {DrawA, DrawB, DrawC}, "15. T=", "",
   {Num(A), Text("T =-"), Num(B), Text("T+"), Num(C)},
   Key(RootMinus, A, B, -C), Key(RootPlus, A, B, -C)},
  // 16: A x^2 - B x = C
  {22, {DrawA, DrawB, DrawC}, "16. V=", "",
   {Num(A), Text("V -"), Num(B), Text("V="), Num(C)},
   Key(RootMinus, A, -B, -C), Key(RootPlus, A, -B, -C)},
  // 17: -A x^2 = -B x - C
  {23, {DrawA, DrawB, DrawC}, "17. W=", "-",
   {Num(A), Text("W =-"), Num(B), Text("W-"), Num(C)},
   Key(RootPlus, -A, B, C), Key(RootMinus, -A, B, C)},
  // 18: -A x^2 - B x = -C
  {23, {DrawA, DrawB, DrawC}, "18. X=", "-",
   {Num(A), Text("X -"), Num(B), Text("X=-"), Num(C)},
   Key(RootPlus, -A, -B, C), Key(RootMinus, -A, -B, C)},
}};
// clang-format on

}  // namespace quadsheets
