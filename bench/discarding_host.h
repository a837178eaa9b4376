// A host that accepts every byte and keeps none, so that what a benchmark
// measures is the generator's and the services' work, not the file system's.

#ifndef QUADSHEETS_BENCH_DISCARDING_HOST_H_
#define QUADSHEETS_BENCH_DISCARDING_HOST_H_

#include <string>
#include <vector>

#include "services/host/host_files.h"

namespace quadsheets {

class DiscardingHost final : public HostFiles {
 public:
  int Open(const char*, int* handle) override {
    *handle = next_++;
    return 0;
  }
  int Write(int, const char*, std::size_t size, std::size_t* written) override {
    *written = size;
    return 0;
  }
  int Close(int) override { return 0; }
  int Flush(int) override { return 0; }
  int FlushDirectory() override { return 0; }
  int CreateTemporary(const char* prefix, int* handle, std::string* name) override {
    *name = prefix;
    return Open(prefix, handle);
  }
  int Rename(const char*, const char*) override { return 0; }
  int Remove(const char*) override { return 0; }
  int LockDirectory() override { return 0; }
  int ListDirectory(std::vector<std::string>* names) override {
    names->clear();
    return 0;
  }

 private:
  int next_ = 3;
};

}  // namespace quadsheets

#endif  // QUADSHEETS_BENCH_DISCARDING_HOST_H_
