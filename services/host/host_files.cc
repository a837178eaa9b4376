#include "services/host/host_files.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>

#include "services/host/host_paths.h"
#else
#include <sys/file.h>
#endif

#include "services/host/interruption.h"

namespace quadsheets {

namespace {

// A temporary file's name: the prefix, ".", the process number, ".", the
// attempt, and this.
constexpr std::string_view kTemporaryEnding = ".tmp";

// Whether `text` is one or more decimal digits.
bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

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

// The mode a new file is created with, the umask applied: readable and
// writable by all whom the umask lets.
constexpr int kNewFileMode = 0666;
// The mode a temporary file is created with: its owner's alone, until it
// takes the mode of the file it will replace.
constexpr int kPrivateMode = 0600;

// open(), tried again when a signal interrupts it; the descriptor or -1 with
// errno set. Windows opens the name in its wide form.
int OpenFile(const char* name, int flags, int mode = kNewFileMode) {
  int fd;
  do {
#if defined(_WIN32)
    fd = ::_wopen(WideName(name).c_str(), flags, mode);
#else
    fd = ::open(name, flags, mode);
#endif
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The permissions of a plain file the run removed, for the file it makes
// later under the same name.
struct Permissions {
  unsigned mode;
  unsigned group;
};

// The permissions of the plain file at `name`; false when none stands there.
bool PlainFilePermissions(const char* name, Permissions* permissions) {
#if defined(_WIN32)
  (void)name;
  (void)permissions;
  return false;
#else
  struct stat info;
  if (::lstat(name, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  *permissions = {static_cast<unsigned>(info.st_mode & 0777), static_cast<unsigned>(info.st_gid)};
  return true;
#endif
}

#if defined(_WIN32)
// A new file takes the folder's permissions, and so does the file that
// replaces another: nothing to change.
int TakeReplacedPermissions(int /*fd*/, const char* /*name*/, const Permissions* /*removed*/) {
  return 0;
}
#else
// Gives the temporary file `fd`, created private, the permissions of the
// plain file `name` it will replace (or, with none there, of the one of
// that name the run removed, `removed`), and that file's group where the
// process may set it (else the group's bits are dropped, so that no other
// group reads what that one could not); with neither, the mode a new file
// gets under the umask. The file is never more readable than the one it
// becomes.
int TakeReplacedPermissions(int fd, const char* name, const Permissions* removed) {
  mode_t mode;
  Permissions replaced;
  struct stat own;
  bool found = PlainFilePermissions(name, &replaced);
  if (!found && removed != nullptr) {
    replaced = *removed;
    found = true;
  }
  if (found) {
    mode = static_cast<mode_t>(replaced.mode);
    if (::fstat(fd, &own) != 0) return errno;
    gid_t group = static_cast<gid_t>(replaced.group);
    if (own.st_gid != group && ::fchown(fd, static_cast<uid_t>(-1), group) != 0) {
      mode &= ~static_cast<mode_t>(070);
    }
  } else {
#if defined(__EMSCRIPTEN__)
    // The page's file system is in memory and the page's alone; its C
    // library's umask of 0777 would leave the page no file it may read.
    mode = static_cast<mode_t>(kNewFileMode);
#else
    // The umask can only be read by setting it. No other thread of the run
    // creates a file, so none sees it changed for the moment.
    mode_t mask = ::umask(077);
    ::umask(mask);
    mode = static_cast<mode_t>(kNewFileMode) & ~mask;
#endif
  }
  return ::fchmod(fd, mode) == 0 ? 0 : errno;
}
#endif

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

// A folder in the way is named as POSIX hosts name it.
int RemoveFile(const char* name) {
  std::wstring wide = WideName(name);
  if (::_wunlink(wide.c_str()) == 0) return 0;
  int error = errno;
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (error == EACCES && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = EISDIR;
  }
  return error;
}
#else
int RenameFile(const char* from, const char* to) {
  return std::rename(from, to) == 0 ? 0 : errno;
}

int RemoveFile(const char* name) { return ::unlink(name) == 0 ? 0 : errno; }
#endif

#if !defined(_WIN32)
// Opens what stands at `name` already, never through a link, and empties it
// when it is a plain file of no other name. Returns the descriptor; -1 with
// errno set, or -1 with errno 0 when the name must be freed first (a
// symbolic link, a file of several names).
int OpenExisting(const char* name) {
  // A file that would make the open wait (a FIFO with no reader) is refused
  // at once (ENXIO) instead.
  int fd = OpenFile(name, kOutputFlags | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ELOOP) errno = 0;  // a symbolic link
    return -1;
  }
  struct stat info;
  int error = 0;
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (S_ISREG(info.st_mode)) {
    if (info.st_nlink > 1) {
      error = 0;  // its bytes belong to its other names too
    } else if (::ftruncate(fd, 0) == 0) {
      return fd;
    } else {
      error = errno;
    }
  } else {
    return fd;  // a FIFO or a device: written as it is
  }
  ::close(fd);
  errno = error;
  return -1;
}
#endif

class RealHostFiles final : public HostFiles {
 public:
  int Open(const char* name, int* handle) override {
#if defined(_WIN32)
    int fd = OpenFile(name, kOutputFlags | O_CREAT | O_TRUNC);
    if (fd < 0) return errno;
    *handle = fd;
    return 0;
#else
    // A free name, the common case, takes one call. A name in use is opened
    // as it stands, or freed and made anew; each step is tried again when
    // another process changes the name between them.
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
      int fd = OpenFile(name, kOutputFlags | O_CREAT | O_EXCL);
      if (fd < 0) {
        if (errno != EEXIST) return errno;
        fd = OpenExisting(name);
        if (fd < 0 && errno == ENOENT) continue;  // gone since it was found
      }
      if (fd >= 0) {
        *handle = fd;
        return 0;
      }
      if (errno != 0) return errno;
      if (::unlink(name) != 0 && errno != ENOENT) return errno;
    }
    return EEXIST;
#endif
  }

  int Write(int handle, const char* data, std::size_t size, std::size_t* written) override {
    // A host may take part of the bytes; the rest is offered again until it
    // takes none or names its reason (ENOSPC on a full disk, say).
    std::size_t total = 0;
    while (total < size) {
      ssize_t accepted = ::write(handle, data + total, size - total);
      // A signal that ends the run is not waited out.
      if (accepted < 0 && errno == EINTR && PendingInterruption() == 0) continue;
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

  int Flush(int handle) override {
#if defined(_WIN32)
    HANDLE file = reinterpret_cast<HANDLE>(::_get_osfhandle(handle));
    if (file == INVALID_HANDLE_VALUE) return EBADF;
    if (GetFileType(file) != FILE_TYPE_DISK) return 0;  // a console, a pipe, NUL
    return FlushFileBuffers(file) ? 0 : ErrnoForWindowsError(GetLastError());
#else
    struct stat info;
    if (::fstat(handle, &info) != 0) return errno;
    if (!S_ISREG(info.st_mode)) return 0;
    while (::fsync(handle) != 0) {
      if (errno != EINTR) return errno;
    }
    return 0;
#endif
  }

  int FlushDirectory() override {
#if defined(_WIN32)
    // NTFS keeps its names in its own journal, and Windows flushes no
    // directory through a handle a program may open.
    return 0;
#else
    int fd = OpenFile(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    while (::fsync(fd) != 0) {
      if (errno == EINTR) continue;
      // Some file systems cannot flush a directory at all (EINVAL): their
      // names are as durable as they can make them.
      if (errno != EINVAL) error = errno;
      break;
    }
    ::close(fd);
    return error;
#endif
  }

  int CreateTemporary(const char* prefix, int* handle, std::string* name) override {
    // O_EXCL: a name that exists already, even as a link, is never opened.
    for (unsigned attempt = 0;; ++attempt) {
      std::string candidate = TemporaryName(prefix, ::getpid(), attempt);
      int fd = OpenFile(candidate.c_str(), kOutputFlags | O_CREAT | O_EXCL, kPrivateMode);
      if (fd >= 0) {
        auto removed = removed_.find(prefix);
        int error = TakeReplacedPermissions(
            fd, prefix, removed == removed_.end() ? nullptr : &removed->second);
        if (error != 0) {
          ::close(fd);
          RemoveFile(candidate.c_str());
          return error;
        }
        *handle = fd;
        *name = std::move(candidate);
        return 0;
      }
      if (errno != EEXIST || attempt == kTemporaryAttempts) return errno;
    }
  }

  int Rename(const char* from, const char* to) override { return RenameFile(from, to); }

  int Remove(const char* name) override {
    Permissions permissions;
    bool plain = PlainFilePermissions(name, &permissions);
    int error = RemoveFile(name);
    if (error == 0 && plain) removed_[name] = permissions;
    return error;
  }

  int LockDirectory() override {
#if defined(_WIN32)
    return LockWithFile();
#else
    // The lock needs a descriptor that can be read: a directory that may be
    // written but not read (mode 0333) gives none (EACCES), and then no
    // lock at all can be had there, neither by flock nor by fcntl, since a
    // descriptor opened only to name the directory (O_PATH) takes neither.
    int fd = OpenFile(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      int error = errno == EWOULDBLOCK ? EAGAIN : errno;
      ::close(fd);
      return error;
    }
    return 0;  // the descriptor stays open, and the lock with it
#endif
  }

#if defined(_WIN32)
  // A directory cannot be locked here: a hidden file that no other process
  // may open while the run lasts stands for the lock. The run's own, made
  // new, is deleted by the system when the process ends, however it ends.
  // A plain file of that name that the run did not make (a user's, or one
  // a crashed system left) is held open the same way and left as it was;
  // never a link or other reparse point, nor a directory, which refuse the
  // run. Nothing is opened through a link, and nothing the run did not make
  // is deleted.
  int LockWithFile() {
    std::wstring name = WideName(kWindowsLockName);
    // A file being deleted (the lock of a run that has just ended) cannot
    // be made anew nor opened for a moment: tried again a few times.
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
      HANDLE lock = CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE |
                                    FILE_FLAG_OPEN_REPARSE_POINT,
                                nullptr);
      if (lock != INVALID_HANDLE_VALUE) return 0;  // kept open until the end
      DWORD error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS &&
          error != ERROR_ACCESS_DENIED) {
        return error == ERROR_NOT_SUPPORTED ? ENOLCK : ErrnoForWindowsError(error);
      }
      DWORD attributes = GetFileAttributesW(name.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND) {
          Sleep(1);  // being deleted
          continue;
        }
        // Nothing there: gone since, or the folder takes no new file.
        if (error == ERROR_ACCESS_DENIED) return EACCES;
        continue;
      }
      if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EEXIST;
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
      // A plain file: held open, read-only so that a read-only file serves
      // too, shared with no one, never deleted.
      HANDLE existing = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      if (existing == INVALID_HANDLE_VALUE) {
        DWORD open_error = GetLastError();
        if (open_error == ERROR_SHARING_VIOLATION) return EAGAIN;  // another run holds it
        if (open_error == ERROR_FILE_NOT_FOUND) continue;
        if (open_error == ERROR_ACCESS_DENIED && attempt + 1 < kLockAttempts) {
          Sleep(1);  // still being deleted
          continue;
        }
        return ErrnoForWindowsError(open_error);
      }
      // What was opened is what was looked at: a plain file still.
      BY_HANDLE_FILE_INFORMATION information;
      if (!GetFileInformationByHandle(existing, &information) ||
          (information.dwFileAttributes &
           (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        CloseHandle(existing);
        return EEXIST;
      }
      return 0;  // kept open until the end
    }
    return EAGAIN;
  }
#endif

  int ListDirectory(std::vector<std::string>* names) override {
    DIR* directory = ::opendir(".");
    if (directory == nullptr) return errno;
    names->clear();
    errno = 0;
    while (const dirent* entry = ::readdir(directory)) names->emplace_back(entry->d_name);
    int error = errno;
    ::closedir(directory);
    return error;
  }

 private:
  // Names left by earlier runs of the same process number are passed over.
  static constexpr unsigned kTemporaryAttempts = 100;
  // How often a name in use is freed again for a new file.
  static constexpr int kOpenAttempts = 8;
  // The permissions of the plain files removed, by name.
  std::map<std::string, Permissions> removed_;
#if defined(_WIN32)
  static constexpr const char* kWindowsLockName = "ROOTWK.LCK";
  // How often the lock's file is tried while another run's is deleted.
  static constexpr int kLockAttempts = 50;
#endif
};

RealHostFiles real_host;
HostFiles* current_host = &real_host;
bool sync_writes = false;

}  // namespace

void SetSyncWrites(bool sync) { sync_writes = sync; }

bool SyncWrites() { return sync_writes; }

bool OffersNoLock(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS
#if defined(ENOTSUP) && ENOTSUP != EOPNOTSUPP
         || error == ENOTSUP
#endif
      ;
}

std::string TemporaryName(std::string_view prefix, long long process, unsigned attempt) {
  return std::string(prefix) + "." + std::to_string(process) + "." + std::to_string(attempt) +
         std::string(kTemporaryEnding);
}

bool IsTemporaryName(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || !name.ends_with(kTemporaryEnding)) return false;
  name.remove_prefix(prefix.size());
  name.remove_suffix(kTemporaryEnding.size());
  if (!name.starts_with('.')) return false;
  name.remove_prefix(1);
  std::size_t dot = name.find('.');
  return dot != std::string_view::npos && IsDigits(name.substr(0, dot)) &&
         IsDigits(name.substr(dot + 1));
}

HostFiles& CurrentHostFiles() { return *current_host; }

void UseHostFiles(HostFiles* host) { current_host = host != nullptr ? host : &real_host; }

}  // namespace quadsheets
