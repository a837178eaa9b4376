// Failures of a run with --pdf, in a child process running the whole
// generator, whose PDFs are made while the text files are written and placed
// in set order after the last of them: every host operation a good run makes
// for its PDFs (the temporary file, its write and close, the rename), failed
// one at a time, and making a file finding no memory at any point of it.
// Each must report its code and exit with status 1, leave every text file
// and the PDFs of the earlier sets whole, and leave no file of a final PDF
// name that is not whole, nor a temporary file. A text file that fails while
// PDFs are being made ends the run as it would without --pdf, with no PDF.
// A signal after any operation ends the run the same way, by the signal.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <semaphore>
#include <map>
#include <string>
#include <vector>

#include "generator/set_pdf.h"
#include "services/host/host_files.h"
#include "services/pdf/pdf_pages.h"
#include "services/pdf/pdf_queue.h"
#include "tests/host_doubles.h"
#include "tests/support.h"

namespace quadsheets {
namespace {

using quadsheets_test::FaultyHost;
using quadsheets_test::Operation;
using quadsheets_test::RecordedRun;
using quadsheets_test::ReadDirectory;
using quadsheets_test::ReadFile;
using quadsheets_test::RunInChild;
using quadsheets_test::TempDir;

// Runs the generator with `options` and every PDF allocation failing from
// the nth on, for n = 1, 2, ... until a run succeeds, which must write
// `run`'s files; `check_failed(dir, status)` checks each run that failed.
// Returns the first n that no file reaches (each file counts its own).
template <typename CheckFailed>
int SweepAllocations(const RunOptions& options, const RecordedRun& run, CheckFailed check_failed) {
  int from = 1;
  for (; from < 1000; ++from) {
    SCOPED_TRACE("allocations fail from " + std::to_string(from));
    TempDir dir;
    FailPdfAllocationsFrom(from);
    int status =
        RunInChild(dir.path(), &CurrentHostFiles(), options, run.scratch / "out", run.scratch / "err");
    FailPdfAllocationsFrom(0);
    if (status == 0) {
      EXPECT_TRUE(ReadDirectory(dir.path()) == run.good);
      break;
    }
    check_failed(dir, status);
    if (::testing::Test::HasFailure()) break;
  }
  return from;
}

// A suite whose tests share one recorded run of the options
// `Suite::Options()` gives.
template <typename Suite>
class RecordedPdfRunTest : public quadsheets_test::SharedRunTest<Suite> {
 public:
  static void MakeSharedRun() {
    options_ = new RunOptions(Suite::Options());
    ASSERT_EQ(ResolvePdfPaper(options_), "");
    run_ = new RecordedRun;
    ASSERT_EQ(quadsheets_test::RecordRun(*options_, run_), 0);
  }

 protected:
  static void TearDownTestSuite() {
    delete run_;
    delete options_;
  }

  static inline RunOptions* options_ = nullptr;
  static inline RecordedRun* run_ = nullptr;
};

// The facsimile PDFs, one a set.
class PdfFaultTest : public RecordedPdfRunTest<PdfFaultTest> {
 public:
  static RunOptions Options() {
    RunOptions options;
    options.pdf = true;
    options.pdf_style = RunOptions::PdfStyle::kText;
    options.paper = "letter";
    return options;
  }

 protected:

  // The checks of a run that failed at the PDF of set `set`.
  static void ExpectFailedInPdf(const TempDir& dir, int status, int code, int set) {
    quadsheets_test::ExpectFailedPdfRun(dir.path(), status, ReadFile(run_->scratch / "out"),
                                        ReadFile(run_->scratch / "err"), code, set, run_->good);
  }

};

// The directory's lock and listing come first, then the text files; a run
// that writes every PDF removes none.
constexpr std::size_t kFirstTextOperation = 2;
constexpr std::size_t kFirstPdfOperation = kFirstTextOperation + 330;

TEST_F(PdfFaultTest, ThePdfsArePlacedInSetOrderAfterTheLastTextFile) {
  ASSERT_EQ(run_->operations.size(), kFirstPdfOperation + 40);
  EXPECT_EQ(run_->good.size(), 120u);
  const std::vector<Operation>& ops = run_->operations;
  for (std::size_t i = 0; i < kFirstPdfOperation; ++i) {
    EXPECT_EQ(ops[i].name.find(".PDF"), std::string::npos) << i << " " << ops[i].name;
  }
  EXPECT_EQ(ops[kFirstPdfOperation - 1].kind + " " + ops[kFirstPdfOperation - 1].name,
            "close ROOTWK9X.KEY");
  for (int set = 0; set < 10; ++set) {
    const Operation* pdf = &ops[kFirstPdfOperation + static_cast<std::size_t>(set) * 4];
    std::string name = "ROOTWK" + std::to_string(set) + ".PDF";
    EXPECT_EQ(pdf[0].kind + " " + pdf[0].name, "temporary " + name);
    EXPECT_EQ(pdf[1].kind, "write");
    EXPECT_TRUE(pdf[1].name.starts_with(name + ".")) << pdf[1].name;
    EXPECT_EQ(pdf[2].kind + " " + pdf[2].name, "close " + pdf[1].name);
    EXPECT_EQ(pdf[3].kind + " " + pdf[3].name, "rename " + name);
  }
}

TEST_F(PdfFaultTest, EveryPdfOperationFailed) {
  struct HostError {
    int host_error;
    int code;
  };
  const HostError kErrors[] = {{ENOSPC, 61}, {EACCES, 75}, {EIO, 72}, {EISDIR, 75},
                               {EROFS, 70},  {EDQUOT, 61}, {EMFILE, 67}};
  int failed = 0;
  for (std::size_t i = 0; i < run_->operations.size(); ++i) {
    const Operation& op = run_->operations[i];
    if (!op.name.starts_with("ROOTWK") || op.name.find(".PDF") == std::string::npos) continue;
    const HostError& error = kErrors[failed % (sizeof kErrors / sizeof kErrors[0])];
    int set = op.name[6] - '0';
    bool short_write = op.kind == "write" && set % 2 == 0;  // half the writes fall short
    ++failed;
    SCOPED_TRACE("operation " + std::to_string(i + 1) + ": " + op.kind + " " + op.name +
                 (short_write ? " (short)" : " errno " + std::to_string(error.host_error)));
    TempDir dir;
    FaultyHost faulty(CurrentHostFiles(), static_cast<int>(i + 1), error.host_error, short_write);
    int status =
        RunInChild(dir.path(), &faulty, *options_, run_->scratch / "out", run_->scratch / "err");
    ExpectFailedInPdf(dir, status, short_write ? 61 : error.code, set);
  }
  EXPECT_EQ(failed, 40);
}

// A failure's location is its service call's ordinal, the same on every
// run: the PDFs are placed after the last text file, each in a call of its
// own, so PDF q fails q calls after PDF 0.
TEST_F(PdfFaultTest, APdfFailureIsReportedAtItsOwnPlacingCall) {
  auto location = [](std::size_t operation) -> long long {
    TempDir dir;
    FaultyHost faulty(CurrentHostFiles(), static_cast<int>(operation + 1), EACCES, false);
    RunInChild(dir.path(), &faulty, *options_, run_->scratch / "out", run_->scratch / "err");
    const std::string kReport = "Error 75 at pgm-ctr: ";
    std::string err = ReadFile(run_->scratch / "err");
    if (!err.starts_with(kReport) || !err.ends_with("\n")) return -1;
    std::string digits = err.substr(kReport.size(), err.size() - kReport.size() - 1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoll(digits);
  };
  long long last_text = location(kFirstPdfOperation - 1);  // close ROOTWK9X.KEY
  long long first_pdf = location(kFirstPdfOperation);     // the temporary file of ROOTWK0.PDF
  ASSERT_GT(last_text, 0);
  EXPECT_GT(first_pdf, last_text);
  for (int set = 0; set < 10; ++set) {
    EXPECT_EQ(location(kFirstPdfOperation + static_cast<std::size_t>(set) * 4), first_pdf + set)
        << set;
  }
}

// A text file that fails while PDFs are being made: the first operation of
// each set (its key's open) comes just after the set before was handed over,
// the last (its key's close) while earlier sets may still be made. The run
// ends as it would without --pdf and leaves no PDF, whole or temporary.
TEST_F(PdfFaultTest, ATextFileFailingWhilePdfsAreMadeLeavesNoPdf) {
  // Every file must be one of these.
  std::map<std::string, std::string> good_texts;
  for (const auto& [name, bytes] : run_->good) {
    if (!name.ends_with(".PDF")) good_texts[name] = bytes;
  }
  int failed = 0;
  for (std::size_t i = kFirstTextOperation; i < kFirstPdfOperation; ++i) {
    const Operation& op = run_->operations[i];
    if (!op.name.ends_with("X.KEY") || op.kind == "write") continue;
    ++failed;
    SCOPED_TRACE("operation " + std::to_string(i + 1) + ": " + op.kind + " " + op.name);
    TempDir dir;
    FaultyHost faulty(CurrentHostFiles(), static_cast<int>(i + 1), EIO, false);
    int status =
        RunInChild(dir.path(), &faulty, *options_, run_->scratch / "out", run_->scratch / "err");
    ASSERT_NO_FATAL_FAILURE(quadsheets_test::ExpectFailedRun(
        dir.path(), status, ReadFile(run_->scratch / "out"), ReadFile(run_->scratch / "err"), 72,
        op.name[6] - '0', good_texts));
  }
  EXPECT_EQ(failed, 20);
}

// Where no thread can be started the PDFs are made as each set is queued:
// the same files, and a failure reported at the same PDF.
TEST_F(PdfFaultTest, WithoutWorkersTheSameFilesAndFailures) {
  UsePdfWorkers(false);
  TempDir dir;
  int status = RunInChild(dir.path(), &CurrentHostFiles(), *options_, run_->scratch / "out",
                          run_->scratch / "err");
  TempDir failed_dir;
  FailPdfAllocationsFrom(1);
  int failed_status = RunInChild(failed_dir.path(), &CurrentHostFiles(), *options_,
                                 run_->scratch / "out", run_->scratch / "err");
  FailPdfAllocationsFrom(0);
  UsePdfWorkers(true);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadDirectory(dir.path()), run_->good);
  ExpectFailedInPdf(failed_dir, failed_status, 14, 0);
}

// A signal after any operation, in the text files or the PDFs: the PDF
// being placed leaves no temporary file, and none is placed after it.
TEST_F(PdfFaultTest, EveryOperationInterrupted) {
  quadsheets_test::ExpectEveryInterruption(*run_, *options_);
}

TEST_F(PdfFaultTest, LibharuWithoutMemory) {
  // Every allocation of set 0's PDF fails in turn, until the first count
  // that no file reaches: that run succeeds.
  int from = SweepAllocations(*options_, *run_, [](const TempDir& dir, int status) {
    ExpectFailedInPdf(dir, status, 14, 0);
  });
  EXPECT_GT(from, 2);
  EXPECT_LT(from, 1000);
}

// The typeset files and the worked solutions, three a set: placed after
// the last text file in set order, and within a set sheets, key, solutions.
// A file that cannot be placed, or made for want of memory, ends the run
// with the files placed before it whole and nothing of its own or after.
class TypesetPdfFaultTest : public RecordedPdfRunTest<TypesetPdfFaultTest> {
 public:
  static RunOptions Options() {
    RunOptions options;
    options.pdf = true;
    options.solutions = true;
    options.paper = "a4";
    return options;
  }

 protected:

  // The PDFs in the order they are placed.
  static std::vector<std::string> PdfOrder() {
    std::vector<std::string> names;
    for (int set = 0; set < 10; ++set) {
      for (const char* ending : {".PDF", "X.PDF", "S.PDF"}) {
        names.push_back("ROOTWK" + std::to_string(set) + ending);
      }
    }
    return names;
  }

  // A run that failed with `code` at PDF number `failed` of PdfOrder().
  static void ExpectFailedAt(const TempDir& dir, int status, int code, std::size_t failed) {
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(ReadFile(run_->scratch / "err").starts_with("Error " + std::to_string(code) +
                                                           " at pgm-ctr: "))
        << ReadFile(run_->scratch / "err");
    std::vector<std::string> order = PdfOrder();
    std::map<std::string, std::string> expected;
    for (const auto& [name, bytes] : run_->good) {
      auto at = std::find(order.begin(), order.end(), name);
      if (at == order.end() || static_cast<std::size_t>(at - order.begin()) < failed) {
        expected[name] = bytes;
      }
    }
    std::map<std::string, std::string> written = ReadDirectory(dir.path());
    std::vector<std::string> names, expected_names;
    for (const auto& [name, bytes] : written) names.push_back(name);
    for (const auto& [name, bytes] : expected) expected_names.push_back(name);
    EXPECT_EQ(names, expected_names);
    for (const auto& [name, bytes] : expected) {
      EXPECT_TRUE(written.count(name) && written.at(name) == bytes) << name << " is not whole";
    }
  }

  // How many of the PDFs, in the order placed, a run left in `dir`.
  static std::size_t PdfsPlaced(const TempDir& dir) {
    std::map<std::string, std::string> written = ReadDirectory(dir.path());
    std::size_t placed = 0;
    for (const std::string& name : PdfOrder()) {
      if (!written.count(name)) break;
      ++placed;
    }
    return placed;
  }

};

TEST_F(TypesetPdfFaultTest, PlacedInSetOrderSheetsKeySolutions) {
  const std::vector<Operation>& ops = run_->operations;
  ASSERT_EQ(ops.size(), kFirstPdfOperation + 30 * 4);
  EXPECT_EQ(run_->good.size(), 140u);
  std::vector<std::string> order = PdfOrder();
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Operation* pdf = &ops[kFirstPdfOperation + k * 4];
    EXPECT_EQ(pdf[0].kind + " " + pdf[0].name, "temporary " + order[k]);
    EXPECT_EQ(pdf[3].kind + " " + pdf[3].name, "rename " + order[k]);
  }
}

TEST_F(TypesetPdfFaultTest, AFileThatCannotBePlacedKeepsThoseBeforeIt) {
  // The first, a middle and the last file, each at another of its steps.
  for (std::size_t k : {0u, 13u, 29u}) {
    for (std::size_t step : {0u, 1u, 3u}) {
      std::size_t operation = kFirstPdfOperation + k * 4 + step;
      SCOPED_TRACE(run_->operations[operation].kind + " " + run_->operations[operation].name);
      TempDir dir;
      FaultyHost faulty(CurrentHostFiles(), static_cast<int>(operation + 1), EACCES, false);
      int status =
          RunInChild(dir.path(), &faulty, *options_, run_->scratch / "out", run_->scratch / "err");
      ExpectFailedAt(dir, status, 75, k);
    }
  }
}

TEST_F(TypesetPdfFaultTest, LibharuWithoutMemory) {
  // Every file fails from the same allocation on: the first in order that
  // reaches it is the one reported, the files before it whole.
  int from = SweepAllocations(*options_, *run_, [](const TempDir& dir, int status) {
    ExpectFailedAt(dir, status, 14, PdfsPlaced(dir));
  });
  EXPECT_GT(from, 2);
  EXPECT_LT(from, 1000);
}

// The placing thread waits for a file a worker holds back until then: the
// worker's mark must wake it. One file, in a child process that a missed
// wake-up would leave waiting until its alarm.
std::counting_semaphore<64> placer_is_waiting{0};

int PlaceAFileTheWorkerHolds() {
  alarm(10);
  SetPdfHandOverHooks([] { placer_is_waiting.release(); },
                      [] { (void)placer_is_waiting.try_acquire_for(std::chrono::seconds(5)); });
  PdfRequest request;
  request.name = "HELD.PDF";
  request.title = "held";
  request.producer = "test";
  request.pages = {"held\r\n\f"};
  request.layout = {612, 792, 11.2, 80, 61};
  QueuePdf(std::move(request));
  PlaceQueuedPdfs();
  return access("HELD.PDF", F_OK) == 0 ? 0 : 4;
}

TEST(PdfQueueTest, AWorkerHeldUntilThePlacerWaitsStillWakesIt) {
  quadsheets_test::TempWorkingDir dir;
  EXPECT_EXIT(std::exit(PlaceAFileTheWorkerHolds()), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quadsheets
