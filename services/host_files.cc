#include "services/host_files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace quadsheets {

namespace {

class RealHostFiles final : public HostFiles {
 public:
  int Open(const char* name, int* handle) override {
    int fd;
    do {
      fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    *handle = fd;
    return 0;
  }

  int Write(int handle, const char* data, std::size_t size, std::size_t* written) override {
    ssize_t accepted;
    do {
      accepted = ::write(handle, data, size);
    } while (accepted < 0 && errno == EINTR);
    if (accepted < 0) return errno;
    *written = static_cast<std::size_t>(accepted);
    return 0;
  }

  int Close(int handle) override {
    // close() releases the descriptor even when it reports an error, so it
    // is never retried.
    if (::close(handle) == 0 || errno == EINTR) return 0;
    return errno;
  }

  int CreateTemporary(const char* prefix, int* handle, std::string* name) override {
    // O_EXCL: a name that exists already, even as a link, is never opened.
    for (unsigned attempt = 0;; ++attempt) {
      std::string candidate = std::string(prefix) + "." + std::to_string(::getpid()) + "." +
                              std::to_string(attempt) + ".tmp";
      int fd;
      do {
        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
      } while (fd < 0 && errno == EINTR);
      if (fd >= 0) {
        *handle = fd;
        *name = std::move(candidate);
        return 0;
      }
      if (errno != EEXIST || attempt == kTemporaryAttempts) return errno;
    }
  }

  int Rename(const char* from, const char* to) override {
    return std::rename(from, to) == 0 ? 0 : errno;
  }

  int Remove(const char* name) override { return ::unlink(name) == 0 ? 0 : errno; }

 private:
  // Names left by earlier runs of the same process number are passed over.
  static constexpr unsigned kTemporaryAttempts = 100;
};

RealHostFiles real_host;
HostFiles* current_host = &real_host;

}  // namespace

HostFiles& CurrentHostFiles() { return *current_host; }

void UseHostFiles(HostFiles* host) { current_host = host != nullptr ? host : &real_host; }

}  // namespace quadsheets
