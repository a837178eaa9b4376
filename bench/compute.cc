// The generator's own work in a whole run, apart from the file system's: the
// default run on a host that keeps no bytes, in a fresh process each time,
// as a real run starts. With --idle the program ends before the run, so
// that timing both and taking the difference gives what the run's
// computing costs from a cold start.
//
//   quadsheets_compute [--idle]

#include <cstring>

#include "discarding_host.h"
#include "generator/driver.h"
#include "generator/run_options.h"
#include "services/host/host_files.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--idle") == 0) return 0;
  if (argc != 1) return 2;
  static quadsheets::DiscardingHost host;
  quadsheets::UseHostFiles(&host);
  quadsheets::RunWorksheets(quadsheets::RunOptions());
}
