#include "services/channels.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#include "services/failure.h"
#include "services/host_errors.h"
#include "services/host_files.h"

namespace quadsheets {

namespace {

constexpr std::size_t kLongestName = 255;
constexpr std::size_t kHighestTarget = 255;  // the column index of column 256
// A channel hands its bytes to the host when this many are pending, and at
// the latest when it is closed.
constexpr std::size_t kPendingLimit = 64 * 1024;
constexpr std::uint16_t kColumnLimit = std::numeric_limits<std::uint16_t>::max();

ChannelList channels;
bool keep_closed_texts = false;
// The texts of the files the last CloseAll closed, by channel.
std::vector<std::pair<std::int16_t, std::string>> closed_texts;
// The entry found last; writes come in runs to one channel. Reset whenever
// the list changes.
ChannelEntry* last_found = nullptr;

ChannelEntry* FindChannel(std::int16_t number) {
  if (last_found != nullptr && last_found->number == number) return last_found;
  for (ChannelEntry& entry : channels) {
    if (entry.number == number) return last_found = &entry;
  }
  return nullptr;
}

ChannelEntry& OpenChannel(std::int16_t number) {
  ChannelEntry* entry = FindChannel(number);
  if (entry == nullptr) ReportFailure(kChannelNotOpen);
  return *entry;
}

void AdvanceColumn(ChannelEntry& entry, std::size_t characters) {
  std::size_t column = entry.column + characters;
  entry.column = static_cast<std::uint16_t>(std::min<std::size_t>(column, kColumnLimit));
}

// Hands the pending bytes to the host. Returns 0 or the failure code.
FailureCode Flush(ChannelEntry& entry) {
  HostFiles& host = CurrentHostFiles();
  const char* data = entry.pending.data();
  std::size_t size = entry.pending.size();
  FailureCode code = 0;
  if (size != 0) {
    std::size_t written = 0;
    int error = host.Write(entry.file, data, size, &written);
    if (error != 0) {
      code = FailureCodeForHostError(error);
    } else if (written < size) {
      code = kShortWrite;
    }
    if (keep_closed_texts) entry.kept.append(data, size);
    if (code != 0) NoteHostFailure("write", entry.name, error);
  }
  entry.pending.clear();
  return code;
}

// Flushes and closes one channel; the handle is released in every case.
// Returns 0 or the first failure code.
FailureCode CloseEntry(ChannelEntry& entry) {
  FailureCode code = Flush(entry);
  int error = CurrentHostFiles().Close(entry.file);
  if (code == 0 && error != 0) {
    code = FailureCodeForHostError(error);
    NoteHostFailure("close", entry.name, error);
  }
  return code;
}

// Hands the pending bytes to the host once there are enough of them.
void LimitPending(ChannelEntry& entry) {
  if (entry.pending.size() >= kPendingLimit) {
    FailureCode code = Flush(entry);
    if (code != 0) ReportFailure(code);
  }
}

void Append(ChannelEntry& entry, std::string_view bytes) {
  entry.pending.append(bytes);
  LimitPending(entry);
}

// Carriage return and line feed; the next character lands in column 1.
void NewLine(ChannelEntry& entry) {
  entry.column = 0;
  Append(entry, "\r\n");
}

}  // namespace

const ChannelList& OpenChannels() { return channels; }

void OpenOutput(std::string_view name, std::int16_t channel, std::int16_t /*record_length*/) {
  CountServiceCall();
  std::string file_name(name.substr(0, kLongestName));
  for (char& c : file_name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // A NUL byte would silently cut the name short at the host.
  if (file_name.empty() || file_name.find_first_of(std::string_view("*?\0", 3)) != std::string::npos) {
    ReportFailure(kBadFileName);
  }
  if (FindChannel(channel) != nullptr) ReportFailure(kChannelAlreadyOpen);
  int file = -1;
  int error = CurrentHostFiles().Open(file_name.c_str(), &file);
  if (error != 0) {
    NoteHostFailure("create", file_name, error);
    ReportFailure(FailureCodeForHostError(error));
  }
  ChannelEntry entry{channel, file, 0, std::string(), std::string(), std::move(file_name)};
  entry.pending.reserve(4096);
  channels.insert(channels.begin(), std::move(entry));
  last_found = nullptr;
}

void WriteText(std::int16_t channel, std::string_view text) {
  CountServiceCall();
  ChannelEntry& entry = OpenChannel(channel);
  if (text.empty()) return;
  AdvanceColumn(entry, text.size());
  Append(entry, text);
}

void EndLine(std::int16_t channel) {
  CountServiceCall();
  NewLine(OpenChannel(channel));
}

void MoveToColumn(std::int16_t channel, std::int16_t n) {
  CountServiceCall();
  int requested = n - 1;
  std::size_t target = (requested < 0 || static_cast<std::size_t>(requested) > kHighestTarget)
                           ? 0
                           : static_cast<std::size_t>(requested);
  ChannelEntry& entry = OpenChannel(channel);
  if (target < entry.column) NewLine(entry);
  std::size_t spaces = target - entry.column;
  if (spaces == 0) return;
  entry.column = static_cast<std::uint16_t>(target);
  entry.pending.append(spaces, ' ');
  LimitPending(entry);
}

void CloseAll() {
  CountServiceCall();
  closed_texts.clear();
  while (!channels.empty()) {
    ChannelEntry entry = std::move(channels.front());
    channels.erase(channels.begin());
    last_found = nullptr;
    FailureCode code = CloseEntry(entry);
    if (code != 0) ReportFailure(code);
    if (keep_closed_texts) closed_texts.emplace_back(entry.number, std::move(entry.kept));
  }
}

void KeepClosedTexts(bool keep) { keep_closed_texts = keep; }

const std::string& ClosedText(std::int16_t channel) {
  static const std::string kNone;
  for (const auto& [number, text] : closed_texts) {
    if (number == channel) return text;
  }
  return kNone;
}

void EndRun() {
  CountServiceCall();
  CloseAll();
  std::exit(0);
}

std::string CharText(std::int16_t code) {
  CountServiceCall();
  if (code < 0 || code > 255) ReportFailure(kInvalidArgument);
  return std::string(1, static_cast<char>(code));
}

std::string RepeatChar(std::int16_t count, std::int16_t code) {
  CountServiceCall();
  if (code < 0 || code > 255 || count < 0) ReportFailure(kInvalidArgument);
  return std::string(static_cast<std::size_t>(count), static_cast<char>(code));
}

void CloseChannelsAfterFailure() {
  for (ChannelEntry& entry : channels) CloseEntry(entry);
  channels.clear();
  last_found = nullptr;
}

}  // namespace quadsheets
