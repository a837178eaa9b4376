/*
 * Turns one step of a worked solution into a single string by walking its items in order and
 * appending the spelling of each, so that tests can compare whole steps as text. Spellings that
 * depend on the form wanted come from the caller; the rest are fixed here, and nothing is kept
 * between calls.
 */
#include "tests/step_text.h"

#include <cstdlib>

namespace quadsheets_test {

std::string StepText(const quadsheets::SolutionStep& step, const StepSpelling& spelling) {
  using quadsheets::MathKind;
  std::string text;
  for (int i = 0; i < step.count; ++i) {
    const quadsheets::MathItem& item = step.item[i];
    switch (item.kind) {
      case MathKind::kNumber: text += std::to_string(item.value); break;
      case MathKind::kDecimal: {
        // The value counts thousandths when places is 3 and hundredths otherwise. The sign is
        // added apart from the digits, because a whole part of 0 would lose it: -50 gives "-", "0"
        // and "50", so "-0.50".
        long scale = item.places == 3 ? 1000 : 100;
        long magnitude = std::labs(item.value);
        std::string fraction = std::to_string(magnitude % scale);
        // Puts back the zeros that a remainder drops: 105 hundredths leave 5, which becomes "05"
        // for "1.05".
        fraction.insert(0, static_cast<std::size_t>(item.places) - fraction.size(), '0');
        text += (item.value < 0 ? "-" : "") + std::to_string(magnitude / scale) + "." + fraction;
        break;
      }
      case MathKind::kRatio:
        text += std::to_string(item.value) + "/" + std::to_string(item.under);
        break;
      case MathKind::kSurd:
        // A factor or denominator of 1 is left out, so "√7" and not "1√7/1".
        if (item.value != 1) text += std::to_string(item.value);
        text += "√" + std::to_string(item.radicand);
        if (item.under != 1) text += "/" + std::to_string(item.under);
        break;
      case MathKind::kRootOfRatio:
        text += spelling.root_of_ratio_bracketed ? "√(" : "√";
        text += std::to_string(item.value) + "/" + std::to_string(item.under);
        if (spelling.root_of_ratio_bracketed) text += ")";
        break;
      case MathKind::kLetter: text += item.letter; break;
      case MathKind::kDelta: text += spelling.delta; break;
      case MathKind::kSign: text += item.letter; break;
      case MathKind::kSignPlusMinus: case MathKind::kPlusMinus: text += "±"; break;
      case MathKind::kPlus: text += "+"; break;
      case MathKind::kMinus: text += "-"; break;
      case MathKind::kTimes: text += "×"; break;
      case MathKind::kSquared: text += "^2"; break;
      case MathKind::kOpen: text += "("; break;
      case MathKind::kClose: text += ")"; break;
      case MathKind::kFractionOver: text += "{"; break;
      case MathKind::kFractionUnder: text += "/"; break;
      case MathKind::kFractionEnd: text += "}"; break;
      case MathKind::kEquals: text += "="; break;
      case MathKind::kApprox: text += "≈"; break;
      case MathKind::kRoundsTo: text += "→"; break;
      case MathKind::kOr: text += spelling.or_word; break;
    }
  }
  return text;
}

}  // namespace quadsheets_test
