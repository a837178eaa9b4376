#include "services/failure.h"

#include <cstdlib>
#include <unistd.h>

#include "services/channels.h"

namespace quadsheets {

namespace {

std::uint64_t service_calls = 0;
bool reporting = false;

// Appends the decimal digits of `value` at `out`; returns the end.
char* AppendDecimal(char* out, std::uint64_t value) {
  char reversed[20];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = reversed[--count];
  return out;
}

}  // namespace

void CountServiceCall() { ++service_calls; }

std::uint64_t ServiceCallCount() { return service_calls; }

void ReportFailure(FailureCode code) {
  // A failure while the report itself runs (no memory for a flush, say) must
  // not report twice.
  if (reporting) std::_Exit(1);
  reporting = true;

  // The report is built without allocating: it must work when memory is out.
  char line[64];
  char* end = line;
  for (const char* word = "Error "; *word != '\0'; ++word) *end++ = *word;
  end = AppendDecimal(end, code);
  if (service_calls != 0) {
    for (const char* word = " at pgm-ctr: "; *word != '\0'; ++word) *end++ = *word;
    end = AppendDecimal(end, service_calls);
  }
  *end++ = '\n';
  for (const char* from = line; from < end;) {
    ssize_t written = ::write(STDERR_FILENO, from, static_cast<size_t>(end - from));
    if (written <= 0) break;
    from += written;
  }

  CloseChannelsAfterFailure();
  std::exit(1);
}

}  // namespace quadsheets
