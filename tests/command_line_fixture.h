// The fixture of the command-line tests: a directory whose contents and
// modification times must stay as they are, empty or holding an old sheet.

#ifndef QUADSHEETS_TESTS_COMMAND_LINE_FIXTURE_H_
#define QUADSHEETS_TESTS_COMMAND_LINE_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support.h"

namespace quadsheets_test {

struct Snapshot {
  std::map<std::string, std::string> files;
  std::map<std::string, std::filesystem::file_time_type> modified;
  bool operator==(const Snapshot&) const = default;
};

inline Snapshot Take(const std::string& dir) {
  Snapshot snapshot{ReadDirectory(dir), {}};
  for (const auto& [name, bytes] : snapshot.files) {
    snapshot.modified[name] = std::filesystem::last_write_time(dir + "/" + name);
  }
  return snapshot;
}

// An empty directory, and one holding an old sheet that must stay as it is.
class CommandLineTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) WriteFile(dir_ / "ROOTWK00.QIZ", "an old sheet\r\n");
    before_ = Take(dir_.path());
  }
  void ExpectNothingTouched() { EXPECT_TRUE(Take(dir_.path()) == before_); }
  TempDir dir_;
  Snapshot before_;
};

}  // namespace quadsheets_test

#endif  // QUADSHEETS_TESTS_COMMAND_LINE_FIXTURE_H_
