/*
 * Writes the demo office into one path twice and checks that the two writes are identical file by
 * file. It also checks that a write over an office that already exists is refused with Exists.
 * Finally, python3's dbfread reads every DBF strictly as cp850. The script prints the row count of
 * IMP0913, which must be 12. The test is skipped only when dbfread is not installed.
 */
#include "shell/demo_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/os/os.h"
#include "support/temp_dir.h"

namespace kx {
namespace {

// Reads the whole file as raw bytes; binary mode keeps line endings untouched so the comparison is
// exact.
std::string bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One seed, one set of bytes: the demo office written twice into the same
// place is the same file by file, and python3-dbfread reads every table.
TEST(DemoFolder, TheSameSeedGivesTheSameFilesAndEveryTableReads) {
  testing::TempDir dir;
  const std::string office = dir.file("office");
  ASSERT_TRUE(write_demo_folder(posix_os(), office, {}).ok());
  std::map<std::string, std::string> first;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(office)))
    first[e.path().filename().string()] = bytes(e.path());
  EXPECT_TRUE(first.contains("IMP0913.DBF"));
  EXPECT_EQ(write_demo_folder(posix_os(), office, {}).code(), StatusCode::Exists);  // never over an office
  // The first office is removed, so the second write finds the path free.
  std::filesystem::remove_all(std::filesystem::path(office));
  ASSERT_TRUE(write_demo_folder(posix_os(), office, {}).ok());
  std::size_t same = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(office))) {
    EXPECT_EQ(bytes(e.path()), first[e.path().filename().string()]) << e.path();
    ++same;
  }
  // Equal counts mean the second write made as many files as the first. A name unseen in the first
  // pass would also grow `first` through operator[] and fail this check.
  EXPECT_EQ(same, first.size());

  dir.put("read.py",
          "import dbfread, glob, sys\n"
          "n = 0\n"
          "for p in sorted(glob.glob(sys.argv[1] + '/*.DBF')):\n"
          "    rows = list(dbfread.DBF(p, encoding='cp850', char_decode_errors='strict'))\n"
          "    if p.endswith('IMP0913.DBF'): n = len(rows)\n"
          "print(n)\n");
  // The script's output and its errors are both read back from err.txt below.
  auto st = posix_os().run(SpawnRequest("/usr/bin/python3", {dir.file("read.py"), office}, dir.path(), dir.file("err.txt")));
  if (!st.ok() || !st->success()) {
    // Only a missing dbfread module skips the test; any other failure reports the text it wrote.
    if (dir.get("err.txt").find("No module named 'dbfread'") != std::string::npos) GTEST_SKIP();
    FAIL() << dir.get("err.txt");
  }
  EXPECT_EQ(dir.get("err.txt"), "12\n");  // the contributors asked for
}

}  // namespace
}  // namespace kx
