// Damaged and truncated files: every opening either works or fails with a
// clear error naming the file; nothing crashes (run under the sanitizers)
// and nothing is written to a file that could not be read.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "support/temp_dir.h"
#include "store/xbase/area.h"
#include "store/xbase/dbf_tool.h"

namespace kx {
namespace {

// Builds a table with an index and a memo file, then runs 90 rounds that each damage a fresh copy
// of one of the three files. Each opening must either fail, naming a path and leaving the table
// bytes untouched, or succeed and survive a full read, a seek, a close, and the check and dump
// tools.
TEST(Damage, FlippedBytesAndCutFilesNeverCrash) {
  testing::TempDir dir;
  const std::string path = dir.file("T.DBF");
  {
    auto a = Area::create(posix_os(), path, {{"CPF", 'C', 11, 0}, {"V", 'N', 8, 2}, {"D", 'D', 8, 0}, {"M", 'M', 10, 0}},
                          Share::Exclusive, {{KeyExpr::field("CPF"), ""}});
    ASSERT_TRUE(a.ok());
    // CPF cycles through i*37%1000 (i=28 gives 36), and memo lengths go 0, 100, ... 600 by i%7, so
    // some memos are empty; D is left blank.
    for (int i = 0; i < 300; ++i) {
      ASSERT_TRUE((*a)->append_blank().ok());
      ASSERT_TRUE((*a)->replace({{"CPF", Value(std::to_string(i * 37 % 1000))}, {"V", Value(i)},
                                 {"M", Value(std::string(i % 7 * 100, 'm'), Type::M)}})
                      .ok());
    }
  }
  // Read after the block ends, so the area that wrote them is gone; every round starts again from
  // these intact copies.
  const std::string dbf = dir.get("T.DBF"), cdx = dir.get("T.CDX"), dbt = dir.get("T.DBT");
  // A fixed seed makes any failing round repeatable.
  std::mt19937 rng(5);
  for (int round = 0; round < 90; ++round) {
    std::string d = dbf, c = cdx, m = dbt;
    // round%3 picks the DBF, the CDX or the DBT in turn.
    std::string* target = round % 3 == 0 ? &d : round % 3 == 1 ? &c : &m;
    // Rounds 4, 9, 14 and so on cut the file to a random shorter length, possibly zero; the other
    // rounds flip 1 to 8 bytes.
    if (round % 5 == 4) {
      target->resize(rng() % target->size());
    } else {
      // Odd rounds keep the flips inside the first 8192 bytes; std::min keeps the index inside a
      // shorter file, and XOR with 1..255 always changes the byte.
      const std::size_t region = round % 2 ? 4096 * 2 : target->size();  // often the headers
      for (int k = 0; k < 1 + static_cast<int>(rng() % 8); ++k)
        (*target)[rng() % std::min(region, target->size())] ^= static_cast<char>(1 + rng() % 255);
    }
    // All three files are rewritten so damage from an earlier round never carries over.
    dir.put("T.DBF", d);
    dir.put("T.CDX", c);
    dir.put("T.DBT", m);
    const std::string what = "round " + std::to_string(round);
    auto a = Area::open(posix_os(), path, Share::Shared, {{KeyExpr::field("CPF"), ""}});
    if (!a.ok()) {
      // The table must still hold exactly the damaged bytes, showing a failed opening wrote
      // nothing to it.
      EXPECT_FALSE(a.status().path().empty()) << what << ": " << a.status();
      EXPECT_EQ(dir.get("T.DBF"), d) << what << ": written although the opening failed";
      continue;
    }
    // Errors are ignored because only crashes matter here; the walk stops at the first failing
    // skip.
    for (Status s = (*a)->go_top(); s.ok() && !(*a)->eof(); s = (*a)->skip()) {
      for (const char* f : {"CPF", "V", "D", "M"}) (void)(*a)->get(f);
    }
    (void)(*a)->seek(Value("5"));
    (void)(*a)->close();
    // The tools' results are discarded; they only have to get through damaged files.
    std::ostringstream out, err;
    (void)dbf_check(posix_os(), path, out, err);
    (void)dbf_dump(posix_os(), path, out, err);
  }
}

}  // namespace
}  // namespace kx
