// A directory held in memory: the host of a run that has no file system of
// its own worth the name (the browser edition, whose file system is in
// JavaScript and would cost a run a quarter of its time), and whose files
// are read back from memory when the run has ended.
//
// It behaves as one directory of plain files that only this process sees:
// no links, no permissions, no other process to lock it against. A file's
// bytes live apart from its name, so a handle keeps writing to the file it
// opened even after that file is renamed or removed, as on a POSIX system.
// Memory that cannot be had is a full device (ENOSPC), so a run reports it
// as it would a full disk.

#ifndef QUADSHEETS_SERVICES_HOST_MEMORY_FILES_H_
#define QUADSHEETS_SERVICES_HOST_MEMORY_FILES_H_

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/host/host_files.h"

namespace quadsheets {

class MemoryFiles final : public HostFiles {
 public:
  // A file's bytes.
  struct Bytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::size_t capacity = 0;

    std::string_view View() const { return {data.get(), size}; }
  };

  int Open(const char* name, int* handle) override;
  int Write(int handle, const char* data, std::size_t size, std::size_t* written) override;
  int Close(int handle) override;
  int Flush(int handle) override;
  int FlushDirectory() override { return 0; }
  int CreateTemporary(const char* prefix, int* handle, std::string* name) override;
  int Rename(const char* from, const char* to) override;
  int Remove(const char* name) override;
  int LockDirectory() override { return 0; }
  int ListDirectory(std::vector<std::string>* names) override;

  // The directory's files by name, in byte order of their names.
  using Directory = std::map<std::string, std::shared_ptr<Bytes>, std::less<>>;
  const Directory& Files() const { return files_; }

 private:
  Directory files_;
  // The open handles and the files they write.
  std::map<int, std::shared_ptr<Bytes>> open_;
  int next_handle_ = 3;
  unsigned temporaries_ = 0;
};

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_HOST_MEMORY_FILES_H_
