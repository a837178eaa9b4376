/*
 * Common ground for the tests: a probe of the floating-point setting, absolute paths, temporary
 * directories, scoped changes to the process, and checks of what a failed run leaves behind. The
 * failure checks first match the exit status and the report, then compare the directory with the
 * files of a good run, taking the character at index 6 of a name as its set's digit. The current
 * directory and the environment belong to the whole process, so nested scoped objects have to end
 * in the reverse of the order they were made.
 */
#include "tests/support.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <utility>

#include "tests/sha256.h"

namespace quadsheets_test {

// Returns 0 if Extended has a 64-bit significand, rounds to nearest with ties to even, and has the
// full exponent range; otherwise the number of the first probe that fails.
int ArithmeticSettingFault() {
  using quadsheets::Extended;
  Extended one = Opaque<Extended>(1);
  Extended ulp = Opaque<Extended>(0x1p-63L);  // of 1, with a 64-bit significand
  if (one + ulp == one) return 1;                        // fewer bits
  // Half an ulp above 1 is a tie, and 1 has the even significand, so the sum must fall back to 1.
  if (one + ulp / 2 != one) return 2;                    // a tie not to even
  if (one + ulp * 0.75L != one + ulp) return 3;          // toward zero or down
  if (-one - ulp / 4 != -one) return 4;                  // down
  // Here the lower neighbour, 1 + ulp, is odd, so the tie must go up to 1 + 2 ulp. Together with
  // probe 2 this tells ties to even from ties that go one fixed way.
  if ((one + ulp) + ulp / 2 != one + 2 * ulp) return 5;  // a tie, up to even
  Extended least = one;
  // The smallest normal exponent is -16382, and 63 more bits below it reach 2^-16445. A narrower
  // exponent range, or subnormals flushed to zero, would give 0 before the loop ends.
  for (int i = 0; i < 16445; ++i) least = Opaque(least / 2);
  if (least == 0 || Opaque(least / 2) != 0) return 6;    // the least subnormal
  Extended top = one;
  for (int i = 0; i < 16383; ++i) top = Opaque(top * 2);
  if (!quadsheets::IsFinite(top)) return 7;              // the largest exponent
  return 0;
}

namespace {

namespace fs = std::filesystem;

// Made absolute while the current directory is still the one the test
// program started in.
// Made on first use, not at start-up: a test file's own constants are
// made from them, in an order across files that nothing fixes.
const fs::path& SourceDir() {
  static const fs::path dir = fs::absolute(QUADSHEETS_SOURCE_DIR);
  return dir;
}

// Where a TempWorkingDir tells a death test's child its directory.
const char kWorkingDirVariable[] = "QUADSHEETS_TEST_WORKING_DIR";

}  // namespace

const std::string& ProgramPath() {
  // Resolved on the first call and then kept; if the macro holds a relative path, that call has to
  // come before anything changes the current directory.
  static const std::string path = fs::absolute(QUADSHEETS_EXECUTABLE).string();
  return path;
}
const std::string& GoldenManifestPath() {
  static const std::string path = (SourceDir() / "tests/golden/ROOTWK.sha256").string();
  return path;
}
std::string SourcePath(const std::string& relative) { return (SourceDir() / relative).string(); }

TempDir::TempDir() : TempDir(fs::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& base) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (;;) {
    fs::path candidate =
        fs::path(base) / ("quadsheets-test-" + std::to_string(random() % 1000000000000u));
    // A false result means the directory already exists, so another number is drawn; other
    // failures throw, which keeps the loop from running for ever.
    if (fs::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
}

// With owned_ false the destructor leaves the directory alone, since whoever made it removes it.
TempDir::TempDir(Adopted, std::string existing) : path_(std::move(existing)), owned_(false) {}

std::string MemoryTempBase() {
  const char kMemory[] = "/dev/shm";
  std::error_code ignored;
  // Making entries in a directory takes both write and search permission, so its mere existence is
  // not enough.
  if (fs::is_directory(kMemory, ignored) && access(kMemory, W_OK | X_OK) == 0) return kMemory;
  return fs::temp_directory_path().string();
}

TempDir::~TempDir() {
  if (!owned_) return;
  std::error_code ignored;
  // A test may have taken away write permission, and then the entries could not be deleted. Errors
  // go into a code because an exception leaving a destructor would end the program.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

TempDir TempWorkingDir::MakeOrAdopt() {
  const char* parents = std::getenv(kWorkingDirVariable);
#if GTEST_HAS_DEATH_TEST
  // A death test's child can run the test again from its start and so arrive here too. The
  // inherited variable names the parent's directory; adopting it keeps both in one place and
  // leaves the removal to the parent.
  if (testing::internal::InDeathTestChild() && parents != nullptr) return TempDir(TempDir::Adopted{}, parents);
#else
  (void)parents;  // without death tests there is no child to adopt a folder
#endif
  return TempDir();
}

TempWorkingDir::TempWorkingDir() : dir_(MakeOrAdopt()) {
  previous_ = fs::current_path().string();
  fs::current_path(dir_.path());
#if defined(_WIN32)
  _putenv_s(kWorkingDirVariable, dir_.path().c_str());
#else
  setenv(kWorkingDirVariable, dir_.path().c_str(), 1);
#endif
}

// The body runs before dir_ is destroyed, so the process has left the directory by the time it is
// removed.
TempWorkingDir::~TempWorkingDir() { fs::current_path(previous_); }

InDirectory::InDirectory(const std::string& dir) {
  previous_ = fs::current_path().string();
  fs::current_path(dir);
}

InDirectory::~InDirectory() { fs::current_path(previous_); }

ScopedVariable::ScopedVariable(const std::string& name, const std::string& value) : name_(name) {
#if defined(_WIN32)
  _putenv_s(name.c_str(), value.c_str());
#else
  setenv(name.c_str(), value.c_str(), 1);
#endif
}

// The variable is removed, not set back to an earlier value, so this suits names that were unset
// before.
ScopedVariable::~ScopedVariable() {
#if defined(_WIN32)
  _putenv_s(name_.c_str(), "");  // an empty value removes it
#else
  unsetenv(name_.c_str());
#endif
}

// The same seeds come out on every run: five fixed ones, then multiples of an odd constant modulo
// 2^32. Odd means that no two multiples coincide, so the set only drops one equal to a fixed seed.
// The spread must not be negative, as the cast would make it huge.
std::vector<std::uint32_t> PropertySeeds(int spread) {
  std::vector<std::uint32_t> seeds = {0u, 1u, 2147483648u, 4294967295u, 2027u};
  std::set<std::uint32_t> seen(seeds.begin(), seeds.end());
  for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(spread); ++i) {
    std::uint32_t seed = i * 0x9E3779B9u;
    if (seen.insert(seed).second) seeds.push_back(seed);
  }
  return seeds;
}

// Takes 0 to 99 and writes two digits, 7 giving "ROOTWK07.QIZ". The tens digit lands at index 6,
// where KeyName puts a one-digit set, so the failure checks read the set from either name alike.
std::string SheetName(int number) {
  return std::string("ROOTWK") + static_cast<char>('0' + number / 10) +
         static_cast<char>('0' + number % 10) + ".QIZ";
}

std::string KeyName(int set) { return "ROOTWK" + std::to_string(set) + "X.KEY"; }

// A file that can't be opened reads as an empty string, so a caller that must tell the two apart
// checks for the file itself. Binary mode keeps each "\r\n" as it stands.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::map<std::string, std::string> ReadDirectory(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    // A directory or other special entry still gets its name in the map, with a text that won't
    // match real contents, so that comparisons notice it.
    files[name] = entry.is_regular_file() ? ReadFile(entry.path().string()) : std::string("<not a file>");
  }
  return files;
}

// Only text ended by "\r\n" counts as a line: "a\r\nb" gives just "a". Empty lines are kept.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  return lines;
}

// The text must hold at least that many line ends, because the result of find is used unchecked.
std::string FirstLines(const std::string& bytes, int lines) {
  std::size_t end = 0;
  for (int line = 0; line < lines; ++line) end = bytes.find("\r\n", end) + 2;
  return bytes.substr(0, end);
}

std::string FailureReportPattern(int code, const std::string& then) {
#if GTEST_USES_SIMPLE_RE
  const char* location = "\\d+";
#else
  const char* location = "[1-9][0-9]*";
#endif
  // The follow-on text goes in as part of the pattern, so special characters in it must come
  // already escaped.
  return "^Error " + std::to_string(code) + " at pgm-ctr: " + location + "\n" + then + "$";
}

std::string FailureReportPatternAnyLocation(int code) {
#if GTEST_USES_SIMPLE_RE
  const char* location = "\\D*\\d*";  // no digit may follow the code at once
#else
  // The whole group is optional: "Error 5" matches, and so does "Error 5 at pgm-ctr: 12".
  const char* location = "( at pgm-ctr: [1-9][0-9]*)?";
#endif
  return "^Error " + std::to_string(code) + location + "\n$";
}

void ExpectGoldenFiles(const std::string& dir, const std::string& manifest_path) {
  std::istringstream manifest(ReadFile(manifest_path));
  std::string digest, name;
  int files = 0;
  while (manifest >> digest >> name) {
    ++files;
    EXPECT_TRUE(fs::is_regular_file(dir + "/" + name)) << name;
    EXPECT_EQ(Sha256Hex(ReadFile(dir + "/" + name)), digest) << name;
  }
  // A manifest that is missing or cut short would leave the loop early with nothing failed; the
  // count catches that.
  EXPECT_EQ(files, 110);
}

namespace {

// The report part of ExpectFailedRun.
void ExpectFailureReport(int exit_status, const std::string& out, const std::string& err,
                         int code) {
  // A fatal assertion returns from this helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to stop as well. The match below covers all of err, so extra output fails too.
  ASSERT_EQ(exit_status, 1);
  ASSERT_EQ(out, "");
  ASSERT_TRUE(std::regex_match(
      err, std::regex("Error " + std::to_string(code) + " at pgm-ctr: [1-9][0-9]*\n")))
      << err;
}

}  // namespace

void ExpectFailedRun(const std::string& dir, int exit_status, const std::string& out,
                     const std::string& err, int code, int failing_set,
                     const std::map<std::string, std::string>& good,
                     const std::set<std::string>& not_files) {
  ASSERT_NO_FATAL_FAILURE(ExpectFailureReport(exit_status, out, err, code));
  ExpectFailedRunFiles(dir, failing_set, good, not_files);
}

void ExpectFailedPdfRun(const std::string& dir, int exit_status, const std::string& out,
                        const std::string& err, int code, int failing_set,
                        const std::map<std::string, std::string>& good,
                        const std::set<std::string>& not_files) {
  ASSERT_NO_FATAL_FAILURE(ExpectFailureReport(exit_status, out, err, code));
  std::set<std::string> expected;
  std::size_t pdfs_a_set = 0;
  for (const auto& [name, bytes] : good) {
    if (name.ends_with(".PDF") && name[6] == '0') ++pdfs_a_set;
    // Every text is expected, but PDFs only from sets before the failing one.
    if (!name.ends_with(".PDF") || name[6] - '0' < failing_set) expected.insert(name);
  }
  // Checks the good run itself, taking each set to have as many PDFs as set 0: with 11 a set and
  // failing set 3, 110 + 33 = 143 names.
  ASSERT_EQ(expected.size(), 110u + pdfs_a_set * static_cast<std::size_t>(failing_set));
  std::set<std::string> names;
  for (const auto& [name, bytes] : ReadDirectory(dir)) {
    if (not_files.count(name)) continue;
    names.insert(name);
    // Names outside the expected ones are not looked up, since at() would throw; the comparison of
    // names below reports them, along with those missing.
    if (expected.count(name)) {
      EXPECT_EQ(bytes, good.at(name)) << name;
    }
  }
  EXPECT_EQ(names, expected);
}

void ExpectFailedPdfRunAnywhere(const std::string& dir, int exit_status, const std::string& out,
                                const std::string& err, int code,
                                const std::map<std::string, std::string>& good) {
  std::map<std::string, std::string> files = ReadDirectory(dir), good_texts;
  bool texts_whole = true;
  int last_set = 0;
  for (const auto& [name, bytes] : good) {
    if (name.ends_with(".PDF")) continue;
    good_texts[name] = bytes;
    auto found = files.find(name);
    if (found == files.end() || found->second != bytes) texts_whole = false;
    // The highest set with a text present is taken as the failing one; with no texts at all it
    // stays 0.
    if (found != files.end()) last_set = std::max(last_set, name[6] - '0');
  }
  if (!texts_whole) {
    // Only the texts are passed as good, so a PDF found beside incomplete texts fails as
    // unexpected.
    ExpectFailedRun(dir, exit_status, out, err, code, last_set, good_texts);
    return;
  }
  // The texts stand whole: the PDFs placed are whole, and they are the
  // first ones in the order of placing, set by set.
  ASSERT_NO_FATAL_FAILURE(ExpectFailureReport(exit_status, out, err, code));
  int placed_a_set[10] = {}, good_a_set[10] = {};
  for (const auto& [name, bytes] : good) {
    if (name.ends_with(".PDF")) ++good_a_set[name[6] - '0'];
  }
  for (const auto& [name, bytes] : files) {
    ASSERT_TRUE(good.count(name)) << "unexpected file " << name;
    EXPECT_EQ(bytes, good.at(name)) << name;
    if (name.ends_with(".PDF")) ++placed_a_set[name[6] - '0'];
  }
  for (int set = 1; set < 10; ++set) {
    // Counts are enough, as each placed name was found in the good run above. One PDF of set 2
    // demands all those of sets 0 and 1; the order inside a set is not checked.
    if (placed_a_set[set] == 0) continue;
    for (int before = 0; before < set; ++before) {
      EXPECT_EQ(placed_a_set[before], good_a_set[before])
          << "a PDF of set " << set << " placed before all of set " << before;
    }
  }
}

void ExpectFailedRunFiles(const std::string& dir, int failing_set,
                          const std::map<std::string, std::string>& good,
                          const std::set<std::string>& not_files) {
  std::map<std::string, std::string> written = ReadDirectory(dir);
  for (const auto& [name, bytes] : written) {
    if (not_files.count(name)) continue;
    ASSERT_TRUE(good.count(name)) << "unexpected file " << name;
    int set = name[6] - '0';
    ASSERT_LE(set, failing_set) << name;
    if (set < failing_set) {
      ASSERT_EQ(bytes, good.at(name)) << name;
    } else {
      // In the failing set a file may be cut off anywhere, even empty, but what is there must be a
      // prefix of the good one. A longer file fails too, since substr stops at the good file's
      // end.
      ASSERT_EQ(bytes, good.at(name).substr(0, bytes.size())) << name;
    }
  }
  // The loop above sees only files that were written, so missing ones from the finished sets need
  // this second pass.
  for (const auto& [name, bytes] : good) {
    if (name[6] - '0' < failing_set) {
      ASSERT_TRUE(written.count(name)) << "missing " << name;
    }
  }
}

}  // namespace quadsheets_test
