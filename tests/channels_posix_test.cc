// Channels on what only a POSIX host offers: a device that is always full,
// permission bits, FIFOs, and links where an output or a temporary file
// would go.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

#include "services/channels/channels.h"
#include "services/host/host_files.h"
#include "tests/host_doubles.h"
#include "tests/support.h"

namespace quadsheets {
namespace {

using quadsheets_test::FailureReportPattern;
using quadsheets_test::ReadFile;
using quadsheets_test::TempWorkingDir;
using quadsheets_test::WriteFile;

std::string Report(int code) { return FailureReportPattern(code); }

class ChannelsPosixTest : public testing::Test {
 protected:
  TempWorkingDir dir_;
  void TearDown() override { CloseAll(); }
};

TEST(ChannelsPosixFullDiskTest, AFullDiskEndsTheRunAndKeepsWhatWasWritten) {
  TempWorkingDir dir;
  EXPECT_EXIT(
      {
        static quadsheets_test::DeviceHost full("FULL", "/dev/full");
        UseHostFiles(&full);
        OpenOutput("KEPT", 1, 128);
        WriteText(1, "before");
        EndLine(1);
        OpenOutput("FULL", 3, 128);
        WriteText(3, "y");
        CloseAll();
      },
      testing::ExitedWithCode(1), FailureReportPattern(61));
  EXPECT_EQ(ReadFile(dir / "KEPT"), "before\r\n");
}

TEST_F(ChannelsPosixTest, ReadOnlyDirectoryIsAnAccessRefusal) {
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
TEST_F(ChannelsPosixTest, AFifoWithAReaderTakesEveryByte) {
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

TEST_F(ChannelsPosixTest, TemporaryFilesNeverOpenAnExistingNameAndRenameIntoPlace) {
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

}  // namespace
}  // namespace quadsheets
