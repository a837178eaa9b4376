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

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <semaphore>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "generator/set_pdf.h"
#include "services/host/host_files.h"
#include "services/pdf/pdf_pages.h"
#include "services/pdf/pdf_queue.h"
#include "tests/host_doubles.h"
#include "tests/pass_through_host.h"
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

// With --sync, each PDF is flushed in its temporary file before it is
// closed and renamed, so that a crash never leaves a final name on an empty
// file; a flush that fails ends the run there, as a failing write does.
TEST_F(PdfFaultTest, WithSyncEachPdfIsFlushedBeforeItTakesItsName) {
  RunOptions options = *options_;
  options.sync = true;
  RecordedRun run;
  ASSERT_EQ(quadsheets_test::RecordRun(options, &run), 0);
  EXPECT_EQ(run.good, run_->good);
  const std::vector<Operation>& ops = run.operations;
  std::size_t first_pdf = 0;
  while (first_pdf < ops.size() && ops[first_pdf].kind != "temporary") ++first_pdf;
  ASSERT_EQ(ops.size(), first_pdf + 10 * 5 + 1);
  for (int set = 0; set < 10; ++set) {
    const Operation* pdf = &ops[first_pdf + static_cast<std::size_t>(set) * 5];
    std::string name = "ROOTWK" + std::to_string(set) + ".PDF";
    EXPECT_EQ(pdf[0].kind + " " + pdf[0].name, "temporary " + name);
    EXPECT_EQ(pdf[1].kind, "write");
    EXPECT_EQ(pdf[2].kind + " " + pdf[2].name, "flush " + pdf[1].name);
    EXPECT_EQ(pdf[3].kind + " " + pdf[3].name, "close " + pdf[1].name);
    EXPECT_EQ(pdf[4].kind + " " + pdf[4].name, "rename " + name);
  }
  EXPECT_EQ(ops.back().kind, "flushdir");
  for (int set : {0, 3, 9}) {
    SCOPED_TRACE(set);
    TempDir dir;
    std::size_t flush = first_pdf + static_cast<std::size_t>(set) * 5 + 2;
    FaultyHost faulty(CurrentHostFiles(), static_cast<int>(flush + 1), EIO, false);
    int status =
        RunInChild(dir.path(), &faulty, options, run_->scratch / "out", run_->scratch / "err");
    ExpectFailedInPdf(dir, status, 72, set);
  }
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

// A --solutions run over an older collection (another seed's, with all its
// PDFs), every operation failed in turn: whatever the failure, each set
// holds its texts with their own PDFs or with none, and nothing else stands
// in the directory.
class OlderCollectionFaultTest : public quadsheets_test::SharedRunTest<OlderCollectionFaultTest> {
 public:
  static RunOptions Options(std::uint32_t seed) {
    RunOptions options;
    options.pdf = true;
    options.solutions = true;
    options.paper = "a4";
    options.seed = seed;
    return options;
  }

  static void MakeSharedRun() {
    options_ = new RunOptions(Options(kStartingRandomState));
    ASSERT_EQ(ResolvePdfPaper(options_), "");
    RunOptions older_options = Options(2027);
    ASSERT_EQ(ResolvePdfPaper(&older_options), "");
    older_ = new RecordedRun;
    ASSERT_EQ(quadsheets_test::RecordRun(older_options, older_), 0);
    ASSERT_EQ(older_->good.size(), 140u);
    run_ = new RecordedRun;
    PutOlderCollection(run_->good_dir.path());
    ASSERT_EQ(quadsheets_test::RecordRun(*options_, run_), 0);
    ASSERT_EQ(run_->good.size(), 140u);
  }

 protected:
  static void TearDownTestSuite() {
    delete run_;
    delete older_;
    delete options_;
  }

  static void PutOlderCollection(const std::string& dir) {
    for (const auto& [name, bytes] : older_->good) quadsheets_test::WriteFile(dir + "/" + name, bytes);
  }

  // Which collection set `set`'s eleven texts in `files` are of: the
  // older's, the run's, or neither (a set being written).
  enum class Holds { kOlder, kNewer, kMixed };
  static Holds SetTexts(const std::map<std::string, std::string>& files, char set) {
    bool older = true, newer = true;
    for (const auto& [name, bytes] : run_->good) {
      if (name[6] != set || name.ends_with(".PDF")) continue;
      auto found = files.find(name);
      std::string held = found == files.end() ? "<none>" : found->second;
      older = older && held == older_->good.at(name);
      newer = newer && held == bytes;
    }
    return older ? Holds::kOlder : newer ? Holds::kNewer : Holds::kMixed;
  }

  // The rule, for the files a run left.
  static void ExpectNoSetMixed(const std::map<std::string, std::string>& files) {
    for (const auto& [name, bytes] : files) {
      ASSERT_TRUE(run_->good.count(name)) << "unexpected file " << name;
      ASSERT_TRUE(name.size() > 6 && name[6] >= '0' && name[6] <= '9') << name;
      if (!name.ends_with(".PDF")) continue;
      Holds texts = SetTexts(files, name[6]);
      if (texts == Holds::kOlder) {
        EXPECT_EQ(bytes, older_->good.at(name)) << name << " beside the older texts";
      } else if (texts == Holds::kNewer) {
        EXPECT_EQ(bytes, run_->good.at(name)) << name << " beside the new texts";
      } else {
        ADD_FAILURE() << name << " beside a set of texts of two collections";
      }
    }
  }

  static inline RunOptions* options_ = nullptr;
  static inline RecordedRun* older_ = nullptr;
  static inline RecordedRun* run_ = nullptr;
};

TEST_F(OlderCollectionFaultTest, EachSetsOlderPdfsGoBeforeItsFirstText) {
  // Lock, listing, then for each set its three older PDFs removed, its 33
  // text operations; then the 30 PDFs placed, four operations each.
  const std::vector<Operation>& ops = run_->operations;
  ASSERT_EQ(ops.size(), 2u + 10 * (3 + 33) + 30 * 4);
  for (int set = 0; set < 10; ++set) {
    const Operation* first = &ops[2 + static_cast<std::size_t>(set) * 36];
    std::string digit = std::to_string(set);
    EXPECT_EQ(first[0].kind + " " + first[0].name, "remove ROOTWK" + digit + ".PDF");
    EXPECT_EQ(first[1].kind + " " + first[1].name, "remove ROOTWK" + digit + "X.PDF");
    EXPECT_EQ(first[2].kind + " " + first[2].name, "remove ROOTWK" + digit + "S.PDF");
    EXPECT_EQ(first[3].kind + " " + first[3].name, "open ROOTWK" + digit + "X.KEY");
  }
}

// The sweep is cut into shards, each its own test, so that ctest -j spreads
// them over the cores: shard k fails the operations k, k + kShards, ...
constexpr int kOlderCollectionShards = 8;

class OlderCollectionSweepTest : public OlderCollectionFaultTest,
                                 public testing::WithParamInterface<int> {};

TEST_P(OlderCollectionSweepTest, EveryOperationFailedLeavesNoSetMixed) {
  // A removal answered EISDIR meets a folder, which stays: no errno that
  // says so is given to a removal here.
  const int kErrors[] = {ENOSPC, EIO, EACCES, EROFS, EISDIR};
  const int kErrorCount = sizeof kErrors / sizeof kErrors[0];
  int failed_runs = 0;
  int runs = 0;
  for (std::size_t i = static_cast<std::size_t>(GetParam()); i < run_->operations.size();
       i += kOlderCollectionShards) {
    ++runs;
    const Operation& op = run_->operations[i];
    int error = kErrors[i % kErrorCount];
    if (op.kind == "remove" && error == EISDIR) error = EPERM;
    bool short_write = op.kind == "write" && i % 2 == 0;
    SCOPED_TRACE("operation " + std::to_string(i + 1) + ": " + op.kind + " " + op.name +
                 (short_write ? " (short)" : " errno " + std::to_string(error)));
    TempDir dir;
    PutOlderCollection(dir.path());
    FaultyHost faulty(CurrentHostFiles(), static_cast<int>(i + 1), error, short_write);
    int status =
        RunInChild(dir.path(), &faulty, *options_, run_->scratch / "out", run_->scratch / "err");
    EXPECT_TRUE(status == 0 || status == 1 || status == 2) << status;
    if (status != 0) ++failed_runs;
    std::map<std::string, std::string> files = ReadDirectory(dir.path());
    ASSERT_NO_FATAL_FAILURE(ExpectNoSetMixed(files));
    if (::testing::Test::HasFailure()) break;
  }
  // Every operation but the listing (without which the run removes by
  // name) fails the run.
  EXPECT_EQ(failed_runs, GetParam() == 1 ? runs - 1 : runs);
}

INSTANTIATE_TEST_SUITE_P(Shards, OlderCollectionSweepTest, testing::Range(0, kOlderCollectionShards));

// Logs, for every write to a temporary file, the file's mode as the bytes
// arrive, one line "name mode" to a file outside the run's directory.
class ModeWatchingHost : public quadsheets_test::PassThroughHost {
 public:
  explicit ModeWatchingHost(std::string log) : log_(std::move(log)) {}
  int CreateTemporary(const char* prefix, int* handle, std::string* name) override {
    int error = real_.CreateTemporary(prefix, handle, name);
    if (error == 0) names_[*handle] = prefix;
    return error;
  }
  int Write(int handle, const char* data, std::size_t size, std::size_t* written) override {
    struct stat info;
    auto found = names_.find(handle);
    if (found != names_.end() && fstat(handle, &info) == 0) {
      std::FILE* log = std::fopen(log_.c_str(), "a");
      std::fprintf(log, "%s %o\n", found->second.c_str(), static_cast<unsigned>(info.st_mode & 07777));
      std::fclose(log);
    }
    return real_.Write(handle, data, size, written);
  }

 private:
  std::string log_;
  std::map<int, std::string> names_;
};

// The options of a run with text-style PDFs on A4, its paper resolved.
void TextPdfsOnA4(RunOptions* options) {
  options->pdf = true;
  options->pdf_style = RunOptions::PdfStyle::kText;
  options->paper = "a4";
  ASSERT_EQ(ResolvePdfPaper(options), "");
}

// While a PDF's bytes are written to its temporary file, the temporary file
// is never more readable than the file it becomes: a private answer key's
// bytes are never open to others, not even for a moment.
TEST(TemporaryFileTest, NeverMoreReadableThanTheFileItBecomes) {
  RunOptions options;
  ASSERT_NO_FATAL_FAILURE(TextPdfsOnA4(&options));
  TempDir dir, scratch;
  ASSERT_EQ(RunInChild(dir.path(), &CurrentHostFiles(), options, scratch / "out", scratch / "err"), 0);
  const mode_t kModes[] = {0600, 0640, 0644, 0600, 0400};
  for (int set = 0; set < 5; ++set) {
    std::string name = dir / ("ROOTWK" + std::to_string(set) + ".PDF");
    ASSERT_EQ(chmod(name.c_str(), kModes[set]), 0);
  }
  for (mode_t mask : {022, 077}) {
    SCOPED_TRACE(mask);
    std::remove((scratch / "modes").c_str());
    ModeWatchingHost watching(scratch / "modes");
    mode_t previous = umask(mask);
    int status = RunInChild(dir.path(), &watching, options, scratch / "out", scratch / "err");
    umask(previous);
    ASSERT_EQ(status, 0) << ReadFile(scratch / "err");
    std::istringstream lines(ReadFile(scratch / "modes"));
    std::string name;
    unsigned mode = 0;
    int seen = 0;
    while (lines >> name >> std::oct >> mode) {
      ++seen;
      struct stat final_file;
      ASSERT_EQ(stat((dir / name).c_str(), &final_file), 0) << name;
      EXPECT_EQ(mode & ~(final_file.st_mode & 07777), 0u) << name << " written at " << std::oct
                                                          << mode;
      if (name[6] - '0' < 5) {
        EXPECT_EQ(final_file.st_mode & 07777, kModes[name[6] - '0']) << name;
      }
    }
    EXPECT_EQ(seen, 10);
  }
}

// A PDF whose group the run may not give the new file (a user's run over a
// key of group root, mode 0640) loses the group's bits instead: the run's
// own group never reads what only the older file's group could.
TEST(TemporaryFileTest, AGroupTheRunMayNotSetGivesNoGroupAccess) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the files of a user's run to root's group";
  constexpr uid_t kNobody = 65534;
  RunOptions options;
  ASSERT_NO_FATAL_FAILURE(TextPdfsOnA4(&options));
  TempDir dir, scratch;
  ASSERT_EQ(RunInChild(dir.path(), &CurrentHostFiles(), options, scratch / "out", scratch / "err"), 0);
  for (const auto& [name, bytes] : ReadDirectory(dir.path())) {
    ASSERT_EQ(chown((dir / name).c_str(), kNobody, kNobody), 0) << name;
  }
  const std::string key = dir / "ROOTWK0.PDF";
  ASSERT_EQ(chown(key.c_str(), kNobody, 0), 0);
  ASSERT_EQ(chmod(key.c_str(), 0640), 0);
  ASSERT_EQ(chown(dir.path().c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chown(scratch.path().c_str(), kNobody, kNobody), 0);
  int status = RunInChild(dir.path(), &CurrentHostFiles(), options, scratch / "out", scratch / "err", [] {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(127);
  });
  ASSERT_EQ(status, 0) << ReadFile(scratch / "err");
  struct stat info;
  ASSERT_EQ(stat(key.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_gid, kNobody);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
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
