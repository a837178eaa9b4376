#include "services/host/host_files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#if defined(_WIN32)
#include <windows.h>

#include "services/host/host_paths.h"
#endif

namespace quadsheets {

namespace {

// Every output file is opened write-only, binary and kept from child
// processes.
#if defined(_WIN32)
// The C runtime opens a file in text mode unless told otherwise, and then
// writes every line feed as CR LF: each line end the channels write would
// reach the file as CR CR LF. O_NOINHERIT keeps the file from programs the
// process starts; there is no controlling terminal to avoid.
constexpr int kOutputFlags = O_WRONLY | O_BINARY | O_NOINHERIT;
#else
constexpr int kOutputFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
#endif

// open(), tried again when a signal interrupts it; the descriptor or -1 with
// errno set. Windows opens the name in its wide form.
int OpenFile(const char* name, int flags) {
  int fd;
  do {
#if defined(_WIN32)
    fd = ::_wopen(WideName(name).c_str(), flags, 0666);
#else
    fd = ::open(name, flags, 0666);
#endif
  } while (fd < 0 && errno == EINTR);
  return fd;
}

#if defined(_WIN32)
// Windows' rename() refuses to replace a file; MoveFileEx replaces it in
// one step. A folder in the way is named as POSIX hosts name it.
int RenameFile(const char* from, const char* to) {
  std::wstring wide_to = WideName(to);
  if (MoveFileExW(WideName(from).c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
  int error = ErrnoForWindowsError(GetLastError());
  DWORD attributes = GetFileAttributesW(wide_to.c_str());
  if (error == EACCES && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = EISDIR;
  }
  return error;
}

int RemoveFile(const char* name) { return ::_wunlink(WideName(name).c_str()) == 0 ? 0 : errno; }
#else
int RenameFile(const char* from, const char* to) {
  return std::rename(from, to) == 0 ? 0 : errno;
}

int RemoveFile(const char* name) { return ::unlink(name) == 0 ? 0 : errno; }
#endif

class RealHostFiles final : public HostFiles {
 public:
  int Open(const char* name, int* handle) override {
    int flags = kOutputFlags | O_CREAT | O_TRUNC;
#if defined(O_NONBLOCK)
    // A file that would make the open wait (a FIFO with no reader) is
    // refused at once (ENXIO) instead.
    flags |= O_NONBLOCK;
#endif
    int fd = OpenFile(name, flags);
    if (fd < 0) return errno;
    *handle = fd;
    return 0;
  }

  int Write(int handle, const char* data, std::size_t size, std::size_t* written) override {
    // A host may take part of the bytes; the rest is offered again until it
    // takes none or names its reason (ENOSPC on a full disk, say).
    std::size_t total = 0;
    while (total < size) {
      ssize_t accepted = ::write(handle, data + total, size - total);
      if (accepted < 0 && errno == EINTR) continue;
#if defined(O_NONBLOCK)
      // The flag the file was opened with was for the open alone. It changes
      // nothing for a plain file or a device, so it is cleared only where it
      // shows (a FIFO whose reader is slow, a terminal under flow control),
      // and the write then waits as usual: every byte is taken, and a plain
      // run makes no call more than open, write and close.
      if (accepted < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        int status = ::fcntl(handle, F_GETFL);
        if (status < 0 || ::fcntl(handle, F_SETFL, status & ~O_NONBLOCK) < 0) return errno;
        continue;
      }
#endif
      if (accepted < 0) return errno;
      if (accepted == 0) break;
      total += static_cast<std::size_t>(accepted);
    }
    *written = total;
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
      int fd = OpenFile(candidate.c_str(), kOutputFlags | O_CREAT | O_EXCL);
      if (fd >= 0) {
        *handle = fd;
        *name = std::move(candidate);
        return 0;
      }
      if (errno != EEXIST || attempt == kTemporaryAttempts) return errno;
    }
  }

  int Rename(const char* from, const char* to) override { return RenameFile(from, to); }

  int Remove(const char* name) override { return RemoveFile(name); }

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
