// LookUpPaper where the machine has no libpaper (the browser edition): the
// papers libpaper 1.1 knows, with the sizes it reports to the last bit, so a
// PDF's pages are the same as where libpaper is asked. The default paper is
// the one the PAPERSIZE variable names, else A4.

#include <strings.h>

#include <cstdlib>

#include "services/pdf/paper.h"

namespace quadsheets {

namespace {

// The sizes below are hexadecimal floating literals, which fix each double exactly with no decimal
// rounding. For letter, 0x1.32p+9 is (1 + 50/256) * 512 = 612 and 0x1.8cp+9 is (1 + 140/256) * 512
// = 792.
struct KnownPaper {
  const char* name;
  // Not always the shorter side: ledger is 1224 wide and 792 high.
  double width;  // points
  double height;
};

// Must stay a name in the table, or a lookup with neither an argument nor PAPERSIZE would fail.
constexpr char kDefaultPaper[] = "a4";

// libpaper's own table, in its order.
constexpr KnownPaper kPapers[] = {
    {"a4", 0x1.29a34690de093p+9, 0x1.a4f1e3c968944p+9},
    {"letter", 0x1.32p+9, 0x1.8cp+9},
    {"note", 0x1.32p+9, 0x1.8cp+9},
    {"legal", 0x1.32p+9, 0x1.f8p+9},
    {"executive", 0x1.05p+9, 0x1.7ap+9},
    {"halfletter", 0x1.8cp+8, 0x1.32p+9},
    {"halfexecutive", 0x1.7ap+8, 0x1.05p+9},
    {"11x17", 0x1.8cp+9, 0x1.32p+10},
    {"statement", 0x1.8cp+8, 0x1.32p+9},
    {"folio", 0x1.32p+9, 0x1.d4p+9},
    {"quarto", 0x1.31p+9, 0x1.86p+9},
    {"10x14", 0x1.68p+9, 0x1.f8p+9},
    {"ledger", 0x1.32p+10, 0x1.8cp+9},
    {"tabloid", 0x1.8cp+9, 0x1.32p+10},
    {"a0", 0x1.29fdfbf83382ep+11, 0x1.a54c9932d6ecep+11},
    {"a1", 0x1.a4f1e3c968944p+10, 0x1.29fdfbf83382ep+11},
    {"a2", 0x1.29a3468cac4b5p+10, 0x1.a4f1e3c968944p+10},
    {"a3", 0x1.a4f1e3c968944p+9, 0x1.29a3468cac4b5p+10},
    {"a5", 0x1.a3870e1b4bb5ep+8, 0x1.29a34690de093p+9},
    {"a6", 0x1.29a346887a8d6p+8, 0x1.a3870e1b4bb5ep+8},
    {"a7", 0x1.a3870e2c12ad8p+7, 0x1.29a346887a8d6p+8},
    {"a8", 0x1.26cd9b3d07c85p+7, 0x1.a3870e2c12ad8p+7},
    {"a9", 0x1.a3870e2c12ad8p+6, 0x1.26cd9b3d07c85p+7},
    {"a10", 0x1.26cd9b1b79d91p+6, 0x1.a3870e2c12ad8p+6},
    {"b0", 0x1.6254a95208e15p+11, 0x1.f5060c1765775p+11},
    {"b1", 0x1.f5060c1765775p+10, 0x1.6254a95208e15p+11},
    {"b2", 0x1.6254a95421c04p+10, 0x1.f5060c1765775p+10},
    {"b3", 0x1.f450a14057082p+9, 0x1.6254a95421c04p+10},
    {"b4", 0x1.6254a94ff0026p+9, 0x1.f450a14057082p+9},
    {"b5", 0x1.f2e5cb9a9da59p+8, 0x1.6254a94ff0026p+9},
    {"b6", 0x1.6254a958537e3p+8, 0x1.f2e5cb9a9da59p+8},
    {"b7", 0x1.f2e5cb9a9da59p+7, 0x1.6254a958537e3p+8},
    {"b8", 0x1.5f7efdeb52c9dp+7, 0x1.f2e5cb9a9da59p+7},
    {"b9", 0x1.f2e5cb790fb65p+6, 0x1.5f7efdeb52c9dp+7},
    {"b10", 0x1.5f7efe0ce0b91p+6, 0x1.f2e5cb790fb65p+6},
    {"c2", 0x1.449122467be55p+10, 0x1.cb366cdaf4adcp+10},
    {"c3", 0x1.cb366cdaf4adcp+9, 0x1.449122467be55p+10},
    {"c4", 0x1.449122424a277p+9, 0x1.cb366cdaf4adcp+9},
    {"c5", 0x1.cb366cd29131fp+8, 0x1.449122424a277p+9},
    {"c6", 0x1.43264c942d491p+8, 0x1.cb366cd29131fp+8},
    {"c7", 0x1.cb366cd29131fp+7, 0x1.43264c942d491p+8},
    {"c8", 0x1.43264c942d491p+7, 0x1.cb366cd29131fp+7},
    {"DL", 0x1.37cf9f44d4456p+8, 0x1.37cf9f3c70c99p+9},
    {"Comm10", 0x1.29p+8, 0x1.56p+9},
    {"Monarch", 0x1.17p+8, 0x1.0ep+9},
    {"archE", 0x1.44p+11, 0x1.bp+11},
    {"archD", 0x1.bp+10, 0x1.44p+11},
    {"archC", 0x1.44p+10, 0x1.bp+10},
    {"archB", 0x1.bp+9, 0x1.44p+10},
    {"archA", 0x1.44p+9, 0x1.bp+9},
    {"flsa", 0x1.32p+9, 0x1.d4p+9},
    {"flse", 0x1.32p+9, 0x1.d4p+9},
    {"csheet", 0x1.32p+10, 0x1.8cp+10},
    {"dsheet", 0x1.8cp+10, 0x1.32p+11},
    {"esheet", 0x1.32p+11, 0x1.8cp+11},
};

}  // namespace

// Settles which name to look for in size->name, then scans the table for it. On failure size->name
// still holds the name that was tried, which may have come from PAPERSIZE, while the width and
// height are left as the caller had them.
bool LookUpPaper(const std::string& name, PaperSize* size) {
  size->name = name;
  // A name given by the caller wins, and the environment is then not read at all.
  if (size->name.empty()) {
    const char* variable = std::getenv("PAPERSIZE");
    // A variable set to nothing counts as unset. One that names an unknown paper does not fall
    // back to the default: the lookup returns false.
    size->name = variable != nullptr && variable[0] != '\0' ? variable : kDefaultPaper;
  }
  for (const KnownPaper& paper : kPapers) {
    // Case is ignored, and a match replaces the caller's spelling with the table's: "LETTER" comes
    // back as "letter", 612 by 792.
    if (strcasecmp(paper.name, size->name.c_str()) == 0) {
      *size = {paper.name, paper.width, paper.height};
      return true;
    }
  }
  return false;
}

}  // namespace quadsheets
