#include "services/channels/channels.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "services/arithmetic/arithmetic.h"
#include "services/host/failure.h"
#include "services/host/host_errors.h"
#include "services/host/host_files.h"
#include "services/channels/short_text.h"

namespace quadsheets {

namespace {

constexpr std::size_t kLongestName = 255;
constexpr std::size_t kHighestTarget = 255;  // the column index of column 256
// A channel hands its bytes to the host when this many are pending, and at
// the latest when it is closed. It starts with room for a whole sheet and
// grows once for a key: each page of memory a run touches first costs it
// more than copying a key's first half.
constexpr std::size_t kPendingLimit = 64 * 1024;
constexpr std::size_t kFirstCapacity = 2048;
constexpr std::uint16_t kColumnLimit = std::numeric_limits<std::uint16_t>::max();

ChannelList channels;
bool keep_closed_texts = false;
// The texts of the files the last CloseAll closed, by channel.
std::vector<std::pair<std::int16_t, std::string>> closed_texts;
// The entries of the channels 0 to kDirectChannels - 1, found without a
// search (the generator's channels are 1 to 12). Rebuilt whenever the list
// changes.
constexpr int kDirectChannels = 16;
std::array<ChannelEntry*, kDirectChannels> direct{};

void ListChanged() {
  direct.fill(nullptr);
  for (ChannelEntry& entry : channels) {
    if (entry.number >= 0 && entry.number < kDirectChannels) direct[entry.number] = &entry;
  }
}

ChannelEntry* FindChannel(std::int16_t number) {
  if (number >= 0 && number < kDirectChannels) return direct[number];
  for (ChannelEntry& entry : channels) {
    if (entry.number == number) return &entry;
  }
  return nullptr;
}

// The entry of an open channel, after the arithmetic since the last
// operation has been checked.
ChannelEntry& OpenChannel(std::int16_t number) {
  CheckArithmetic();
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
  PendingBytes& pending = entry.pending;
  FailureCode code = 0;
  if (pending.size != 0) {
    CheckInterruption(entry.name);
    std::size_t written = 0;
    int error = CurrentHostFiles().Write(entry.file, pending.data.get(), pending.size, &written);
    code = FailureCodeForWrite(error, written, pending.size);
    if (keep_closed_texts) entry.kept.append(pending.data.get(), pending.size);
    if (code != 0) NoteHostFailure("write", entry.name, error);
  }
  pending.size = 0;
  return code;
}

// Flushes and closes one channel; the handle is released in every case.
// With `durable` (and --sync), the file's bytes are made durable first.
// Returns 0 or the first failure code.
FailureCode CloseEntry(ChannelEntry& entry, bool durable) {
  FailureCode code = Flush(entry);
  if (code == 0 && durable && SyncWrites()) {
    int error = CurrentHostFiles().Flush(entry.file);
    if (error != 0) {
      code = FailureCodeForHostError(error);
      NoteHostFailure("flush", entry.name, error);
    }
  }
  int error = CurrentHostFiles().Close(entry.file);
  if (code == 0 && error != 0) {
    code = FailureCodeForHostError(error);
    NoteHostFailure("close", entry.name, error);
  }
  return code;
}

// Makes room for at least `more` bytes after the pending ones.
[[gnu::noinline]] void Grow(PendingBytes& pending, std::size_t more) {
  std::size_t capacity = std::max({kFirstCapacity, 2 * pending.capacity, pending.size + more});
  std::unique_ptr<char[]> data(new char[capacity]);
  if (pending.size != 0) std::memcpy(data.get(), pending.data.get(), pending.size);
  pending.data = std::move(data);
  pending.capacity = capacity;
}

// Hands the pending bytes to the host once there are enough of them.
[[gnu::noinline]] void HandOver(ChannelEntry& entry) {
  FailureCode code = Flush(entry);
  if (code != 0) ReportFailure(code);
}

// Room for `count` more bytes; returns where they go. Finish with Appended.
char* Room(PendingBytes& pending, std::size_t count) {
  if (pending.capacity - pending.size < count) Grow(pending, count);
  return pending.data.get() + pending.size;
}

void Appended(ChannelEntry& entry, std::size_t count) {
  entry.pending.size += count;
  if (entry.pending.size >= kPendingLimit) HandOver(entry);
}

void Append(ChannelEntry& entry, std::string_view bytes) {
  std::memcpy(Room(entry.pending, bytes.size()), bytes.data(), bytes.size());
  Appended(entry, bytes.size());
}

void AppendSpaces(ChannelEntry& entry, std::size_t count) {
  std::memset(Room(entry.pending, count), ' ', count);
  Appended(entry, count);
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
  SetClosingStep(CloseChannelsAfterFailure);
  CheckArithmetic();
  char file_name[kLongestName + 1];
  std::size_t length = std::min(name.size(), kLongestName);
  for (std::size_t i = 0; i < length; ++i) {
    char c = name[i];
    // A NUL byte would silently cut the name short at the host.
    if (c == '*' || c == '?' || c == '\0') ReportFailure(kBadFileName);
    file_name[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  file_name[length] = '\0';
  if (length == 0) ReportFailure(kBadFileName);
  if (FindChannel(channel) != nullptr) ReportFailure(kChannelAlreadyOpen);
  CheckInterruption(std::string_view(file_name, length));
  int file = -1;
  int error = CurrentHostFiles().Open(file_name, &file);
  if (error != 0) {
    NoteHostFailure("create", file_name, error);
    ReportFailure(FailureCodeForHostError(error));
  }
  ChannelEntry entry{channel, file, 0, PendingBytes(), std::string(), std::string(file_name, length)};
  Grow(entry.pending, kFirstCapacity);
  channels.insert(channels.begin(), std::move(entry));
  ListChanged();
}

namespace {

// Most writes are a few bytes to an open channel with room to spare: those
// take the quick path, which calls nothing for a short text. Returns the
// channel, when a write of `size` bytes may take the quick path; else
// nullptr.
ChannelEntry* QuickChannel(std::int16_t number, std::size_t size) {
  if (number < 0 || number >= kDirectChannels) return nullptr;
  ChannelEntry* entry = direct[number];
  if (entry == nullptr || entry->pending.capacity - entry->pending.size < size ||
      entry->pending.size + size >= kPendingLimit) {
    return nullptr;
  }
  return entry;
}

[[gnu::noinline]] void WriteTextSlowly(std::int16_t channel, std::string_view text) {
  ChannelEntry& entry = OpenChannel(channel);
  if (text.empty()) return;
  AdvanceColumn(entry, text.size());
  Append(entry, text);
}

[[gnu::noinline]] void EndLineSlowly(std::int16_t channel) { NewLine(OpenChannel(channel)); }

}  // namespace

void WriteText(std::int16_t channel, std::string_view text) {
  CountServiceCall();
  CheckArithmetic();
  ChannelEntry* entry = QuickChannel(channel, text.size());
  if (entry == nullptr || text.empty()) {
    WriteTextSlowly(channel, text);
    return;
  }
  AdvanceColumn(*entry, text.size());
  CopyText(entry->pending.data.get() + entry->pending.size, text.data(), text.size());
  entry->pending.size += text.size();
}

void EndLine(std::int16_t channel) {
  CountServiceCall();
  CheckArithmetic();
  ChannelEntry* entry = QuickChannel(channel, 2);
  if (entry == nullptr) {
    EndLineSlowly(channel);
    return;
  }
  entry->column = 0;
  std::memcpy(entry->pending.data.get() + entry->pending.size, "\r\n", 2);
  entry->pending.size += 2;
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
  AppendSpaces(entry, spaces);
}

void CloseAll() {
  CountServiceCall();
  CheckArithmetic();
  closed_texts.clear();
  while (!channels.empty()) {
    ChannelEntry entry = std::move(channels.front());
    channels.erase(channels.begin());
    ListChanged();
    FailureCode code = CloseEntry(entry, true);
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
  CheckInterruption({});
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
  // After a failure no text is used again: closing keeps none, so that it
  // allocates nothing when memory is what ran out.
  keep_closed_texts = false;
  for (ChannelEntry& entry : channels) CloseEntry(entry, false);
  channels.clear();
  ListChanged();
}

}  // namespace quadsheets
