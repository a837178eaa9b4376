/*
 * Converts names between UTF-8 and the wide strings of the Windows functions, and maps Windows
 * error codes to errno values; on POSIX hosts names pass through as bytes. Each conversion calls
 * the system twice, first for the size and then for the text. A name that cannot be converted
 * becomes an empty string, with no error of its own.
 */
#include "services/host/host_paths.h"

#include <cerrno>

#if defined(_WIN32)
#include <direct.h>
#include <windows.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

namespace quadsheets {

#if defined(_WIN32)

namespace {

std::string Utf8Name(const wchar_t* name) {
  // The length -1 makes the count include the terminating NUL: a name of three ASCII letters gives
  // 4, and the string is cut back to 3 at the end.
  int size = WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return "";
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, name, -1, text.data(), size, nullptr, nullptr);
  text.resize(static_cast<std::size_t>(size - 1));  // the NUL
  return text;
}

}  // namespace

std::wstring WideName(const char* name) {
  int size = MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, name, -1, wide.data(), size);
  wide.resize(static_cast<std::size_t>(size - 1));
  return wide;
}

int ErrnoForWindowsError(unsigned long error) {
  struct WindowsError {
    unsigned long error;
    int errno_value;
  };
  constexpr WindowsError kErrors[] = {
      {ERROR_FILE_NOT_FOUND, ENOENT},     {ERROR_PATH_NOT_FOUND, ENOENT},
      {ERROR_INVALID_NAME, ENOENT},       {ERROR_ACCESS_DENIED, EACCES},
      {ERROR_SHARING_VIOLATION, EAGAIN},  {ERROR_LOCK_VIOLATION, EAGAIN},
      {ERROR_WRITE_PROTECT, EROFS},       {ERROR_DISK_FULL, ENOSPC},
      {ERROR_HANDLE_DISK_FULL, ENOSPC},   {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
      {ERROR_OUTOFMEMORY, ENOMEM},        {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
      {ERROR_NOT_SAME_DEVICE, EXDEV},     {ERROR_CRC, EIO},
      {ERROR_INVALID_HANDLE, EBADF},      {ERROR_NOT_SUPPORTED, ENOSYS},
  };
  for (const WindowsError& entry : kErrors) {
    if (entry.error == error) return entry.errno_value;
  }
  // A code outside the table must still give a nonzero value, since callers read 0 as success.
  return EACCES;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // The C runtime's argv is in the ANSI code page, which cannot spell most
  // names; the wide command line can.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  // When the two counts differ, the wide list does not match argv entry for entry, so argv's own
  // bytes are used and the result keeps argc entries.
  if (wide == nullptr || count != argc) {
    if (wide != nullptr) LocalFree(wide);
    arguments.assign(argv, argv + argc);
    return arguments;
  }
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8Name(wide[i]));
  // The pointers and their strings are one allocation, so a single call releases them, after the
  // copies are made.
  LocalFree(wide);
  return arguments;
}

int EnterDirectory(const std::string& name) {
  std::wstring wide = WideName(name.c_str());
  if (_wchdir(wide.c_str()) == 0) return 0;
  // Saved at once, because a later call may overwrite errno.
  int error = errno;
  // Windows refuses a plain file as the directory with EINVAL (or ENOENT);
  // it is reported as what it is.
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = ENOTDIR;
  }
  return error;
}

#else

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

int EnterDirectory(const std::string& name) { return ::chdir(name.c_str()) == 0 ? 0 : errno; }

#endif

}  // namespace quadsheets
