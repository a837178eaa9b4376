// Output channels on real files in a temporary directory, and the failure
// report as it ends a real child process.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string_view>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <thread>

#include "services/channels/channels.h"
#include "services/host/failure.h"
#include "services/host/host_errors.h"
#include "services/host/host_files.h"
#include "services/text/number_text.h"
#include "services/text/picture.h"
#include "services/channels/short_text.h"
#include "tests/pass_through_host.h"
#include "tests/support.h"

namespace quadsheets {
namespace {

using quadsheets_test::ReadDirectory;
using quadsheets_test::ReadFile;
using quadsheets_test::TempWorkingDir;
using quadsheets_test::WriteFile;

// Gives the pattern that a child's standard error must match in the EXPECT_EXIT tests below.
// `then` carries the further line of a verbose report and stays empty for a plain one.
std::string Report(int code, const std::string& then = "") {
  return quadsheets_test::FailureReportPattern(code, then);
}

using quadsheets_test::PassThroughHost;

class ChannelsTest : public testing::Test {
 protected:
  TempWorkingDir dir_;
  // Channels are shared state outside the fixture, so one left open would still be taken in the
  // next test. TearDown runs before dir_ is destroyed, so the files are closed while their
  // directory still exists.
  void TearDown() override { CloseAll(); }
};

// The copies and comparisons without a call touch exactly the bytes they
// are given, at every size either side of each width they move.
TEST(ShortTextTest, CopiesAndComparesExactlyTheirBytes) {
  std::string source(100, ' ');
  // Runs through 90 printable characters from '!' to 'z', so neighbouring bytes differ and text
  // shifted by one byte cannot compare equal.
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>('!' + i % 90);
  for (std::size_t size = 0; size <= 80; ++size) {
    // The target has one byte more at each end than the copy fills. The source byte after the
    // copied range is never '#', so a copy that runs on by one byte changes the last mark.
    std::string target(size + 2, '#');
    CopyText(target.data() + 1, source.data() + 3, size);
    EXPECT_EQ(target, "#" + source.substr(3, size) + "#") << size;
    std::string_view a(source.data() + 3, size);
    std::string copy(a);
    EXPECT_TRUE(SameText(a, copy)) << size;
    // Flips one bit in one byte at a time, so a difference at each position must be noticed by
    // itself. The second flip restores the copy for the next position.
    for (std::size_t at = 0; at < size; ++at) {
      copy[at] ^= 1;
      EXPECT_FALSE(SameText(a, copy)) << size << " " << at;
      copy[at] ^= 1;
    }
    if (size > 0) {
      // A view one byte shorter must be unequal through its length; at size 1 this compares a
      // single byte with an empty text.
      EXPECT_FALSE(SameText(a, a.substr(1))) << size;
    }
  }
}

TEST_F(ChannelsTest, OpeningEmptiesAnExistingFile) {
  WriteFile(dir_ / "OLD.TXT", std::string(1000, 'x'));
  OpenOutput("OLD.TXT", 1, 128);
  CloseAll();
  EXPECT_EQ(ReadFile(dir_ / "OLD.TXT"), "");
}

TEST_F(ChannelsTest, NamesAreUpperCasedAndCutAt255) {
  OpenOutput("key.txt", 12, 128);
  std::string long_name(300, 'a');
  OpenOutput(long_name, 3, 128);
  CloseAll();
  // The names as the directory holds them, also where names are
  // case-insensitive.
  std::map<std::string, std::string> files = ReadDirectory(dir_.path());
  EXPECT_EQ(files.size(), 2u);
  EXPECT_TRUE(files.count("KEY.TXT"));
  EXPECT_TRUE(files.count(std::string(255, 'A')));
}

// Columns count from 1. "Math Quiz" fills nine, so the next is 10: moving to 15 adds five spaces,
// to 10 none, and to 9, already passed, a line end and eight spaces. Targets 0 and 300 act like
// column 1, while 256 is still a real column: 4 + 251 = 255 filled.
TEST_F(ChannelsTest, MoveToColumn) {
  struct Case {
    const char* before;
    int column;
    std::string after;  // what the move adds
  };
  const Case kCases[] = {
      {"Math Quiz", 15, "     "},   {"Math Quiz", 10, ""},
      {"Math Quiz", 9, "\r\n        "},
      {"", 0, ""},                  {"", 300, ""},
      {"abcd", 0, "\r\n"},          {"abcd", 300, "\r\n"},
      {"abcd", 256, std::string(251, ' ')},
  };
  int channel = 1;
  for (const Case& c : kCases) {
    // Each case has its own channel and file, so no case starts from a column that another left
    // behind.
    std::string name = "MOVE" + std::to_string(channel);
    OpenOutput(name, static_cast<std::int16_t>(channel), 128);
    WriteText(static_cast<std::int16_t>(channel), c.before);
    MoveToColumn(static_cast<std::int16_t>(channel), static_cast<std::int16_t>(c.column));
    // The bar shows where the next text lands, which makes trailing spaces, or their absence,
    // visible in the comparison.
    WriteText(static_cast<std::int16_t>(channel), "|");
    ++channel;
  }
  CloseAll();
  // Counts from 1 again in the same order, so each case meets the file it wrote. The files are
  // read only after CloseAll, since a channel may still hold bytes before that.
  channel = 1;
  for (const Case& c : kCases) {
    EXPECT_EQ(ReadFile(dir_ / ("MOVE" + std::to_string(channel++))),
              std::string(c.before) + c.after + "|")
        << c.before << " to " << c.column;
  }
}

TEST_F(ChannelsTest, TextsAreWrittenUnchangedAndCounted) {
  OpenOutput("T", 1, 128);
  WriteText(1, "");
  EndLine(1);  // an empty text and a line end: exactly CR LF
  WriteText(1, "\f");
  EXPECT_EQ(OpenChannels().front().column, 1);  // a form feed counts one
  // The column is the number of characters already on the line: one space takes it from 1 to 2,
  // and the 300 that follow make 302.
  MoveToColumn(1, 3);
  WriteText(1, std::string(300, 'x'));  // no line end is inserted
  EXPECT_EQ(OpenChannels().front().column, 302);
  WriteText(1, "");
  EXPECT_EQ(OpenChannels().front().column, 302);
  // Column 2 lies behind 302, so this starts a new line and adds one space.
  MoveToColumn(1, 2);
  CloseAll();
  EXPECT_EQ(ReadFile(dir_ / "T"), "\r\n\f " + std::string(300, 'x') + "\r\n ");
}

TEST_F(ChannelsTest, AVeryLongLineStillCountsAsPastEveryColumn) {
  // The column stops at its maximum, 65535, and never wraps round.
  for (std::size_t length : {65535, 65536, 65539, 70000, 131075}) {
    OpenOutput("LONG", 1, 128);
    // Splitting off the last three characters tests the limit inside a later write: 65533 + 3
    // would wrap to 0 in 16 bits. Lengths 65539 and 131075 would both wrap to 3, and the move to
    // column 10 would then add six spaces instead of a line end.
    WriteText(1, std::string(length - 3, 'x'));
    WriteText(1, "xxx");
    MoveToColumn(1, 10);
    CloseAll();
    EXPECT_EQ(ReadFile(dir_ / "LONG"), std::string(length, 'x') + "\r\n" + std::string(9, ' '))
        << length;
  }
}

TEST_F(ChannelsTest, ChannelIsFreeAgainAfterCloseAll) {
  OpenOutput("A", 12, 128);
  WriteText(12, "first");
  CloseAll();
  OpenOutput("B", 12, 128);
  WriteText(12, "second");
  CloseAll();
  EXPECT_EQ(ReadFile(dir_ / "A"), "first");
  EXPECT_EQ(ReadFile(dir_ / "B"), "second");
}

TEST_F(ChannelsTest, ManyBytesReachTheFileWhole) {
  // More than one buffer's worth, so the channel hands bytes over before
  // it closes.
  OpenOutput("BIG", 1, 128);
  std::string expected;
  // Writes 228,890 bytes in all, in small pieces whose boundaries shift as the numbers grow
  // longer.
  for (int i = 0; i < 20000; ++i) {
    std::string line = "line " + std::to_string(i);
    WriteText(1, line);
    EndLine(1);
    expected += line + "\r\n";
  }
  CloseAll();
  EXPECT_EQ(ReadFile(dir_ / "BIG"), expected);
}

TEST_F(ChannelsTest, ClosedTextsAreKeptOnlyWhenAskedAndOnlyFromTheLastCloseAll) {
  // The key's text spans more than one hand-over to the host.
  KeepClosedTexts(true);
  OpenOutput("KEY", 12, 128);
  OpenOutput("SHEET", 1, 128);
  WriteText(12, std::string(70000, 'k'));
  MoveToColumn(12, 3);
  WriteText(1, "sheet");
  CloseAll();
  EXPECT_EQ(ClosedText(12), ReadFile(dir_ / "KEY"));
  // 70000 letters, then CR LF and two spaces, because column 3 was long passed.
  EXPECT_EQ(ClosedText(12).size(), 70004u);
  EXPECT_EQ(ClosedText(1), "sheet");
  EXPECT_EQ(ClosedText(2), "");
  OpenOutput("NEXT", 2, 128);
  WriteText(2, "next");
  CloseAll();
  EXPECT_EQ(ClosedText(2), "next");
  // The second CloseAll replaces the whole kept set, so a channel it did not close reads as empty,
  // just like one never opened.
  EXPECT_EQ(ClosedText(12), "");
  KeepClosedTexts(false);
  OpenOutput("PLAIN", 3, 128);
  WriteText(3, "plain");
  CloseAll();
  EXPECT_EQ(ClosedText(3), "");
}

TEST_F(ChannelsTest, CharTextAndRepeatChar) {
  EXPECT_EQ(CharText(12), "\f");
  // Built with an explicit length, because a literal "\0" would convert to an empty string.
  EXPECT_EQ(CharText(0), std::string(1, '\0'));
  EXPECT_EQ(RepeatChar(20, 45), std::string(20, '-'));
  EXPECT_EQ(RepeatChar(0, 45), "");
  // Codes run from 0 to 255 and counts from 0. A value outside ends the process, so each such call
  // needs a child of its own.
  EXPECT_EXIT(CharText(256), testing::ExitedWithCode(1), Report(5));
  EXPECT_EXIT(CharText(-1), testing::ExitedWithCode(1), Report(5));
  EXPECT_EXIT(RepeatChar(-1, 45), testing::ExitedWithCode(1), Report(5));
  EXPECT_EXIT(RepeatChar(1, 256), testing::ExitedWithCode(1), Report(5));
}

TEST_F(ChannelsTest, ValuesAndPicturesReachTheChannel) {
  OpenOutput("V", 1, 128);
  WriteValue(1, 0);
  WriteValue(1, 19);
  WriteValue(1, -5);
  WritePicture(1, "###.##  ", -0.5L);
  WritePicture(1, "###.##  ", 2);
  CloseAll();
  // A value takes a sign or blank in front and a space behind: " 0 ", " 19 ", "-5 ". Each picture
  // fills its eight characters, right-aligned and with its two trailing spaces: " -0.50  ", "
  // 2.00  ".
  EXPECT_EQ(ReadFile(dir_ / "V"), " 0  19 -5  -0.50    2.00  ");
}

// Each failure: the report on standard error, status 1, and the files
// holding everything written before it. (A full disk is in
// channels_posix_test.cc.)
TEST_F(ChannelsTest, FailuresEndTheRunAndKeepWhatWasWritten) {
  // Runs in the child. It leaves channels 1 and 2 open, so the cases can use 1 as taken, 3 as free
  // and 7 as not open.
  auto written_then = [](auto fail) {
    OpenOutput("KEPT", 1, 128);
    WriteText(1, "before");
    EndLine(1);
    OpenOutput("ALSO", 2, 128);
    WriteText(2, "x");
    fail();
  };
  struct Case {
    const char* what;
    void (*fail)();
    int code;
  };
  const Case kCases[] = {
      {"channel not open", [] { WriteText(7, "x"); }, 52},
      {"end line, channel not open", [] { EndLine(7); }, 52},
      {"move, channel not open", [] { MoveToColumn(7, 3); }, 52},
      {"channel already open", [] { OpenOutput("OTHER", 1, 128); }, 55},
      {"empty name", [] { OpenOutput("", 3, 128); }, 64},
      {"star in name", [] { OpenOutput("A*B", 3, 128); }, 64},
      {"question mark in name", [] { OpenOutput("A?B", 3, 128); }, 64},
      {"a directory of that name", [] {
         std::filesystem::create_directory("SUB");
         OpenOutput("SUB", 3, 128);
       }, 75},
      {"missing directory part", [] { OpenOutput("NOWHERE/F", 3, 128); }, 76},
      {"directory part is a file", [] { OpenOutput("KEPT/F", 3, 128); }, 76},
  };
  for (const Case& c : kCases) {
    // exit(0) is reached only if the call returns, and its status then fails the test. The child
    // shares the parent's directory, so the parent can read what it left there.
    EXPECT_EXIT((written_then(c.fail), exit(0)), testing::ExitedWithCode(1), Report(c.code))
        << c.what;
    EXPECT_EQ(ReadFile(dir_ / "KEPT"), "before\r\n") << c.what;
    EXPECT_EQ(ReadFile(dir_ / "ALSO"), "x") << c.what;
  }
}

// A verbose report names the failure that ended the run, not a failure of
// closing the channels after it.
TEST_F(ChannelsTest, AVerboseReportNamesTheFirstFailure) {
  // Refuses to open BAD and reports an error from each close. Closing KEPT after the first failure
  // thus raises EIO, which maps to 72, but the report must still say 75.
  class FailingHost : public PassThroughHost {
   public:
    int Open(const char* name, int* handle) override {
      return std::string_view(name) == "BAD" ? EACCES : real_.Open(name, handle);
    }
    int Close(int handle) override {
      real_.Close(handle);
      return EIO;
    }
  };
  EXPECT_EXIT(
      {
        static FailingHost host;
        UseHostFiles(&host);
        SetVerboseReport(true);
        OpenOutput("KEPT", 1, 128);
        WriteText(1, "x");
        OpenOutput("BAD", 2, 128);
      },
      testing::ExitedWithCode(1),
      Report(75, "quadsheets: cannot create 'BAD': Permission denied\n"));
}

// CloseAll hands over and closes the newest channel first, the oldest last.
TEST_F(ChannelsTest, CloseAllClosesNewestFirst) {
  class ClosingLog : public PassThroughHost {
   public:
    int Open(const char* name, int* handle) override {
      int error = real_.Open(name, handle);
      // Close receives only a handle, so the name is noted here; a handle number used again simply
      // takes its new name.
      names_[*handle] = name;
      return error;
    }
    int Close(int handle) override {
      closed_ += names_[handle] + " ";
      return real_.Close(handle);
    }
    std::map<int, std::string> names_;
    std::string closed_;
  } log;
  UseHostFiles(&log);
  // Opening 12 first makes the order of opening differ from the order of the numbers: closing by
  // descending number would begin with N12.
  for (std::int16_t channel : {12, 1, 2, 3}) {
    OpenOutput("N" + std::to_string(channel), channel, 128);
  }
  CloseAll();
  // `log` is a local, and TearDown calls CloseAll after it is gone, so the host must be reset
  // first.
  UseHostFiles(nullptr);
  EXPECT_EQ(log.closed_, "N3 N2 N1 N12 ");
}

TEST(HostErrorsTest, MapsHostErrorsOntoFailureCodes) {
  const std::pair<int, int> kCases[] = {
      {ENOSPC, 61},
#if defined(EDQUOT)  // not a Windows error number
      {EDQUOT, 61},
#endif
      {EISDIR, 75}, {EACCES, 75}, {EPERM, 75},
      {ENOENT, 76}, {ENOTDIR, 76}, {EMFILE, 67}, {ENFILE, 67}, {EROFS, 70},
      {EAGAIN, 70}, {EIO, 72},    {ENOMEM, 7},  {EBADF, 51},  {ENXIO, 68},
      {ELOOP, 75},  {EINVAL, 75}, {ENAMETOOLONG, 75}, {ETXTBSY, 70}, {EFBIG, 61},
      {ENODEV, 68}, {ENOSYS, 51}, {EOPNOTSUPP, 51}, {EPIPE, 75}};
  for (auto [host_error, code] : kCases) {
    // Several host errors share one code, so a mismatch prints the host error to tell which pair
    // failed.
    EXPECT_EQ(FailureCodeForHostError(host_error), code) << host_error;
  }
}

TEST(FailureReportTest, AVerboseReportGivesTheCauseOfAFailureOfNoFile) {
  // The verbose setting is made inside the child and so does not reach later tests.
  EXPECT_EXIT(
      {
        SetVerboseReport(true);
        CharText(256);
      },
      testing::ExitedWithCode(1),
      Report(5, "quadsheets: invalid argument to a service\n"));
}

TEST(FailureReportTest, ReportsTheCallThatFailedAndItsOrdinal) {
  // Each CharText call must raise the count by exactly one. Status 3 sets a wrong count apart from
  // the expected end with status 1.
  EXPECT_EXIT(
      {
        std::uint64_t before = ServiceCallCount();
        CharText(1);
        CharText(2);
        if (ServiceCallCount() != before + 2) exit(3);
        ReportFailure(57);
      },
      testing::ExitedWithCode(1), Report(57));
}

}  // namespace
}  // namespace quadsheets
