// The fixture of the end-to-end tests: the 110 files of one good run of the
// real executable, made once for the suite.

#ifndef QUADSHEETS_TESTS_RUN_FIXTURE_H_
#define QUADSHEETS_TESTS_RUN_FIXTURE_H_

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support.h"

namespace quadsheets_test {

class RunTest : public SharedRunTest<RunTest> {
 public:
  static void MakeSharedRun() {
    dir_ = new TempDir;
    ProcessResult result = RunProgram(ProgramPath(), {}, dir_->path());
    ASSERT_EQ(result.exit_status, 0) << result.err;
    ASSERT_EQ(result.out, "");
    ASSERT_EQ(result.err, "");
    files_ = new std::map<std::string, std::string>(ReadDirectory(dir_->path()));
  }
  static void TearDownTestSuite() {
    delete files_;
    files_ = nullptr;
    delete dir_;
    dir_ = nullptr;
  }
  static const std::string& File(const std::string& name) { return files_->at(name); }
  static std::vector<std::string> FileLines(const std::string& name) { return Lines(File(name)); }

  inline static TempDir* dir_ = nullptr;
  inline static std::map<std::string, std::string>* files_ = nullptr;
};

}  // namespace quadsheets_test

#endif  // QUADSHEETS_TESTS_RUN_FIXTURE_H_
