// Output channels: numbered text files that the generator writes through.
//
// A channel writes its text items unchanged and in order, ends lines with
// carriage return and line feed, and counts the characters written since the
// last line end so that a writer can move to a column. Nothing is ever added
// to a file that was not written to it: no line breaks, no end-of-file byte.
// File names are cut at 255 characters and their letters upper-cased.
//
// A channel keeps its bytes in memory and hands them to the host in as few
// writes as possible; every byte written before CloseAll, EndRun or a failure
// report is in its file when that call ends. Every failure (a bad name, a
// channel that is or is not open, any host error) ends the run through
// ReportFailure, and a signal that interrupted the run ends it before the
// next open or hand-over (services/host/interruption.h). Every operation
// first reports a fault of the arithmetic done since the last one
// (services/arithmetic/arithmetic.h), so nothing that a fault would have
// prevented reaches a file.

#ifndef QUADSHEETS_SERVICES_CHANNELS_CHANNELS_H_
#define QUADSHEETS_SERVICES_CHANNELS_CHANNELS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quadsheets {

// Bytes not yet handed to the host.
struct PendingBytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::size_t capacity = 0;
};

struct ChannelEntry {
  std::int16_t number;
  int file;  // the host's handle
  // Characters since the file was opened or since the last line end; the
  // next character lands in column (column + 1). It stops at its maximum, so
  // a line longer than that still counts as past every column.
  std::uint16_t column;
  PendingBytes pending;  // bytes not yet handed to the host
  std::string kept;      // bytes handed over, while closed texts are kept
  std::string name;      // the file's name, as the host knows it
};

// The open channels, newest first.
using ChannelList = std::vector<ChannelEntry>;

// The open channels, for inspection.
const ChannelList& OpenChannels();

// Creates or empties the file `name` and opens it on `channel`. The record
// length has no effect on an output channel.
void OpenOutput(std::string_view name, std::int16_t channel, std::int16_t record_length);

void WriteText(std::int16_t channel, std::string_view text);
void EndLine(std::int16_t channel);

// Writes spaces (and a line end first when the column has passed n) so that
// the next character lands in column n, counted from 1. A column outside 1 to
// 256 counts as column 1.
void MoveToColumn(std::int16_t channel, std::int16_t n);

// Hands every channel's bytes to the host and closes it, newest first.
void CloseAll();

// While on, each channel keeps a copy of the bytes it hands to the host, and
// CloseAll leaves the whole text of every file it closed for ClosedText, so
// that a set's finished texts can be used again once its files are closed.
// REQUIRES: no channel is open.
void KeepClosedTexts(bool keep);

// The whole text of the file that the last CloseAll closed on `channel`;
// empty when it closed none there or texts are not kept.
const std::string& ClosedText(std::int16_t channel);

// Closes every open channel as CloseAll does and ends the process with
// exit status 0, or by the signal that interrupted the run.
[[noreturn]] void EndRun();

// The one-character text of `code`. REQUIRES (else failure 5): 0..255.
std::string CharText(std::int16_t code);

// `count` copies of the character `code`. REQUIRES (else failure 5): code in
// 0..255, count >= 0.
std::string RepeatChar(std::int16_t count, std::int16_t code);

// Closes every channel without reporting further errors and without
// allocating (no closed text is kept): the closing step that OpenOutput
// registers with the report.
void CloseChannelsAfterFailure();

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_CHANNELS_CHANNELS_H_
