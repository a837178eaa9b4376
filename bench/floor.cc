// The floor of a run: a program that has the 110 finished files of a good
// run built in and does nothing but create, write and close each one, with
// the same system calls as a quadsheets run (one open, one write and one
// close a file). What a run costs beyond this program is the generator's own
// work.
//
//   quadsheets_floor [-C DIR]

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "floor_files.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "-C") == 0) {
    if (chdir(argv[2]) != 0) return 2;
  } else if (argc != 1) {
    return 2;
  }
  for (const FloorFile& file : kFloorFiles) {
    int fd = open(file.name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return 1;
    if (write(fd, file.bytes, file.size) != static_cast<ssize_t>(file.size)) return 1;
    if (close(fd) != 0) return 1;
  }
  return 0;
}
