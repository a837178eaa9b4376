#include "generator/state.h"

namespace quadsheets {

GeneratorState state;

std::int16_t SheetChannel() { return ToInt16(Widen(state.j)); }

}  // namespace quadsheets
