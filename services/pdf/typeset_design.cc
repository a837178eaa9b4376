#include "services/pdf/typeset_design.h"

namespace quadsheets {

namespace {

constexpr double kMargin = 36;  // half an inch, on every side
constexpr double kFiveCentimetres = 5 * 72 / 2.54;
constexpr double kTwoAndAHalfCentimetres = 2.5 * 72 / 2.54;

// In the order of TypesetLayout.
constexpr TypesetDesign kDesigns[] = {
    // name, title subtitle heading leading, number equation answer free blank,
    // key header label root, step fraction, least frame
    {"compact", 15, 13, 10, 1.25, 11.5, 11.5, 11.5, 60, 40, 10, 11, 10.5, 10, 1.13, 300, 400},
    {"roomy", 15, 13, 10, 1.25, 11.5, 11.5, 11.5, kFiveCentimetres, kTwoAndAHalfCentimetres, 10, 11,
     10.5, 10, 1.13, 300, 400},
    {"large", 20, 18, 16, 1.5, 16, 16, 16, kFiveCentimetres, kTwoAndAHalfCentimetres, 16, 16, 16,
     16, 1.5, 340, 500},
};

}  // namespace

const TypesetDesign& DesignOf(TypesetLayout layout) {
  return kDesigns[static_cast<int>(layout)];
}

bool TypesetLayoutNamed(std::string_view name, TypesetLayout* layout) {
  for (int i = 0; i < 3; ++i) {
    if (name == kDesigns[i].name) {
      *layout = static_cast<TypesetLayout>(i);
      return true;
    }
  }
  return false;
}

const char* TypesetLayoutNames() { return "'compact', 'roomy' and 'large'"; }

void LeastPaper(TypesetLayout layout, double* width, double* height) {
  const TypesetDesign& design = DesignOf(layout);
  *width = design.least_frame_width + 2 * kMargin;
  *height = design.least_frame_height + 2 * kMargin;
}

bool PaperHoldsLayout(TypesetLayout layout, double width, double height) {
  double least_width = 0, least_height = 0;
  LeastPaper(layout, &least_width, &least_height);
  return width >= least_width && height >= least_height;
}

}  // namespace quadsheets
