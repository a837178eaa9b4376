// RunProgram on Windows: CreateProcess, with the console streams sent to
// files. The program, its arguments and its directory are UTF-8, given to
// the wide CreateProcessW.

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>

#include "tests/support.h"

namespace quadsheets_test {

namespace {

// One argument as the C runtime's command-line parser reads it back:
// quoted, a quote escaped, and backslashes doubled where a quote follows.
std::string Quoted(const std::string& arg) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

HANDLE Inheritable(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, TRUE};
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::wstring Wide(const std::string& text) {
  int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), size);
  wide.resize(wide.size() - 1);
  return wide;
}

// The file as text: CR LF read as LF.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir, ChildSetup setup, int timeout_seconds) {
  if (setup.out != Sink::kCaptured || setup.err != Sink::kCaptured ||
      setup.file_size_limit >= 0) {
    ADD_FAILURE() << "a child setup that only a POSIX host offers";
    return {};
  }
  TempDir capture;
  std::string out_path = capture / "out", err_path = capture / "err";
  std::string command_line = Quoted(program);
  for (const std::string& arg : args) command_line += " " + Quoted(arg);
  std::wstring wide_command_line = Wide(command_line);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = Inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
  startup.hStdOutput = Inheritable(out_path, GENERIC_WRITE, CREATE_ALWAYS);
  startup.hStdError = Inheritable(err_path, GENERIC_WRITE, CREATE_ALWAYS);
  PROCESS_INFORMATION process = {};
  ProcessResult result;
  // Wine, busy with many processes at once, now and then fails to start
  // one with ERROR_INTERNAL_ERROR; that start is tried again.
  bool started = false;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    started = CreateProcessW(Wide(program).c_str(), wide_command_line.data(), nullptr, nullptr,
                             TRUE, 0, nullptr, Wide(dir).c_str(), &startup, &process);
    if (!started && GetLastError() != ERROR_INTERNAL_ERROR) break;
    if (!started) Sleep(50);
  }
  if (started) {
    DWORD status = 0;
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeout_seconds) * 1000) !=
        WAIT_OBJECT_0) {
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, INFINITE);
      ADD_FAILURE() << program << " still ran after " << timeout_seconds << " s";
    } else if (GetExitCodeProcess(process.hProcess, &status)) {
      result.exit_status = static_cast<int>(status);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    ADD_FAILURE() << "CreateProcess of " << program << " failed: " << GetLastError();
  }
  CloseHandle(startup.hStdInput);
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  result.out = ReadText(out_path);
  result.err = ReadText(err_path);
  result.raw_out = ReadFile(out_path);
  result.raw_err = ReadFile(err_path);
  return result;
}

// A run's lock on Windows: its hidden file in the directory, open to no
// other process, deleted when its last handle closes.
HeldDirectoryLock::HeldDirectoryLock(const std::string& dir) {
  HANDLE lock = CreateFileA((dir + "\\ROOTWK.LCK").c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (lock == INVALID_HANDLE_VALUE) return;
  handle_ = reinterpret_cast<std::intptr_t>(lock);
  held_ = true;
}

HeldDirectoryLock::~HeldDirectoryLock() {
  if (held_) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace quadsheets_test
