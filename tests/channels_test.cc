// Output channels on real files in a temporary directory, and the failure
// report as it ends a real child process.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <thread>

#include "services/channels.h"
#include "services/failure.h"
#include "services/host_errors.h"
#include "services/host_files.h"
#include "services/number_text.h"
#include "services/picture.h"
#include "tests/support.h"

namespace quadsheets {
namespace {

using quadsheets_test::InDirectory;
using quadsheets_test::ReadFile;
using quadsheets_test::TempDir;
using quadsheets_test::WriteFile;

std::string Report(int code) {
  return "^Error " + std::to_string(code) + " at pgm-ctr: [1-9][0-9]*\n$";
}

// Passes every operation to the real host; a test overrides those it
// watches or fails.
class PassThroughHost : public HostFiles {
 public:
  int Open(const char* name, int* handle) override { return real_.Open(name, handle); }
  int Write(int handle, const char* data, std::size_t size, std::size_t* written) override {
    return real_.Write(handle, data, size, written);
  }
  int Close(int handle) override { return real_.Close(handle); }
  int CreateTemporary(const char* prefix, int* handle, std::string* name) override {
    return real_.CreateTemporary(prefix, handle, name);
  }
  int Rename(const char* from, const char* to) override { return real_.Rename(from, to); }
  int Remove(const char* name) override { return real_.Remove(name); }

 protected:
  HostFiles& real_ = CurrentHostFiles();
};

class ChannelsTest : public testing::Test {
 protected:
  TempDir dir_;
  InDirectory in_dir_{dir_.path()};
  void TearDown() override { CloseAll(); }
};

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
  struct stat info;
  EXPECT_EQ(stat((dir_ / "KEY.TXT").c_str(), &info), 0);
  EXPECT_NE(stat((dir_ / "key.txt").c_str(), &info), 0);
  EXPECT_EQ(stat((dir_ / std::string(255, 'A')).c_str(), &info), 0);
}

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
    std::string name = "MOVE" + std::to_string(channel);
    OpenOutput(name, static_cast<std::int16_t>(channel), 128);
    WriteText(static_cast<std::int16_t>(channel), c.before);
    MoveToColumn(static_cast<std::int16_t>(channel), static_cast<std::int16_t>(c.column));
    WriteText(static_cast<std::int16_t>(channel), "|");
    ++channel;
  }
  CloseAll();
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
  MoveToColumn(1, 3);
  WriteText(1, std::string(300, 'x'));  // no line end is inserted
  EXPECT_EQ(OpenChannels().front().column, 302);
  WriteText(1, "");
  EXPECT_EQ(OpenChannels().front().column, 302);
  MoveToColumn(1, 2);
  CloseAll();
  EXPECT_EQ(ReadFile(dir_ / "T"), "\r\n\f " + std::string(300, 'x') + "\r\n ");
}

TEST_F(ChannelsTest, AVeryLongLineStillCountsAsPastEveryColumn) {
  // The column stops at its maximum, 65535, and never wraps round.
  for (std::size_t length : {65535, 65536, 65539, 70000, 131075}) {
    OpenOutput("LONG", 1, 128);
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
  EXPECT_EQ(ClosedText(12).size(), 70004u);
  EXPECT_EQ(ClosedText(1), "sheet");
  EXPECT_EQ(ClosedText(2), "");
  OpenOutput("NEXT", 2, 128);
  WriteText(2, "next");
  CloseAll();
  EXPECT_EQ(ClosedText(2), "next");
  EXPECT_EQ(ClosedText(12), "");
  KeepClosedTexts(false);
  OpenOutput("PLAIN", 3, 128);
  WriteText(3, "plain");
  CloseAll();
  EXPECT_EQ(ClosedText(3), "");
}

TEST_F(ChannelsTest, CharTextAndRepeatChar) {
  EXPECT_EQ(CharText(12), "\f");
  EXPECT_EQ(CharText(0), std::string(1, '\0'));
  EXPECT_EQ(RepeatChar(20, 45), std::string(20, '-'));
  EXPECT_EQ(RepeatChar(0, 45), "");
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
  EXPECT_EQ(ReadFile(dir_ / "V"), " 0  19 -5  -0.50    2.00  ");
}

// Each failure: the report on standard error, status 1, and the files
// holding everything written before it.
TEST_F(ChannelsTest, FailuresEndTheRunAndKeepWhatWasWritten) {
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
      {"a directory of that name", [] { OpenOutput("SUB", 3, 128); }, 75},
      {"missing directory part", [] { OpenOutput("NOWHERE/F", 3, 128); }, 76},
      {"directory part is a file", [] { OpenOutput("KEPT/F", 3, 128); }, 76},
      {"no space left", [] {
         OpenOutput("FULL", 3, 128);
         WriteText(3, "y");
         CloseAll();
       }, 61},
  };
  ASSERT_EQ(mkdir((dir_ / "SUB").c_str(), 0755), 0);
  ASSERT_EQ(symlink("/dev/full", (dir_ / "FULL").c_str()), 0);
  for (const Case& c : kCases) {
    EXPECT_EXIT((written_then(c.fail), exit(0)), testing::ExitedWithCode(1), Report(c.code))
        << c.what;
    EXPECT_EQ(ReadFile(dir_ / "KEPT"), "before\r\n") << c.what;
    EXPECT_EQ(ReadFile(dir_ / "ALSO"), "x") << c.what;
  }
}

TEST_F(ChannelsTest, ReadOnlyDirectoryIsAnAccessRefusal) {
  ASSERT_EQ(chmod(dir_.path().c_str(), 0555), 0);
  EXPECT_EXIT(
      {
        // root passes every permission check: the child gives up its
        // privileges first (to nobody's ids, whom the directory refuses).
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 ||
                               setuid(65534) != 0 || geteuid() == 0)) {
          std::exit(3);
        }
        OpenOutput("X", 1, 128);
      },
      testing::ExitedWithCode(1), Report(75));
}

// A FIFO that has a reader is written like a file: every byte reaches the
// reader, also more than the pipe holds at once.
TEST_F(ChannelsTest, AFifoWithAReaderTakesEveryByte) {
  EXPECT_EXIT(
      {
        if (mkfifo("PIPE", 0644) != 0) std::exit(3);
        int reader = open("PIPE", O_RDONLY | O_NONBLOCK);
        if (reader < 0 || fcntl(reader, F_SETFL, 0) != 0) std::exit(4);
        std::size_t received = 0;
        std::thread drain([&] {
          char buffer[4096];
          for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) {
            received += static_cast<std::size_t>(n);
          }
        });
        OpenOutput("PIPE", 1, 128);
        WriteText(1, std::string(300000, 'x'));
        CloseAll();
        drain.join();
        std::exit(received == 300000 ? 0 : 5);
      },
      testing::ExitedWithCode(0), "");
}

// A verbose report names the failure that ended the run, not a failure of
// closing the channels after it.
TEST_F(ChannelsTest, AVerboseReportNamesTheFirstFailure) {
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
      "^Error 75 at pgm-ctr: [1-9][0-9]*\nquadsheets: cannot create 'BAD': Permission denied\n$");
}

// CloseAll hands over and closes the newest channel first, the oldest last.
TEST_F(ChannelsTest, CloseAllClosesNewestFirst) {
  class ClosingLog : public PassThroughHost {
   public:
    int Open(const char* name, int* handle) override {
      int error = real_.Open(name, handle);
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
  for (std::int16_t channel : {12, 1, 2, 3}) {
    OpenOutput("N" + std::to_string(channel), channel, 128);
  }
  CloseAll();
  UseHostFiles(nullptr);
  EXPECT_EQ(log.closed_, "N3 N2 N1 N12 ");
}

TEST_F(ChannelsTest, TemporaryFilesNeverOpenAnExistingNameAndRenameIntoPlace) {
  // A link planted where the next temporary name would be is passed over,
  // and its target is left alone.
  HostFiles& host = CurrentHostFiles();
  std::string planted = "SET.PDF." + std::to_string(getpid()) + ".0.tmp";
  WriteFile(dir_ / "TARGET", "keep");
  ASSERT_EQ(symlink("TARGET", (dir_ / planted).c_str()), 0);
  int file = -1;
  std::string name;
  ASSERT_EQ(host.CreateTemporary("SET.PDF", &file, &name), 0);
  EXPECT_NE(name, planted);
  EXPECT_TRUE(name.starts_with("SET.PDF.")) << name;
  std::size_t written = 0;
  ASSERT_EQ(host.Write(file, "pdf", 3, &written), 0);
  ASSERT_EQ(host.Close(file), 0);
  EXPECT_EQ(ReadFile(dir_ / "TARGET"), "keep");
  WriteFile(dir_ / "SET.PDF", "old");
  ASSERT_EQ(host.Rename(name.c_str(), "SET.PDF"), 0);
  EXPECT_EQ(ReadFile(dir_ / "SET.PDF"), "pdf");
  EXPECT_EQ(host.Rename(name.c_str(), "SET.PDF"), ENOENT);
  EXPECT_EQ(host.Remove("SET.PDF"), 0);
  EXPECT_EQ(host.Remove("SET.PDF"), ENOENT);
}

TEST(HostErrorsTest, MapsHostErrorsOntoFailureCodes) {
  const std::pair<int, int> kCases[] = {
      {ENOSPC, 61}, {EDQUOT, 61}, {EISDIR, 75}, {EACCES, 75}, {EPERM, 75},
      {ENOENT, 76}, {ENOTDIR, 76}, {EMFILE, 67}, {ENFILE, 67}, {EROFS, 70},
      {EAGAIN, 70}, {EIO, 72},    {ENOMEM, 7},  {EBADF, 51},  {ENXIO, 68},
      {ELOOP, 75},  {EINVAL, 75}, {ENAMETOOLONG, 75}, {ETXTBSY, 70}, {EFBIG, 61},
      {ENODEV, 68}, {ENOSYS, 51}, {EOPNOTSUPP, 51}, {EPIPE, 75}};
  for (auto [host_error, code] : kCases) {
    EXPECT_EQ(FailureCodeForHostError(host_error), code) << host_error;
  }
}

TEST(FailureReportTest, AVerboseReportGivesTheCauseOfAFailureOfNoFile) {
  EXPECT_EXIT(
      {
        SetVerboseReport(true);
        CharText(256);
      },
      testing::ExitedWithCode(1),
      "^Error 5 at pgm-ctr: [1-9][0-9]*\nquadsheets: invalid argument to a service\n$");
}

TEST(FailureReportTest, ReportsTheCallThatFailedAndItsOrdinal) {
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
