// SHA-256 of a byte string, so that the tests check files against the golden
// manifest within the test program itself, on every host (a Windows test
// program cannot start the build host's sha256sum).

#ifndef QUADSHEETS_TESTS_SHA256_H_
#define QUADSHEETS_TESTS_SHA256_H_

#include <string>

namespace quadsheets_test {

// The digest as 64 lower-case hexadecimal digits, as sha256sum prints it.
std::string Sha256Hex(const std::string& bytes);

}  // namespace quadsheets_test

#endif  // QUADSHEETS_TESTS_SHA256_H_
