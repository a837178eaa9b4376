#include "services/host_files.h"

#include <cerrno>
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
};

RealHostFiles real_host;
HostFiles* current_host = &real_host;

}  // namespace

HostFiles& CurrentHostFiles() { return *current_host; }

void UseHostFiles(HostFiles* host) { current_host = host != nullptr ? host : &real_host; }

}  // namespace quadsheets
