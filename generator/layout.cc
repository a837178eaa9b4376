#include "generator/layout.h"

#include <string>

#include "generator/routines.h"
#include "generator/state.h"
#include "services/arithmetic/arithmetic.h"
#include "services/channels/channels.h"
#include "services/text/number_text.h"
#include "services/text/picture.h"

namespace quadsheets {

namespace {

constexpr char kHyphen = 45;
constexpr int kNameRuleLength = 20;
constexpr std::string_view kLabelSpaces = "              ";  // fourteen

void EmptyLine(std::int16_t channel) {
  WriteText(channel, "");
  EndLine(channel);
}

// 10q + offset, in the working format.
Extended SheetNumber(Extended offset) { return Extended(10) * Widen(state.q) + offset; }

}  // namespace

std::string CollectionNote(const RunOptions& options) {
  if (options.IsDefaultCollection()) return "";
  return "Seed " + std::to_string(*options.seed);
}

void WriteKeyHeader(std::string_view collection) {
  CountFrom(state.k, 1, 3, [] { EmptyLine(kKeyChannel); });
  WriteText(kKeyChannel, "Math Quiz");
  MoveToColumn(kKeyChannel, 18);
  WriteText(kKeyChannel, "Unfactorable Quadratic Equations");
  MoveToColumn(kKeyChannel, 59);
  WriteText(kKeyChannel, "Answer Keys");
  WriteValue(kKeyChannel, SheetNumber(Extended(0)));
  WriteText(kKeyChannel, "-");
  WriteValue(kKeyChannel, SheetNumber(Extended(9)));
  EndLine(kKeyChannel);
  WriteText(kKeyChannel, collection);
  EndLine(kKeyChannel);
  CountFrom(state.k, 0, 9, [] {
    WritePicture(kKeyChannel, kSheetNumberPicture, SheetNumber(Widen(state.k)));
  });
  EndLine(kKeyChannel);
  CountFrom(state.k, 0, 9, [] { WriteText(kKeyChannel, "------- "); });
  EndLine(kKeyChannel);
  EmptyLine(kKeyChannel);
}

void WriteSheetHeader(std::string_view collection) {
  std::int16_t channel = SheetChannel();
  WriteText(channel, "Math Quiz");
  MoveToColumn(channel, 15);
  WriteText(channel, "Unfactorable Quadratic Equations #");
  WriteText(channel, NumText(Narrow(SheetNumber(Widen(state.j) - Extended(1)))));
  MoveToColumn(channel, 55);
  WriteText(channel, "Name");
  EndLine(channel);
  // The default run makes no call here, so its failure locations stay too.
  if (!collection.empty()) WriteText(channel, collection);
  MoveToColumn(channel, 59);
  WriteText(channel, RepeatChar(kNameRuleLength, kHyphen));
  EndLine(channel);
  EmptyLine(channel);
  WriteText(channel, "Find the root(s) of the following quadratic equations:");
  EndLine(channel);
  WriteText(channel, "  Round answers to the nearest hundredth");
  EndLine(channel);
  EmptyLine(channel);
  EmptyLine(channel);
}

void RunProblemBlock(const ProblemForm& form, bool last_problem) {
  // Both texts are made once for the block, in fixed buffers.
  LineText exponent_line;
  exponent_line.Append(static_cast<std::size_t>(form.exponent_spaces), ' ');
  exponent_line.Append("2");
  LineText label;
  label.Append(form.label_start);
  label.Append(kLabelSpaces);
  label.Append(form.label_tail);
  // The problem line of each sheet is made whole, then written in one piece;
  // the key rows are collected sheet by sheet and written after the tenth.
  LineText line;
  LineText first_row;
  state.SecondRow.Clear();
  CountFrom(state.j, 1, 10, [&] {
    std::int16_t channel = SheetChannel();
    WriteText(channel, exponent_line.View());
    EndLine(channel);
    for (SetupStep step : form.setup) {
      if (step == nullptr) break;
      step();
    }
    line.Clear();
    line.Append(label.View());
    for (const LineItem& item : form.items) {
      if (item.number != Coefficient::kNone) {
        AppendNumText(line, CoefficientValue(item.number));
      } else if (!item.text.empty()) {
        line.Append(item.text);
      } else {
        break;
      }
    }
    WriteText(channel, line.View());
    EndLine(channel);
    AnswerBlank();
    // Both roots first, then both fields: the two computations do not wait
    // for each other, and nothing is written between them.
    float first = KeyValueOf(form.first_row);
    float second = KeyValueOf(form.second_row);
    AppendPictureText(first_row, state.KeyFormat, first);
    AppendPictureText(state.SecondRow, state.KeyFormat, second);
    if (last_problem) WriteText(channel, CharText(kFormFeed));
  });
  WriteText(kKeyChannel, first_row.View());
  EndLine(kKeyChannel);
  WriteText(kKeyChannel, state.SecondRow.View());
  EndLine(kKeyChannel);
  if (!last_problem) EmptyLine(kKeyChannel);
}

}  // namespace quadsheets
