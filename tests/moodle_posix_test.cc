// Failures of a --moodle run, in a child process running the whole
// generator on a test host (POSIX hosts): the quiz on a full disk (the
// device that is always full in its temporary file's place), every host
// operation of placing it failed in turn, and a signal after every
// operation of the run. Each ends the run through the failure report (or
// by the signal) with every text file whole, no quiz under its final name
// and no temporary file; and a run interrupted among its texts leaves no
// older collection's quiz beside them.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "services/host/failure.h"
#include "services/host/host_files.h"
#include "tests/host_doubles.h"
#include "tests/pass_through_host.h"
#include "tests/support.h"

namespace quadsheets_test {
namespace {

constexpr char kQuiz[] = "ROOTWKMD.XML";

quadsheets::RunOptions MoodleOptions() {
  quadsheets::RunOptions options;
  options.moodle = true;
  return options;
}

// A good --moodle run, recorded, shared by the tests.
class MoodleFaultTest : public SharedRunTest<MoodleFaultTest> {
 public:
  static void MakeSharedRun() {
    run_ = new RecordedRun;
    ASSERT_EQ(RecordRun(MoodleOptions(), run_), 0);
    ASSERT_EQ(run_->good.size(), 111u);
    ASSERT_TRUE(run_->good.count(kQuiz));
    texts_ = new std::map<std::string, std::string>(run_->good);
    texts_->erase(kQuiz);
  }

 protected:
  static inline RecordedRun* run_ = nullptr;
  static inline std::map<std::string, std::string>* texts_ = nullptr;
};

// The checks of a run that failed placing the quiz: status 1, the report of
// `code`.
void ExpectFailedInQuiz(int status, const std::string& err, int code) {
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(std::regex_match(err, std::regex("Error " + std::to_string(code) +
                                               " at pgm-ctr: [1-9][0-9]*\n")))
      << err;
}

// The quiz is placed last, in four operations: its temporary file, one
// write, the close and the rename.
TEST_F(MoodleFaultTest, TheQuizIsPlacedLastInFourOperations) {
  const std::vector<Operation>& ops = run_->operations;
  ASSERT_EQ(ops.size(), 2u + 330u + 4u);
  const Operation* quiz = &ops[ops.size() - 4];
  EXPECT_EQ(quiz[-1].kind + " " + quiz[-1].name, "close ROOTWK9X.KEY");
  EXPECT_EQ(quiz[0].kind + " " + quiz[0].name, std::string("temporary ") + kQuiz);
  EXPECT_EQ(quiz[1].kind, "write");
  EXPECT_TRUE(quiz[1].name.starts_with(std::string(kQuiz) + ".")) << quiz[1].name;
  EXPECT_TRUE(quadsheets::IsTemporaryName(quiz[1].name, kQuiz)) << quiz[1].name;
  EXPECT_EQ(quiz[2].kind + " " + quiz[2].name, "close " + quiz[1].name);
  EXPECT_EQ(quiz[3].kind + " " + quiz[3].name, std::string("rename ") + kQuiz);
}

// Opens the device that is always full in place of the quiz's temporary
// file, which it still makes (and the run then removes).
class FullQuizHost : public PassThroughHost {
 public:
  int CreateTemporary(const char* prefix, int* handle, std::string* name) override {
    int error = real_.CreateTemporary(prefix, handle, name);
    if (error != 0 || std::string(prefix) != kQuiz) return error;
    real_.Close(*handle);
    return real_.Open("/dev/full", handle);
  }
};

TEST_F(MoodleFaultTest, AFullDisk) {
  for (bool verbose : {false, true}) {
    SCOPED_TRACE(verbose);
    TempDir dir;
    FullQuizHost full;
    quadsheets::RunOptions options = MoodleOptions();
    options.verbose = verbose;
    quadsheets::SetVerboseReport(verbose);
    int status = RunInChild(dir.path(), &full, options, run_->scratch / "out", run_->scratch / "err");
    quadsheets::SetVerboseReport(false);
    std::string err = ReadFile(run_->scratch / "err");
    EXPECT_EQ(ReadFile(run_->scratch / "out"), "");
    if (verbose) {
      EXPECT_EQ(status, 1);
      EXPECT_TRUE(err.ends_with("\nquadsheets: cannot write 'ROOTWKMD.XML': No space left on device\n"))
          << err;
    } else {
      ExpectFailedInQuiz(status, err, 61);
    }
    EXPECT_TRUE(ReadDirectory(dir.path()) == *texts_);
  }
}

TEST_F(MoodleFaultTest, EveryOperationOfTheQuizFailed) {
  struct HostError {
    int host_error;
    int code;
  };
  const HostError kErrors[] = {{ENOSPC, 61}, {EACCES, 75}, {EIO, 72}, {EISDIR, 75}, {EROFS, 70}};
  const std::vector<Operation>& ops = run_->operations;
  int failed = 0;
  for (std::size_t i = ops.size() - 4; i < ops.size(); ++i) {
    for (const HostError& error : kErrors) {
      for (bool short_write : {false, true}) {
        if (short_write && ops[i].kind != "write") continue;
        SCOPED_TRACE("operation " + std::to_string(i + 1) + ": " + ops[i].kind + " " +
                     ops[i].name + (short_write ? " (short)" : " errno " + std::to_string(error.host_error)));
        TempDir dir;
        FaultyHost faulty(quadsheets::CurrentHostFiles(), static_cast<int>(i + 1), error.host_error,
                          short_write);
        int status = RunInChild(dir.path(), &faulty, MoodleOptions(), run_->scratch / "out",
                                run_->scratch / "err");
        ExpectFailedInQuiz(status, ReadFile(run_->scratch / "err"), short_write ? 61 : error.code);
        EXPECT_EQ(ReadFile(run_->scratch / "out"), "");
        EXPECT_TRUE(ReadDirectory(dir.path()) == *texts_);
        ++failed;
      }
    }
  }
  EXPECT_EQ(failed, 4 * 5 + 5);
}

// A signal after each operation of a --moodle run in turn.
TEST_F(MoodleFaultTest, EveryOperationInterrupted) {
  ExpectEveryInterruption(*run_, MoodleOptions());
}

// Interrupted while it writes its texts, a run has already removed the
// older collection's quiz, with --moodle or without.
TEST(MoodleInterruptionTest, NoOlderQuizStaysBesideTheTextsOfAnInterruptedRun) {
  for (bool moodle : {false, true}) {
    SCOPED_TRACE(moodle);
    TempDir dir, scratch;
    WriteFile(dir / kQuiz, "an older quiz");
    quadsheets::RunOptions options;
    options.moodle = moodle;
    // After the lock, the listing, the removal and a hundred text operations.
    FaultyHost interrupting(quadsheets::CurrentHostFiles(), 103, 0, false, SIGINT);
    int status = RunInChildWaitStatus(dir.path(), &interrupting, options, scratch / "out",
                                      scratch / "err");
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    std::string err = ReadFile(scratch / "err");
    EXPECT_TRUE(err.starts_with("quadsheets: interrupted while writing 'ROOTWK3")) << err;
    std::map<std::string, std::string> files = ReadDirectory(dir.path());
    EXPECT_TRUE(files.count("ROOTWK00.QIZ"));
    EXPECT_FALSE(files.count(kQuiz));
  }
}

}  // namespace
}  // namespace quadsheets_test
