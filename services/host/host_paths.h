// Names of files and folders as the host takes them. Inside the program
// every name is UTF-8, as the command line gives it on POSIX hosts; on
// Windows the command line is read in its wide form and turned into UTF-8,
// and every name is turned back into the wide form for the host's wide
// functions, so a folder named in any language is written into.

#ifndef QUADSHEETS_SERVICES_HOST_HOST_PATHS_H_
#define QUADSHEETS_SERVICES_HOST_HOST_PATHS_H_

#include <string>
#include <vector>

namespace quadsheets {

// The program's arguments, argv[0] first, each in UTF-8. On POSIX hosts
// they are argv's bytes as given.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Makes the folder `name` the current directory. Returns 0 or the host's
// error number: ENOTDIR when `name` is a file that is not a folder.
int EnterDirectory(const std::string& name);

#if defined(_WIN32)
// `name`, UTF-8, in the wide form; a byte sequence that is not UTF-8 gives
// the replacement character in its place.
std::wstring WideName(const char* name);

// The errno value that stands for the Windows error `error` (GetLastError).
int ErrnoForWindowsError(unsigned long error);
#endif

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_HOST_HOST_PATHS_H_
