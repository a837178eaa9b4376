/*
 * Keeps a constant table of page sizes in points and hands it out whole or one entry at a time by
 * name. A lookup walks the table from the top, comparing names character by character with ASCII
 * capitals folded, so it allocates nothing. Both functions give out views into the table itself,
 * which lasts as long as the program.
 */
#include "services/pdf/paper_sizes.h"

namespace quadsheets {

namespace {

// The table built into Debian's libpaper 1.1, entry by entry.
constexpr PaperEntry kPapers[] = {
    {"a4", 595.275591, 841.889764},
    {"letter", 612, 792},
    {"note", 612, 792},
    {"legal", 612, 1008},
    {"executive", 522, 756},
    {"halfletter", 396, 612},
    {"halfexecutive", 378, 522},
    {"11x17", 792, 1224},
    {"statement", 396, 612},
    {"folio", 612, 936},
    {"quarto", 610, 780},
    {"10x14", 720, 1008},
    {"ledger", 1224, 792},
    {"tabloid", 792, 1224},
    {"a0", 2383.937008, 3370.393701},
    {"a1", 1683.779528, 2383.937008},
    {"a2", 1190.551181, 1683.779528},
    {"a3", 841.889764, 1190.551181},
    {"a5", 419.527559, 595.275591},
    {"a6", 297.637795, 419.527559},
    {"a7", 209.76378, 297.637795},
    {"a8", 147.401575, 209.76378},
    {"a9", 104.88189, 147.401575},
    {"a10", 73.700787, 104.88189},
    {"b0", 2834.645669, 4008.188976},
    {"b1", 2004.094488, 2834.645669},
    {"b2", 1417.322835, 2004.094488},
    {"b3", 1000.629921, 1417.322835},
    {"b4", 708.661417, 1000.629921},
    {"b5", 498.897638, 708.661417},
    {"b6", 354.330709, 498.897638},
    {"b7", 249.448819, 354.330709},
    {"b8", 175.748031, 249.448819},
    {"b9", 124.724409, 175.748031},
    {"b10", 87.874016, 124.724409},
    {"c2", 1298.267717, 1836.850394},
    {"c3", 918.425197, 1298.267717},
    {"c4", 649.133858, 918.425197},
    {"c5", 459.212598, 649.133858},
    {"c6", 323.149606, 459.212598},
    {"c7", 229.606299, 323.149606},
    {"c8", 161.574803, 229.606299},
    {"DL", 311.811024, 623.622047},
    {"Comm10", 297, 684},
    {"Monarch", 279, 540},
    {"archE", 2592, 3456},
    {"archD", 1728, 2592},
    {"archC", 1296, 1728},
    {"archB", 864, 1296},
    {"archA", 648, 864},
    {"flsa", 612, 936},
    {"flse", 612, 936},
    {"csheet", 1224, 1584},
    {"dsheet", 1584, 2448},
    {"esheet", 2448, 3168},
};

// Unlike std::tolower, this ignores the locale and accepts negative chars; bytes outside A to Z
// come back unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  // Equal lengths keep b[i] in range below, and stop "a1" from matching "a10".
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::span<const PaperEntry> KnownPapers() { return kPapers; }

const PaperEntry* FindPaper(std::string_view name) {
  for (const PaperEntry& paper : kPapers) {
    // The loop variable is a reference, so the address returned is the table entry's and stays
    // valid after the loop.
    if (SameName(paper.name, name)) return &paper;
  }
  // An empty name ends here too, since no entry has one.
  return nullptr;
}

}  // namespace quadsheets
