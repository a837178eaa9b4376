// Failures while the PDFs are written, in a child process running the whole
// generator with --pdf: every host operation a good run makes for its PDFs
// (the temporary file, its write and close, the rename), failed one at a
// time, and libharu finding no memory at any point of a file. Each must
// report its code and exit with status 1, leave the set's text files and the
// earlier sets whole, and leave no file of a final PDF name that is not
// whole, nor a temporary file.

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "generator/set_pdf.h"
#include "services/host_files.h"
#include "services/pdf_pages.h"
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

class PdfFaultTest : public quadsheets_test::SharedRunTest<PdfFaultTest> {
 public:
  static void MakeSharedRun() {
    options_ = new RunOptions;
    options_->pdf = true;
    options_->paper = "letter";
    ASSERT_EQ(ResolvePdfPaper(options_), "");
    run_ = new RecordedRun;
    ASSERT_EQ(quadsheets_test::RecordRun(*options_, run_), 0);
  }

 protected:
  static void TearDownTestSuite() {
    delete run_;
    delete options_;
  }

  // The checks of a run that failed in set `set` after its texts were closed.
  static void ExpectFailedInPdf(const TempDir& dir, int status, int code, int set) {
    ASSERT_NO_FATAL_FAILURE(quadsheets_test::ExpectFailedRun(
        dir.path(), status, ReadFile(run_->scratch / "out"), ReadFile(run_->scratch / "err"), code,
        set, run_->good));
    std::map<std::string, std::string> written = ReadDirectory(dir.path());
    EXPECT_EQ(written.size(), 11u * static_cast<std::size_t>(set + 1) + set);
    for (const auto& [name, bytes] : written) EXPECT_EQ(bytes, run_->good.at(name)) << name;
  }

  static RunOptions* options_;
  static RecordedRun* run_;
};

RunOptions* PdfFaultTest::options_ = nullptr;
RecordedRun* PdfFaultTest::run_ = nullptr;

TEST_F(PdfFaultTest, EachSetsPdfFollowsItsClosedTexts) {
  ASSERT_EQ(run_->operations.size(), 370u);
  EXPECT_EQ(run_->good.size(), 120u);
  for (int set = 0; set < 10; ++set) {
    const Operation* pdf = &run_->operations[static_cast<std::size_t>(set) * 37 + 33];
    std::string name = "ROOTWK" + std::to_string(set) + ".PDF";
    EXPECT_EQ(pdf[-1].kind, "close");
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

TEST_F(PdfFaultTest, LibharuWithoutMemory) {
  // Every allocation of set 0's PDF fails in turn, until the first count
  // that no file reaches (each file counts its own): that run succeeds.
  int from = 1;
  for (; from < 1000; ++from) {
    SCOPED_TRACE("allocations fail from " + std::to_string(from));
    TempDir dir;
    FailPdfAllocationsFrom(from);
    int status = RunInChild(dir.path(), &CurrentHostFiles(), *options_, run_->scratch / "out",
                            run_->scratch / "err");
    FailPdfAllocationsFrom(0);
    if (status == 0) {
      EXPECT_EQ(ReadDirectory(dir.path()), run_->good);
      break;
    }
    ExpectFailedInPdf(dir, status, 14, 0);
  }
  EXPECT_GT(from, 2);
  EXPECT_LT(from, 1000);
}

}  // namespace
}  // namespace quadsheets
