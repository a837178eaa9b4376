// The files the floor program writes: made at build time from a good run of
// quadsheets (bench/floor_files.cmake), never kept in the source tree.

#ifndef QUADSHEETS_BENCH_FLOOR_FILES_H_
#define QUADSHEETS_BENCH_FLOOR_FILES_H_

#include <cstddef>

struct FloorFile {
  const char* name;
  const char* bytes;
  std::size_t size;
};

inline constexpr int kFloorFileCount = 110;

extern const FloorFile kFloorFiles[kFloorFileCount];

#endif  // QUADSHEETS_BENCH_FLOOR_FILES_H_
