/*
 * Resolves a paper name, or the system's default for an empty one, to libpaper's spelling and size
 * in points.
 */
#include "services/pdf/paper.h"

#include <paper.h>

#include <cstdlib>

namespace quadsheets {

bool LookUpPaper(const std::string& name, PaperSize* size) {
  paperinit();
  size->name = name;
  if (size->name.empty()) {
    char* system_name = systempapername();
    size->name = system_name != nullptr ? system_name : defaultpapername();
    // The caller owns systempapername's string; freeing null is harmless.
    std::free(system_name);
  }
  const struct paper* paper = paperinfo(size->name.c_str());
  bool known = paper != nullptr;
  // An unknown name leaves width and height untouched, but size->name already holds the name
  // tried.
  if (known) {
    size->name = papername(paper);
    size->width = paperpswidth(paper);
    size->height = paperpsheight(paper);
  }
  paperdone();
  return known;
}

}  // namespace quadsheets
