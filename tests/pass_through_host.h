// A host that passes every operation to the real one: the base of a test
// host that watches, changes or fails some of them.

#ifndef QUADSHEETS_TESTS_PASS_THROUGH_HOST_H_
#define QUADSHEETS_TESTS_PASS_THROUGH_HOST_H_

#include <cstddef>
#include <string>
#include <vector>

#include "services/host/host_files.h"

namespace quadsheets_test {

class PassThroughHost : public quadsheets::HostFiles {
 public:
  int Open(const char* name, int* handle) override { return real_.Open(name, handle); }
  int Write(int handle, const char* data, std::size_t size, std::size_t* written) override {
    return real_.Write(handle, data, size, written);
  }
  int Close(int handle) override { return real_.Close(handle); }
  int Flush(int handle) override { return real_.Flush(handle); }
  int FlushDirectory() override { return real_.FlushDirectory(); }
  int CreateTemporary(const char* prefix, int* handle, std::string* name) override {
    return real_.CreateTemporary(prefix, handle, name);
  }
  int Rename(const char* from, const char* to) override { return real_.Rename(from, to); }
  int Remove(const char* name) override { return real_.Remove(name); }
  int LockDirectory() override { return real_.LockDirectory(); }
  int ListDirectory(std::vector<std::string>* names) override {
    return real_.ListDirectory(names);
  }

 protected:
  // The host in use when the object was made: the real one.
  HostFiles& real_ = quadsheets::CurrentHostFiles();
};

}  // namespace quadsheets_test

#endif  // QUADSHEETS_TESTS_PASS_THROUGH_HOST_H_
