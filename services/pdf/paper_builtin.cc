// LookUpPaper without libpaper: the sizes of paper_sizes.h, and the default
// paper from PAPERSIZE, else on Windows from the user's locale (Letter or
// A4, as the system's own programs print), else libpaper's own default. No
// file names the paper here: under Wine the host's /etc/papersize would
// otherwise decide a Windows program's paper.

#include <cstdlib>
#include <string>

#include "services/pdf/paper.h"
#include "services/pdf/paper_sizes.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace quadsheets {

namespace {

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
#else
std::string LocalePaperName() { return ""; }
#endif

std::string DefaultPaperName() {
  const char* variable = std::getenv("PAPERSIZE");
  if (variable != nullptr && variable[0] != '\0') return variable;
  std::string locale = LocalePaperName();
  return locale.empty() ? kFallbackPaper : locale;
}

}  // namespace

bool LookUpPaper(const std::string& name, PaperSize* size) {
  size->name = name.empty() ? DefaultPaperName() : name;
  const PaperEntry* paper = FindPaper(size->name);
  if (paper == nullptr) return false;
  size->name = paper->name;
  size->width = paper->width;
  size->height = paper->height;
  return true;
}

}  // namespace quadsheets
