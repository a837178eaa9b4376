// Memory running out at every allocation of a --pdf run in turn.
//
// This test program replaces operator new: in a child process running the
// whole generator, from a chosen allocation on, every allocation on the
// chosen threads finds no memory, libharu's included (the PDF service asks
// the same count). A good run counts the allocations first; then, for every
// N from the first to one past the last, a run fails from its Nth. Each must
// show its report on standard error (failure 14), exit with status 1 and
// keep every file written before the failure whole: the sets before the
// failing one, and when every text was written, the PDFs placed before the
// failing one.
//
// The counts are deterministic where a thread's work is: with the PDF
// workers off, all on the one thread; with them on, the placing thread's
// alone, and each worker's own, whichever files it makes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include "generator/set_pdf.h"
#include "services/channels/channels.h"
#include "services/host/failure.h"
#include "services/host/host_errors.h"
#include "services/host/host_files.h"
#include "services/pdf/pdf_pages.h"
#include "services/pdf/pdf_queue.h"
#include "tests/host_doubles.h"
#include "tests/support.h"

namespace {

// Which allocations the count takes, and fails.
enum class Threads { kNone, kMain, kOthers };

// Set before a child is started, taken by the child in Arm(): the parent's
// own allocations are never counted.
Threads pending_threads = Threads::kNone;
long pending_fail_from = 0;  // 0: none fails
const char* pending_count_file = nullptr;

std::atomic<Threads> counted{Threads::kNone};
long fail_from = 0;
thread_local bool is_main = false;
thread_local long thread_allocations = 0;
std::atomic<long> most_allocations{0};  // of any one counted thread
std::atomic<long> other_thread_news{0};  // operator new on a thread not the main one

// Counts one allocation of this thread; true when it must fail.
bool AllocationFails() {
  Threads which = counted.load(std::memory_order_relaxed);
  if (which == Threads::kNone || (which == Threads::kMain) != is_main) return false;
  long count = ++thread_allocations;
  long most = most_allocations.load(std::memory_order_relaxed);
  while (count > most && !most_allocations.compare_exchange_weak(most, count)) {
  }
  return fail_from != 0 && count >= fail_from;
}

// Writes the counts of a good run when it ends.
void WriteCounts() {
  if (pending_count_file == nullptr) return;
  counted.store(Threads::kNone);  // writing them counts nothing
  std::FILE* file = std::fopen(pending_count_file, "w");
  if (file == nullptr) return;
  std::fprintf(file, "%ld %ld\n", most_allocations.load(), other_thread_news.load());
  std::fclose(file);
}

void Arm() {
  is_main = true;
  std::atexit(WriteCounts);
  if (pending_threads == Threads::kOthers) {
    // A worker makes whichever files it takes: its allocations are counted
    // from each file's first on, the same in every run.
    quadsheets::FailPdfAllocationsFrom(static_cast<int>(pending_fail_from));
  } else {
    fail_from = pending_fail_from;
    quadsheets::SetPdfAllocationFault(AllocationFails);
  }
  counted.store(pending_threads);
}

}  // namespace

void* operator new(std::size_t size) {
  if (!is_main && counted.load(std::memory_order_relaxed) != Threads::kNone) ++other_thread_news;
  for (;;) {
    void* block = AllocationFails() ? nullptr : std::malloc(size != 0 ? size : 1);
    if (block != nullptr) return block;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace quadsheets {
namespace {

using quadsheets_test::ReadDirectory;
using quadsheets_test::ReadFile;
using quadsheets_test::RunInChild;
using quadsheets_test::TempDir;

class AllocationSweepTest : public quadsheets_test::SharedRunTest<AllocationSweepTest> {
 public:
  static void MakeSharedRun() {
    options_ = new RunOptions;
    options_->pdf = true;
    options_->paper = "a4";
    ASSERT_EQ(ResolvePdfPaper(options_), "");
    scratch_ = new TempDir;
    good_ = new std::map<std::string, std::string>;
    TempDir dir;
    ASSERT_EQ(RunInChild(dir.path(), &CurrentHostFiles(), *options_, *scratch_ / "out",
                         *scratch_ / "err"),
              0);
    *good_ = ReadDirectory(dir.path());
    ASSERT_EQ(good_->size(), 130u);  // the texts, and a set's sheets and key typeset
  }

 protected:
  static void TearDownTestSuite() {
    delete good_;
    delete scratch_;
    delete options_;
  }

  struct Counts {
    long most = -1;               // allocations of the busiest counted thread
    long other_thread_news = -1;  // operator new off the main thread
  };

  // Runs the generator in `dir` with allocations of `threads` failing from
  // `from` on (0: none), the counts going to `count_file` (nullptr: none).
  static int RunCounted(const TempDir& dir, Threads threads, bool workers, long from,
                        const char* count_file) {
    pending_threads = threads;
    pending_fail_from = from;
    pending_count_file = count_file;
    UsePdfWorkers(workers);
    int status =
        RunInChild(dir.path(), &CurrentHostFiles(), *options_, *scratch_ / "out", *scratch_ / "err", Arm);
    UsePdfWorkers(true);
    pending_threads = Threads::kNone;
    pending_fail_from = 0;
    pending_count_file = nullptr;
    return status;
  }

  // A good run that counts the allocations of `threads`.
  static Counts Count(Threads threads, bool workers) {
    std::string count_file = *scratch_ / "counts";
    TempDir dir;
    EXPECT_EQ(RunCounted(dir, threads, workers, 0, count_file.c_str()), 0);
    EXPECT_EQ(ReadDirectory(dir.path()), *good_);
    Counts counts;
    std::sscanf(ReadFile(count_file).c_str(), "%ld %ld", &counts.most, &counts.other_thread_news);
    return counts;
  }

  // Runs failing from allocation `from` of `threads` on, and checks it.
  // Returns whether the run succeeded instead, which only `may_succeed`
  // allows (checked: all its files whole).
  static bool ExpectFailingRun(Threads threads, bool workers, long from, bool may_succeed = false) {
    SCOPED_TRACE("allocations fail from " + std::to_string(from));
    TempDir dir;
    int status = RunCounted(dir, threads, workers, from, nullptr);
    if (may_succeed && status == 0) {
      EXPECT_EQ(ReadDirectory(dir.path()), *good_);
      return true;
    }
    quadsheets_test::ExpectFailedPdfRunAnywhere(dir.path(), status, ReadFile(*scratch_ / "out"),
                                                ReadFile(*scratch_ / "err"), kNoRoomForText, *good_);
    return false;
  }

  static void Sweep(Threads threads, bool workers) {
    Counts counts = Count(threads, workers);
    ASSERT_GT(counts.most, 0);
    // The workers never call operator new, whose failure would end the run
    // from their thread.
    EXPECT_EQ(counts.other_thread_news, 0);
    for (long from = 1; from <= counts.most; ++from) {
      ExpectFailingRun(threads, workers, from);
      if (HasFailure()) return;
    }
    // One past the last: nothing fails.
    EXPECT_TRUE(ExpectFailingRun(threads, workers, counts.most + 1, true));
  }

  static RunOptions* options_;
  static TempDir* scratch_;
  static std::map<std::string, std::string>* good_;
};

RunOptions* AllocationSweepTest::options_ = nullptr;
TempDir* AllocationSweepTest::scratch_ = nullptr;
std::map<std::string, std::string>* AllocationSweepTest::good_ = nullptr;

TEST_F(AllocationSweepTest, EveryAllocationOfTheSingleThreadRun) { Sweep(Threads::kMain, false); }

TEST_F(AllocationSweepTest, EveryAllocationOfThePlacingThread) { Sweep(Threads::kMain, true); }

// Each file a worker makes fails from its Nth allocation on, until the
// first N that no file reaches.
TEST_F(AllocationSweepTest, EveryAllocationOfEachWorker) {
  Counts counts = Count(Threads::kOthers, true);
  EXPECT_EQ(counts.other_thread_news, 0);
  long from = 1;
  for (; from < 5000; ++from) {
    if (ExpectFailingRun(Threads::kOthers, true, from, true) || HasFailure()) break;
  }
  EXPECT_GT(from, 2);
  EXPECT_LT(from, 5000);
}

// The report with no memory left at all: every channel is closed holding
// every byte written to it (none is kept for a PDF, which would allocate),
// then the report reaches standard error.
TEST(FailureReportMemoryTest, WithNoMemoryLeftTheFilesAreWholeAndTheReportWritten) {
  quadsheets_test::TempWorkingDir dir;
  EXPECT_EXIT(
      {
        KeepClosedTexts(true);
        for (std::int16_t channel = 1; channel <= 3; ++channel) {
          OpenOutput("FILE" + std::to_string(channel), channel, 128);
          WriteText(channel, std::string(100 * channel, 'x'));
          EndLine(channel);
        }
        // From here on no allocation finds memory.
        is_main = true;
        fail_from = 1;
        counted.store(Threads::kMain);
        ReportFailure(kNoRoomForText);
      },
      testing::ExitedWithCode(1), quadsheets_test::FailureReportPattern(kNoRoomForText));
  for (int channel = 1; channel <= 3; ++channel) {
    EXPECT_EQ(ReadFile(dir / ("FILE" + std::to_string(channel))),
              std::string(100 * channel, 'x') + "\r\n")
        << channel;
  }
}

// The verbose line quotes the file's name with no memory left: a name in
// UTF-8 as it is, cut at the last whole character within its 256 bytes.
TEST(FailureReportMemoryTest, WithNoMemoryLeftTheVerboseLineQuotesTheName) {
  const std::string kStart = "Klasse 7\xc3\xa4" + std::string(245, 'y');  // 255 bytes
  EXPECT_EXIT(
      {
        SetVerboseReport(true);
        CountServiceCall();  // the failing call, so that the report has a location
        NoteHostFailure("write", kStart + "\xe7\xb7\xb4.QIZ", ENOSPC);
        is_main = true;
        fail_from = 1;
        counted.store(Threads::kMain);
        ReportFailure(FailureCodeForHostError(ENOSPC));
      },
      testing::ExitedWithCode(1),
      quadsheets_test::FailureReportPattern(
          61, "quadsheets: cannot write '" + kStart + "': No space left on device\n"));
}

// Should the report be entered again while it closes the outputs (a
// closing step that fails once more), the first failure's report is the one
// written, and the run ends there.
TEST(FailureReportMemoryTest, AReportEnteredAgainWritesTheFirstReport) {
  EXPECT_EXIT(
      {
        SetClosingStep([] { ReportFailure(kDeviceFailure); });
        ReportFailure(kShortWrite);
      },
      testing::ExitedWithCode(1), quadsheets_test::FailureReportPatternAnyLocation(kShortWrite));
}

}  // namespace
}  // namespace quadsheets
