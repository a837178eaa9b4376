// The generator's state: the handful of values every routine of the run
// shares. All numeric ones are single-precision values, also those that
// only count, as the run's loops count with them.

#ifndef QUADSHEETS_GENERATOR_STATE_H_
#define QUADSHEETS_GENERATOR_STATE_H_

#include <cstdint>
#include <string>

#include "generator/line_text.h"
#include "services/arithmetic/arithmetic.h"
#include "services/arithmetic/extended.h"

namespace quadsheets {

struct GeneratorState {
  float q = 0;  // set index, 0 to 9
  float j = 0;  // sheet index within the set, 1 to 10; also sheet j's channel
  float k = 0;  // counter of the small loops of the key header
  float A = 0, B = 0, C = 0;  // coefficients of the current problem
  std::string KeyFormat;      // the picture of every answer-key value
  LineText SecondRow;         // the second key row, collected sheet by sheet
};

extern GeneratorState state;

// The channel of the answer key.
inline constexpr std::int16_t kKeyChannel = 12;

// The channel of the current sheet, j.
std::int16_t SheetChannel();

// Runs `body` for counter = first, first + 1, ... while counter <= last,
// the counter a single-precision value that grows by 1 after every pass.
template <typename Body>
void CountFrom(float& counter, float first, float last, Body body) {
  for (counter = first; Widen(counter) <= Widen(last);
       counter = Narrow(Widen(counter) + Extended(1))) {
    body();
  }
}

}  // namespace quadsheets

#endif  // QUADSHEETS_GENERATOR_STATE_H_
