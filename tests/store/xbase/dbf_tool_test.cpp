/*
 * Tests the table dump and check tools against a small table with three index files and a memo,
 * built by the fixture. The fixture writes one full row, with a non-ASCII name and a memo holding
 * a tab and a newline, and a second blank row that it marks deleted. check() runs dbf_check and
 * returns its exit code, joining its output and error text. The tests damage chosen bytes or
 * remove files, expect exit code 1 and the name of the file, field or fault, and expect
 * table_soundness to leave the files in place.
 */
#include "store/xbase/dbf_tool.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/cp850.h"
#include "support/temp_dir.h"
#include "store/xbase/area.h"

namespace kx {
namespace {

struct Fixture {
  testing::TempDir dir;
  std::string path = dir.file("IMP0913.DBF");
  Fixture() {
    auto a = Area::create(posix_os(), path, {{"CPF", 'C', 11, 0}, {"NOMECONTR", 'C', 12, 0}, {"ESTATUS", 'N', 2, 0},
                                             {"NASC", 'D', 8, 0}, {"OBS", 'M', 10, 0}},
                          Share::Exclusive,
                          {{KeyExpr::field("CPF"), ""},
                           {KeyExpr::upper(KeyExpr::field("NOMECONTR")), dir.file("IMP0913B.CDX")},
                           {KeyExpr::field("ESTATUS"), dir.file("IMP0913C.CDX")}});
    EXPECT_TRUE(a.ok()) << a.status();
    EXPECT_TRUE((*a)->append_blank().ok());
    // The name goes in through _cp and must come out of the dump as UTF-8.
    EXPECT_TRUE((*a)->replace({{"CPF", Value("11111111111")}, {"NOMECONTR", Value("José"_cp)}, {"ESTATUS", Value(3)},
                               {"NASC", Value(*Date::from_ymd(1960, 5, 1))}, {"OBS", Value("a\tb\nc", Type::M)}})
                    .ok());
    EXPECT_TRUE((*a)->append_blank().ok());
    // Record 2 stays blank and deleted; the dump shows it with * and ESTATUS as 0.
    EXPECT_TRUE((*a)->delete_record().ok());
  }
  int check(std::string* text = nullptr) {
    std::ostringstream out, err;
    const int rc = dbf_check(posix_os(), path, out, err);
    // Output and errors are joined so a finding can be searched for in either.
    if (text) *text = out.str() + err.str();
    return rc;
  }
};

TEST(DbfTool, DumpShowsStructureAndRowsAsUtf8) {
  Fixture fx;
  std::ostringstream out, err;
  ASSERT_EQ(dbf_dump(posix_os(), fx.path, out, err), 0) << err.str();
  const std::string text = out.str();
  // Only the text from the RECNO line onward is compared whole; the memo's tab and newline appear
  // escaped, so each record stays on one line.
  const std::string rows = text.substr(text.find("RECNO"));
  EXPECT_EQ(rows,
            "RECNO\tDEL\tCPF\tNOMECONTR\tESTATUS\tNASC\tOBS\n"
            "1\t\t11111111111\tJosé\t3\t19600501\ta\\tb\\nc\n"
            "2\t*\t\t\t0\t\t\n");
  EXPECT_NE(text.find("# NOMECONTR C 12\n"), std::string::npos);
  EXPECT_NE(text.find("# ESTATUS N 2,0\n"), std::string::npos);
  EXPECT_NE(text.find("version 0x83"), std::string::npos);
  std::ostringstream none, nerr;
  // A missing table makes the dump return 1 with an error naming the file.
  EXPECT_EQ(dbf_dump(posix_os(), fx.dir.file("NONE.DBF"), none, nerr), 1);
  EXPECT_NE(nerr.str().find("NONE.DBF"), std::string::npos);
}

TEST(DbfTool, CheckFindsWhatIsWrongAndNamesTheFile) {
  Fixture fx;
  std::string text;
  ASSERT_EQ(fx.check(&text), 0) << text;
  // The deleted record still has an entry, so both records are counted.
  EXPECT_NE(text.find("IMP0913B.CDX, key UPPER(NOMECONTR), 2 entries, ok"), std::string::npos) << text;
  EXPECT_NE(text.find("IMP0913C.CDX, key ESTATUS"), std::string::npos) << text;
  // The intact copies are put back after each case so the damage never adds up.
  const std::string dbf = fx.dir.get("IMP0913.DBF"), cdx = fx.dir.get("IMP0913B.CDX");
  struct Case {
    const char* what;
    std::function<void()> spoil;
    const char* finding;
  } cases[] = {
      {"header count", [&] { std::string b = dbf; b[4] = 1; fx.dir.put("IMP0913.DBF", b); }, "header counts 1"},
      {"damaged index page", [&] { std::string b = cdx; b[4096 + 20] ^= 1; fx.dir.put("IMP0913B.CDX", b); },
       "IMP0913B.CDX"},
      {"number with asterisks", [&] {
         std::string b = dbf;
         // ESTATUS in record 1 starts at the 193-byte header, plus 1 for the deletion flag, 11 for
         // CPF and 12 for NOMECONTR, which makes 217; the two asterisks fill the whole N 2 field.
         const std::size_t at = 32 * 6 + 1 + 1 + 11 + 12;
         b[at] = b[at + 1] = '*';
         fx.dir.put("IMP0913.DBF", b);
       }, "not a number"},
  };
  for (const Case& c : cases) {
    c.spoil();
    // Each spoiled file must make the check fail with exit code 1 and mention the finding.
    EXPECT_EQ(fx.check(&text), 1) << c.what << "\n" << text;
    EXPECT_NE(text.find(c.finding), std::string::npos) << c.what << "\n" << text;
    fx.dir.put("IMP0913.DBF", dbf);
    fx.dir.put("IMP0913B.CDX", cdx);
  }
}

// A header no writer would make is named with its file and field by both
// the dump and the check, never an exception.
TEST(DbfTool, DamagedHeaderIsNamedByDumpAndCheck) {
  Fixture fx;
  std::string b = fx.dir.get("IMP0913.DBF");
  b[32 + 2 * 32 + 17] = 19;  // ESTATUS N 2 with 19 decimals
  fx.dir.put("IMP0913.DBF", b);
  std::ostringstream out, err;
  // The dump fails with the decoder's message, naming both the table and the field.
  EXPECT_EQ(dbf_dump(posix_os(), fx.path, out, err), 1);
  EXPECT_NE(err.str().find("IMP0913.DBF"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("(ESTATUS): needs at most 18 decimals"), std::string::npos) << err.str();
  std::string text;
  EXPECT_EQ(fx.check(&text), 1);
  EXPECT_NE(text.find("(ESTATUS)"), std::string::npos) << text;
}

// An index file the table is declared with and that is not there is a
// finding; one that is there is checked as usual.
TEST(DbfTool, CheckReportsAMissingDeclaredIndexFile) {
  Fixture fx;
  std::ostringstream out, err;
  // The lowercase name still counts as present, since the check passes.
  EXPECT_EQ(dbf_check(posix_os(), fx.path, out, err, {"IMP0913.CDX", "imp0913b.cdx"}), 0) << out.str();
  ASSERT_EQ(::unlink(fx.dir.file("IMP0913.CDX").c_str()), 0);
  std::ostringstream out2, err2;
  // With the first file gone, the check fails and reports it as missing.
  EXPECT_EQ(dbf_check(posix_os(), fx.path, out2, err2, {"IMP0913.CDX", "IMP0913B.CDX"}), 1);
  EXPECT_NE(out2.str().find("IMP0913.CDX: index file missing"), std::string::npos) << out2.str();
}

// The soundness check before a start reads only: a leftover scratch file
// beside the table stays for the opening that tidies it.
TEST(DbfTool, SoundnessCheckWritesNothing) {
  Fixture fx;
  // A copy of the table is left beside it under a trailing ~ name.
  fx.dir.put("IMP0913.DBF~", fx.dir.get("IMP0913.DBF"));
  // The call must succeed and leave the ~ file where it was.
  EXPECT_TRUE(table_soundness(posix_os(), fx.path, true).ok());
  EXPECT_TRUE(fx.dir.has("IMP0913.DBF~"));
}

}  // namespace
}  // namespace kx
