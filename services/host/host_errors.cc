#include "services/host/host_errors.h"

#include <cerrno>

namespace quadsheets {

namespace {

struct HostErrorCode {
  int host_error;
  FailureCode code;
};

constexpr HostErrorCode kHostErrorCodes[] = {
    {ENOSPC, kShortWrite},          // no space left on the device
#if defined(EDQUOT)  // not a Windows error number
    {EDQUOT, kShortWrite},          // quota exhausted
#endif
    {EFBIG, kShortWrite},           // the file cannot grow
    {EISDIR, kAccessDenied},        // a directory of that name
    {EACCES, kAccessDenied},        // permission refused
    {EPERM, kAccessDenied},         // operation not permitted
    {ENOENT, kPathNotFound},        // a directory part does not exist
    {ENOTDIR, kPathNotFound},       // a directory part is not a directory
    {EMFILE, kTooManyOpenFiles},    // the process's descriptors are used up
    {ENFILE, kTooManyOpenFiles},    // the system's open-file table is full
    {EROFS, kWriteProtected},       // read-only file system
    {ETXTBSY, kWriteProtected},     // the file is busy
    {EAGAIN, kWriteProtected},      // locked by another process
    {EIO, kMediumError},            // input/output error
    {ENOMEM, kHostOutOfMemory},     // the kernel has no memory left
    {EBADF, kMalformedRequest},     // invalid handle
    {ENOSYS, kMalformedRequest},    // a call the host does not offer
    {EOPNOTSUPP, kMalformedRequest},
    {ENXIO, kNoSuchUnit},           // no such device or address
    {ENODEV, kNoSuchUnit},
};

}  // namespace

FailureCode FailureCodeForHostError(int host_error) {
  for (const HostErrorCode& entry : kHostErrorCodes) {
    if (entry.host_error == host_error) return entry.code;
  }
  return kAccessDenied;
}

FailureCode FailureCodeForWrite(int host_error, std::size_t written, std::size_t size) {
  if (host_error != 0) return FailureCodeForHostError(host_error);
  return written < size ? kShortWrite : 0;
}

}  // namespace quadsheets
