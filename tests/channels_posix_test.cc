// Channels on what only a POSIX host offers: a device that is always full,
// permission bits, FIFOs, and links where an output or a temporary file
// would go.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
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
// reader in order, also more than the pipe holds at once (the pipe takes
// part of a write, and the rest is offered again from where it stopped).
TEST_F(ChannelsPosixTest, AFifoWithAReaderTakesEveryByte) {
  EXPECT_EXIT(
      {
        // A hang ends the child by the signal, which fails the test.
        alarm(60);
        if (mkfifo("PIPE", 0644) != 0) std::exit(3);
        // A reader is there before the channel opens the FIFO, so the open
        // does not find it without one; it reads nothing itself.
        int present = open("PIPE", O_RDONLY | O_NONBLOCK);
        if (present < 0) std::exit(4);
        std::string sent(300000, '\0');
        std::string received;
        for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>('!' + i * 7 % 89);
        std::thread drain([&] {
          // Waits for the writer: a read before the channel's open would
          // see no writer and take that for the end.
          int reader = open("PIPE", O_RDONLY);
          if (reader < 0) return;
          char buffer[4096];
          for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) {
            received.append(buffer, static_cast<std::size_t>(n));
          }
          close(reader);
        });
        OpenOutput("PIPE", 1, 128);
        WriteText(1, sent);
        CloseAll();
        drain.join();
        std::exit(received == sent ? 0 : 5);
      },
      testing::ExitedWithCode(0), "");
}

// Seconds on `clock`.
double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Writes 320,000 bytes to a FIFO whose reader takes 8 KiB every 5 ms; the
// exit status: 0 when the writing thread spent under a quarter of the time
// it waited on the CPU, else what went wrong.
int WriteToASlowReader() {
  alarm(60);
  if (mkfifo("PIPE", 0644) != 0) return 3;
  int present = open("PIPE", O_RDONLY | O_NONBLOCK);
  if (present < 0) return 4;
  std::thread drain([] {
    int reader = open("PIPE", O_RDONLY);
    if (reader < 0) return;
    char buffer[8192];
    while (read(reader, buffer, sizeof buffer) > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    close(reader);
  });
  double wall = Seconds(CLOCK_MONOTONIC);
  double cpu = Seconds(CLOCK_THREAD_CPUTIME_ID);
  OpenOutput("PIPE", 1, 128);
  WriteText(1, std::string(320000, 'x'));
  CloseAll();
  wall = Seconds(CLOCK_MONOTONIC) - wall;
  cpu = Seconds(CLOCK_THREAD_CPUTIME_ID) - cpu;
  drain.join();
  if (wall < 0.1) return 6;
  return cpu < 0.25 * wall ? 0 : 7;
}

// A FIFO whose reader is slow: the write waits for it without spinning.
TEST_F(ChannelsPosixTest, ASlowFifoReaderCostsTheWriterNoCpu) {
  EXPECT_EXIT(std::exit(WriteToASlowReader()), testing::ExitedWithCode(0), "");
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
