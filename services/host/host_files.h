// The seam between the output services and the host's file system: the file
// operations the channels and the PDF writer need, behind one small
// interface, so that a test can put a host in their place that fails any
// chosen operation.
//
// Every operation returns 0 on success or the host's error number (an errno
// value) on failure. The real host is the process's file system, with names
// relative to the current directory.
//
// Nothing the run writes follows a symbolic link: a text file is opened
// under its own name only, and a PDF is renamed into place. (On Windows,
// where making a link takes privileges, a text file's name is opened as it
// stands.)

#ifndef QUADSHEETS_SERVICES_HOST_HOST_FILES_H_
#define QUADSHEETS_SERVICES_HOST_HOST_FILES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quadsheets {

class HostFiles {
 public:
  virtual ~HostFiles() = default;

  // Opens the file `name` for writing, creating it as a plain file when it
  // does not exist and emptying it when it does; stores its handle. A file
  // whose open would wait (a FIFO with no reader) is refused at once. A
  // symbolic link of that name, or a plain file that has other names too (a
  // hard link), is replaced by a new file: what it led to, or shared its
  // bytes with, is left as it was.
  virtual int Open(const char* name, int* handle) = 0;

  // Writes up to `size` bytes at the end of the file; stores how many the
  // host accepted (fewer than `size` means the file system is full). On an
  // error the bytes before it may have been written.
  virtual int Write(int handle, const char* data, std::size_t size, std::size_t* written) = 0;

  // Releases the handle, also when it reports an error.
  virtual int Close(int handle) = 0;

  // Makes the bytes written to the file, and its size, durable: they are
  // on the device when this returns 0, and survive a crash or a power cut.
  // A file that is no plain file (a FIFO, a device) keeps nothing: 0.
  virtual int Flush(int handle) = 0;

  // Makes the current directory's names (the files created, renamed and
  // removed in it) durable.
  virtual int FlushDirectory() = 0;

  // Creates a new, empty plain file for writing whose name starts with
  // `prefix` and is used by no other file; stores its handle and its name.
  // Never opens or replaces an existing file. The file is made for being
  // renamed to `prefix`: it takes the permissions of a plain file of that
  // name (and its group where the process may set it), or of the plain file
  // of that name that Remove removed earlier in the process, else those of
  // a new file under the umask, and is never more readable than that.
  virtual int CreateTemporary(const char* prefix, int* handle, std::string* name) = 0;

  // Gives the file `from` the name `to` in one step, replacing a plain file
  // of that name.
  virtual int Rename(const char* from, const char* to) = 0;

  // Removes the file `name` (a link itself, never what it leads to); a
  // plain file's permissions are kept for CreateTemporary.
  virtual int Remove(const char* name) = 0;

  // Takes the current directory's lock, held until the process ends
  // however it ends: the system releases it. Returns 0; EAGAIN when another
  // process holds it; an error for which OffersNoLock holds when the file
  // system offers no lock there; or another error when the lock cannot be
  // had (a directory that may be written but not read, say).
  virtual int LockDirectory() = 0;

  // Stores the names of the current directory's entries, in no set order.
  virtual int ListDirectory(std::vector<std::string>* names) = 0;
};

// Whether the run flushes each file before it closes it (Flush) and the
// directory before it reports success (FlushDirectory); off unless the run
// asks for it (--sync).
void SetSyncWrites(bool sync);
bool SyncWrites();

// Whether LockDirectory's `error` says that the file system offers no lock
// (as opposed to one that could not be taken).
bool OffersNoLock(int error);

// The name of the temporary file for `prefix` that a host makes at its
// `attempt` in the process `process`, which IsTemporaryName knows.
std::string TemporaryName(std::string_view prefix, long long process, unsigned attempt);

// Whether `name` is one that CreateTemporary(prefix) makes.
bool IsTemporaryName(std::string_view name, std::string_view prefix);

// The host in use: the real file system unless a test has put another in
// its place.
HostFiles& CurrentHostFiles();

// Puts `host` in place of the real file system; nullptr restores the real
// one. REQUIRES: no channel is open.
void UseHostFiles(HostFiles* host);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_HOST_HOST_FILES_H_
