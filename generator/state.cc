/*
 * Defines the run's one shared state and derives the sheet channel from it.
 */
#include "generator/state.h"

namespace quadsheets {

GeneratorState state;

std::int16_t SheetChannel() { return ToInt16(state.j); }

}  // namespace quadsheets
