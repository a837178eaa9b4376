// quadsheets: writes the 100 quiz sheets and 10 answer keys of the run into
// the current directory.

#include "generator/driver.h"

int main() { quadsheets::RunWorksheets(); }
