// Golden files: a test renders what it checks as text and compares it with a
// file kept in the source tree beside the tests (paths are relative to the
// tests folder, KX_TESTS_DIR, set by tests/CMakeLists.txt, so any build
// folder finds them).
//
// On a difference the test fails naming the first differing line.  After an
// intended change, run the tests with KX_UPDATE_GOLDENS=1 in the environment:
// each golden compared is rewritten with the new text instead (the test
// passes), and the diff of the golden files is the review of the change.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#ifndef KX_TESTS_DIR
#error "KX_TESTS_DIR must name the tests folder of the source tree"
#endif

namespace kx::test {

inline std::string golden_path(std::string_view relative) {
  return std::string(KX_TESTS_DIR) + "/" + std::string(relative);
}

// The bytes of a golden file derived by hand (never rewritten by the tests);
// a missing file fails the test and gives "".
inline std::string read_golden(std::string_view relative) {
  std::ifstream in(golden_path(relative), std::ios::binary);
  EXPECT_TRUE(in.good()) << "golden " << golden_path(relative) << " is missing";
  return {std::istreambuf_iterator<char>(in), {}};
}

inline bool updating_goldens() {
  const char* v = std::getenv("KX_UPDATE_GOLDENS");
  return v && std::string_view(v) == "1";
}

namespace golden_detail {
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}
}  // namespace golden_detail

// Whether `actual` (UTF-8 text) equals the golden file `relative`; with
// KX_UPDATE_GOLDENS=1 the file is (re)written with `actual` instead.
inline ::testing::AssertionResult matches_golden(std::string_view relative, const std::string& actual) {
  const std::string path = golden_path(relative);
  if (updating_goldens()) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << actual;
    out.close();
    if (!out) return ::testing::AssertionFailure() << "could not write golden " << path;
    return ::testing::AssertionSuccess();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return ::testing::AssertionFailure() << "golden " << path << " is missing; run with KX_UPDATE_GOLDENS=1 to create it";
  const std::string expected{std::istreambuf_iterator<char>(in), {}};
  if (expected == actual) return ::testing::AssertionSuccess();

  const auto want = golden_detail::lines_of(expected), got = golden_detail::lines_of(actual);
  std::size_t i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
  auto failure = ::testing::AssertionFailure();
  failure << "differs from golden " << path << " (KX_UPDATE_GOLDENS=1 rewrites it)\n";
  if (i < want.size() || i < got.size()) {
    failure << "first difference at line " << i + 1 << ":\n"
            << "  golden: " << (i < want.size() ? "[" + want[i] + "]" : "<end of file>") << "\n"
            << "  actual: " << (i < got.size() ? "[" + got[i] + "]" : "<end of text>");
  } else {
    failure << "the lines agree; the difference is in line endings or the final newline";
  }
  return failure;
}

}  // namespace kx::test
