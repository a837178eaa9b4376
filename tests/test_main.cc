// Runs the tests under the arithmetic setting of a real run.

#include <gtest/gtest.h>

#include "services/arithmetic/arithmetic.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  quadsheets::EstablishArithmetic();
  return RUN_ALL_TESTS();
}
