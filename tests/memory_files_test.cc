// The directory held in memory: its files as a POSIX directory keeps them,
// and a run's channels and placed files written through it.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "services/channels/channels.h"
#include "services/host/host_files.h"
#include "services/host/memory_files.h"
#include "services/host/placed_file.h"

namespace quadsheets {
namespace {

std::map<std::string, std::string> Contents(const MemoryFiles& files) {
  std::map<std::string, std::string> contents;
  for (const auto& [name, bytes] : files.Files()) contents[name] = std::string(bytes->View());
  return contents;
}

int WriteAll(MemoryFiles& files, int handle, const std::string& text) {
  std::size_t written = 0;
  int error = files.Write(handle, text.data(), text.size(), &written);
  EXPECT_EQ(written, error == 0 ? text.size() : 0);
  return error;
}

TEST(MemoryFilesTest, FilesHoldWhatWasWrittenInOneWriteOrMany) {
  MemoryFiles files;
  int whole = -1, pieces = -1, empty = -1;
  ASSERT_EQ(files.Open("WHOLE", &whole), 0);
  ASSERT_EQ(files.Open("PIECES", &pieces), 0);
  ASSERT_EQ(files.Open("EMPTY", &empty), 0);
  EXPECT_NE(whole, pieces);
  std::string big(100000, 'w');
  big[0] = 'a';
  big.back() = 'z';
  EXPECT_EQ(WriteAll(files, whole, big), 0);
  // Many small writes, each growing the file past its room now and then.
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    std::string piece = std::to_string(i) + (i % 7 == 0 ? "\r\n" : " ");
    EXPECT_EQ(WriteAll(files, pieces, piece), 0);
    expected += piece;
  }
  EXPECT_EQ(WriteAll(files, pieces, ""), 0);
  for (int handle : {whole, pieces, empty}) EXPECT_EQ(files.Close(handle), 0);
  EXPECT_EQ(Contents(files), (std::map<std::string, std::string>{
                                 {"EMPTY", ""}, {"PIECES", expected}, {"WHOLE", big}}));
  std::vector<std::string> names{"stale"};
  EXPECT_EQ(files.ListDirectory(&names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"EMPTY", "PIECES", "WHOLE"}));
}

// Opening a file that exists empties it; a handle writes the file it opened
// whatever happens to its name since; a temporary file is new, named as
// IsTemporaryName knows, and renamed over an existing file replaces it.
TEST(MemoryFilesTest, NamesAndHandlesBehaveAsOnAPosixSystem) {
  MemoryFiles files;
  int handle = -1;
  ASSERT_EQ(files.Open("A.PDF", &handle), 0);
  ASSERT_EQ(WriteAll(files, handle, "an older file, longer"), 0);
  ASSERT_EQ(files.Close(handle), 0);
  ASSERT_EQ(files.Open("A.PDF", &handle), 0);
  ASSERT_EQ(WriteAll(files, handle, "new"), 0);
  ASSERT_EQ(files.Close(handle), 0);
  EXPECT_EQ(Contents(files)["A.PDF"], "new");

  std::string first, second;
  int one = -1, two = -1;
  ASSERT_EQ(files.CreateTemporary("A.PDF", &one, &first), 0);
  ASSERT_EQ(files.CreateTemporary("A.PDF", &two, &second), 0);
  EXPECT_NE(first, second);
  EXPECT_TRUE(IsTemporaryName(first, "A.PDF")) << first;
  EXPECT_TRUE(IsTemporaryName(second, "A.PDF")) << second;
  EXPECT_EQ(Contents(files)[first], "");
  ASSERT_EQ(WriteAll(files, one, "placed "), 0);
  ASSERT_EQ(files.Rename(first.c_str(), "A.PDF"), 0);
  ASSERT_EQ(WriteAll(files, one, "after the rename"), 0);
  ASSERT_EQ(files.Close(one), 0);
  ASSERT_EQ(files.Remove(second.c_str()), 0);
  ASSERT_EQ(WriteAll(files, two, "into a removed file"), 0);
  ASSERT_EQ(files.Close(two), 0);
  EXPECT_EQ(Contents(files), (std::map<std::string, std::string>{{"A.PDF", "placed after the rename"}}));

  // A temporary name taken by a file already there is passed over (the
  // third temporary file would be named so).
  std::string name = "B.PDF.0.3.tmp";
  ASSERT_EQ(files.Open(name.c_str(), &handle), 0);
  ASSERT_EQ(files.Close(handle), 0);
  std::string third;
  ASSERT_EQ(files.CreateTemporary("B.PDF", &handle, &third), 0);
  EXPECT_NE(third, name);
  EXPECT_TRUE(IsTemporaryName(third, "B.PDF")) << third;
  ASSERT_EQ(files.Close(handle), 0);
}

TEST(MemoryFilesTest, ErrorsAreTheHostsErrorNumbers) {
  MemoryFiles files;
  std::size_t written = 7;
  EXPECT_EQ(files.Write(3, "x", 1, &written), EBADF);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(files.Close(3), EBADF);
  EXPECT_EQ(files.Flush(3), EBADF);
  EXPECT_EQ(files.Rename("NONE", "OTHER"), ENOENT);
  EXPECT_EQ(files.Remove("NONE"), ENOENT);
  int handle = -1;
  ASSERT_EQ(files.Open("F", &handle), 0);
  EXPECT_EQ(files.Flush(handle), 0);
  EXPECT_EQ(WriteAll(files, handle, "x"), 0);
  // More bytes than memory can hold: a full device, nothing written.
  EXPECT_EQ(files.Write(handle, "y", static_cast<std::size_t>(-1), &written), ENOSPC);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(files.Close(handle), 0);
  EXPECT_EQ(files.Close(handle), EBADF);
  EXPECT_EQ(Contents(files)["F"], "x");
  EXPECT_EQ(files.LockDirectory(), 0);
  EXPECT_EQ(files.FlushDirectory(), 0);
}

// The run's own writers on this host: texts through the channels, a whole
// file placed under a temporary name and renamed, none left behind.
TEST(MemoryFilesTest, ChannelsAndPlacedFilesWriteIntoIt) {
  MemoryFiles files;
  UseHostFiles(&files);
  OpenOutput("key.txt", 12, 128);
  OpenOutput("sheet.txt", 1, 128);
  WriteText(12, "KEY");
  EndLine(12);
  WriteText(1, "SHEET");
  CloseAll();
  FailureCode code = PlaceWholeFile("ROOTWK0.PDF", "%PDF-1.4 whole");
  UseHostFiles(nullptr);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Contents(files), (std::map<std::string, std::string>{
                                 {"KEY.TXT", "KEY\r\n"}, {"ROOTWK0.PDF", "%PDF-1.4 whole"},
                                 {"SHEET.TXT", "SHEET"}}));
}

}  // namespace
}  // namespace quadsheets
