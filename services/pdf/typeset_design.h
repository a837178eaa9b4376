// How roomy the typeset pages are: the layouts a run may choose with
// --layout (compact, the default; roomy; large), each a row of sizes in
// points. The pages are set at these sizes on every paper and never scaled:
// a paper that holds less takes more pages. Every layout promises:
//   - compact: a sheet's problems and answer lines at 11 points or more, the
//     key's values and the worked solutions' steps at 10 or more, at least
//     60 points (2 cm) of free height under every problem;
//   - roomy: as compact, with at least 5 cm of free height under every
//     problem and answer blanks at least 2.5 cm wide;
//   - large: every text at 16 points or more, exponents the size of 11-point
//     digits or more, baselines at least 1.5 times the size apart, at least
//     5 cm of free height under every problem.
// An exponent's 2 is the text fonts' superscript two, set larger than its
// line so that its digit stands at least 70 % of the line's digits' height.
// Each layout needs a page of at least kLeastFrame inside the margins.

#ifndef QUADSHEETS_SERVICES_PDF_TYPESET_DESIGN_H_
#define QUADSHEETS_SERVICES_PDF_TYPESET_DESIGN_H_

#include <string_view>

namespace quadsheets {

enum class TypesetLayout : unsigned char { kCompact, kRoomy, kLarge };

struct TypesetDesign {
  const char* name;  // as --layout spells it
  // Every heading: its title's two parts, and its other words (the note,
  // the Name, Date and Class lines, the instructions).
  double title_size, subtitle_size, heading_size;
  double leading;  // baseline distance of lines of text, of their size
  // A sheet.
  double number_size, equation_size, answer_size;
  double least_free_height;  // under each problem, points
  double least_blank_width;  // each answer blank
  // The key.
  double key_header_size, key_label_size, key_root_size;
  // The worked solutions: each step's size, and how far apart a stacked
  // fraction's numerator and denominator baselines stand, in ems (as far
  // as lines of text in large print).
  double step_size, step_fraction_apart;
  // The least frame (the page inside half-inch margins) the layout's widest
  // line and tallest block fit in.
  double least_frame_width, least_frame_height;
};

// The design of `layout`.
const TypesetDesign& DesignOf(TypesetLayout layout);

// The layout named `name` (lower case, exactly). Returns false for no
// such layout.
bool TypesetLayoutNamed(std::string_view name, TypesetLayout* layout);

// The names of the layouts for a message: "'compact', 'roomy' and 'large'".
const char* TypesetLayoutNames();

// Whether a page of `width` by `height` points (the paper) holds the
// layout's least frame inside its margins.
bool PaperHoldsLayout(TypesetLayout layout, double width, double height);

// The least paper, in points, that holds `layout`.
void LeastPaper(TypesetLayout layout, double* width, double* height);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_PDF_TYPESET_DESIGN_H_
