// The machine's default paper (paper.h): PAPERSIZE, the paper file of
// PAPERCONF or /etc/papersize on Linux, the user's locale on Windows; and
// the lookup of a paper's name in the table of paper_sizes.h.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "services/host/quoting.h"
#include "services/pdf/paper.h"
#include "services/pdf/paper_sizes.h"

#if defined(_WIN32)
#include <windows.h>
#elif !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define QUADSHEETS_PAPER_FILE 1
#endif

namespace quadsheets {

namespace {

// The value of the variable `name`, "" when it is unset or empty.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

#if defined(_WIN32)
// The paper of the user's locale, or "" when it is none of the table's.
std::string LocalePaperName() {
  struct LocalePaper {
    DWORD code;  // LOCALE_IPAPERSIZE: the printer's DMPAPER_ number
    const char* name;
  };
  constexpr LocalePaper kLocalePapers[] = {
      {DMPAPER_LETTER, "letter"}, {DMPAPER_LEGAL, "legal"}, {DMPAPER_A3, "a3"},
      {DMPAPER_A4, "a4"},         {DMPAPER_A5, "a5"},
  };
  DWORD code = 0;
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_IPAPERSIZE | LOCALE_RETURN_NUMBER,
                      reinterpret_cast<LPWSTR>(&code), sizeof code / sizeof(WCHAR)) == 0) {
    return "";
  }
  for (const LocalePaper& paper : kLocalePapers) {
    if (paper.code == code) return paper.name;
  }
  return "";
}
#endif

#if QUADSHEETS_PAPER_FILE
constexpr char kSystemPaperFile[] = "/etc/papersize";

// The white space that separates words, as the C locale has it.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Whether `text` holds a word that does not start a comment, and the first
// such in `word`. A word ends at white space; a '#' where a word would
// start makes the rest of its line a comment. The name is what precedes a
// NUL in the word, so a word that starts with one names the empty name.
bool FirstWord(const std::string& text, std::string* word) {
  std::size_t at = 0;
  while (at < text.size()) {
    char c = text[at];
    if (c == '#') {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) return false;
      at = end + 1;
    } else if (IsSpace(c)) {
      ++at;
    } else {
      std::size_t end = at;
      while (end < text.size() && !IsSpace(text[end])) ++end;
      *word = text.substr(at, end - at);
      *word = word->substr(0, word->find('\0'));
      return true;
    }
  }
  return false;
}

// Reads the paper file at `path` into `text`. Returns false when it does
// not exist (it names no paper), else true with "" or the reason in
// `problem`.
bool ReadPaperFile(const std::string& path, std::string* text, std::string* problem) {
  auto refuse = [&](const std::string& why) {
    *problem = "cannot take the paper from " + Quote(path) + ": " + why;
    return true;
  };
  // Looked at first, so a FIFO or a device is never opened at all.
  struct stat before;
  if (stat(path.c_str(), &before) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return refuse(std::strerror(errno));
  }
  if (!S_ISREG(before.st_mode)) return refuse("not a regular file");
  if (before.st_size > kMostPaperFileBytes) {
    return refuse("larger than " + std::to_string(kMostPaperFileBytes) + " bytes");
  }
  // Opened without waiting, and looked at again: what was a regular file
  // a moment ago may have been replaced by something else.
  int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return refuse(std::strerror(errno));
  }
  struct stat after;
  if (fstat(file, &after) != 0 || !S_ISREG(after.st_mode) || after.st_dev != before.st_dev ||
      after.st_ino != before.st_ino) {
    close(file);
    return refuse("not a regular file");
  }
  char buffer[kMostPaperFileBytes + 1];
  std::size_t have = 0;
  while (have < sizeof buffer) {
    ssize_t got = read(file, buffer + have, sizeof buffer - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int error = errno;
      close(file);
      return refuse(std::strerror(error));
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  close(file);
  if (have > static_cast<std::size_t>(kMostPaperFileBytes)) {
    return refuse("larger than " + std::to_string(kMostPaperFileBytes) + " bytes");
  }
  text->assign(buffer, have);
  return true;
}
#endif

// The machine's paper's name as it was written where it was found.
std::string WrittenDefaultPaperName(std::string* problem) {
  std::string variable = Variable("PAPERSIZE");
  if (!variable.empty()) return variable;
#if defined(_WIN32)
  std::string locale = LocalePaperName();
  if (!locale.empty()) return locale;
#elif QUADSHEETS_PAPER_FILE
  std::string path = Variable("PAPERCONF");
  if (path.empty()) path = kSystemPaperFile;
  std::string text;
  if (ReadPaperFile(path, &text, problem)) {
    if (!problem->empty()) return "";
    // A file without a word (empty, or comments alone) names no paper.
    std::string word;
    if (FirstWord(text, &word)) return word;
  }
#endif
  return kFallbackPaper;
}

}  // namespace

std::string DefaultPaperName(std::string* problem) {
  problem->clear();
  std::string name = WrittenDefaultPaperName(problem);
  const PaperEntry* paper = FindPaper(name);
  return paper != nullptr ? paper->name : name;
}

std::string LookUpPaper(const std::string& name, PaperSize* size) {
  std::string problem;
  size->name = name.empty() ? DefaultPaperName(&problem) : name;
  if (!problem.empty()) return problem;
  const PaperEntry* paper = FindPaper(size->name);
  if (paper == nullptr) return "unknown paper " + Quote(size->name) + "; try 'a4' or 'letter'";
  size->name = paper->name;
  size->width = paper->width;
  size->height = paper->height;
  return "";
}

}  // namespace quadsheets
