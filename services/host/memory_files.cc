#include "services/host/memory_files.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

namespace quadsheets {

namespace {

// A file that grows does so by at least half again, so that many small
// writes cost few copies; the channels hand over most files in one write,
// which takes exactly the room it needs.
std::size_t GrownCapacity(std::size_t capacity, std::size_t needed) {
  std::size_t grown = capacity + capacity / 2;
  return grown > needed ? grown : needed;
}

}  // namespace

int MemoryFiles::Open(const char* name, int* handle) {
  auto bytes = std::make_shared<Bytes>();
  auto [entry, added] = files_.try_emplace(name, bytes);
  if (!added) {
    // Emptied, not replaced: a handle already open on it writes the same
    // file, as on a POSIX system.
    bytes = entry->second;
    bytes->size = 0;
  }
  *handle = next_handle_++;
  open_.emplace(*handle, std::move(bytes));
  return 0;
}

int MemoryFiles::Write(int handle, const char* data, std::size_t size, std::size_t* written) {
  *written = 0;
  auto file = open_.find(handle);
  if (file == open_.end()) return EBADF;
  Bytes& bytes = *file->second;
  if (size > bytes.capacity - bytes.size) {
    if (size > static_cast<std::size_t>(-1) - bytes.size) return ENOSPC;
    std::size_t capacity = GrownCapacity(bytes.capacity, bytes.size + size);
    std::unique_ptr<char[]> grown(new (std::nothrow) char[capacity]);
    if (grown == nullptr) return ENOSPC;
    if (bytes.size != 0) std::memcpy(grown.get(), bytes.data.get(), bytes.size);
    bytes.data = std::move(grown);
    bytes.capacity = capacity;
  }
  if (size != 0) std::memcpy(bytes.data.get() + bytes.size, data, size);
  bytes.size += size;
  *written = size;
  return 0;
}

int MemoryFiles::Close(int handle) { return open_.erase(handle) != 0 ? 0 : EBADF; }

int MemoryFiles::Flush(int handle) { return open_.count(handle) != 0 ? 0 : EBADF; }

int MemoryFiles::CreateTemporary(const char* prefix, int* handle, std::string* name) {
  // The process is the only one here: 0.
  std::string candidate;
  do {
    candidate = TemporaryName(prefix, 0, ++temporaries_);
  } while (files_.count(candidate) != 0);
  *name = candidate;
  return Open(candidate.c_str(), handle);
}

int MemoryFiles::Rename(const char* from, const char* to) {
  auto source = files_.find(std::string_view(from));
  if (source == files_.end()) return ENOENT;
  if (std::strcmp(from, to) == 0) return 0;
  std::shared_ptr<Bytes> bytes = std::move(source->second);
  files_.erase(source);
  files_.insert_or_assign(to, std::move(bytes));
  return 0;
}

int MemoryFiles::Remove(const char* name) {
  auto file = files_.find(std::string_view(name));
  if (file == files_.end()) return ENOENT;
  files_.erase(file);
  return 0;
}

int MemoryFiles::ListDirectory(std::vector<std::string>* names) {
  names->clear();
  for (const auto& file : files_) names->push_back(file.first);
  return 0;
}

}  // namespace quadsheets
