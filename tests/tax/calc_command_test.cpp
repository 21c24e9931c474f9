// korvex calc over a demo office: lines, dry runs, a second run, and the
// contributors it must leave alone.
#include "tax/calc_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/core/clock.h"
#include "platform/os/os.h"
#include "shell/demo_folder.h"
#include "store/xbase/area.h"
#include "support/temp_dir.h"

namespace kx::tax {
namespace {

// One demo office per test in its own temporary folder, written once by the constructor; out and
// err hold only the text of the latest run.
struct Office {
  kx::testing::TempDir dir;
  FixedClock clock{*Date::from_ymd(2013, 3, 10)};
  std::string out, err;
  explicit Office(int contributors = 10) {
    DemoOptions o;
    o.contributors = contributors;
    EXPECT_TRUE(write_demo_folder(posix_os(), dir.path(), o).ok());
  }
  // Handed to recalculate on every run; a test sets it to change the master while the command
  // works, then clears it so later runs go undisturbed.
  std::function<void()> meanwhile;
  // The same folder is given for both folder arguments; the result is recalculate's value on
  // success (0 for a clean run, 1 when some contributor was skipped, as the tests expect) and -1
  // when it fails as a whole.
  int run(bool dry, std::vector<std::string> cpfs = {}, int lock_seconds = 30) {
    CalcOptions o{dir.path(), dir.path(), std::move(cpfs), dry, lock_seconds, meanwhile};
    std::ostringstream o_out, o_err;
    auto r = recalculate(posix_os(), clock, o, o_out, o_err);
    out = o_out.str();
    err = o_err.str();
    return r.ok() ? *r : -1;
  }
  std::string bytes(std::string_view name) const {
    std::ifstream in(dir.file(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // One entry per output line, which the tests treat as one contributor with tab-separated
  // columns.
  std::vector<std::string> lines() const {
    std::vector<std::string> v;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
  // Sets a field of the contributor master's row of `cpf`.
  void mark(const std::string& cpf, const char* field, Value v) {
    // An ASSERT failing here returns only from mark, not from the calling test; every row whose
    // CPF matches exactly gets the field.
    auto a = Area::open(posix_os(), dir.file("IMP0913.DBF"), Share::Exclusive, {});
    ASSERT_TRUE(a.ok());
    for (Status st = (*a)->go_top(); st.ok() && !(*a)->eof(); st = (*a)->skip())
      if ((*a)->get("CPF")->text() == cpf) {
        ASSERT_TRUE((*a)->replace(field, v).ok());
      }
    ASSERT_TRUE((*a)->close().ok());
  }
};

// Splits on tabs: "a\tb\tc" gives three columns; a trailing tab adds no empty column.
std::vector<std::string> columns(const std::string& line) {
  std::vector<std::string> v;
  std::istringstream in(line);
  for (std::string c; std::getline(in, c, '\t');) v.push_back(c);
  return v;
}

TEST(CalcCommand, DryRunWritesNothingAndASecondRunFindsItTheSame) {
  Office o;
  const std::string summary = o.bytes("IMP0113.DBF"), master = o.bytes("IMP0913.DBF");
  EXPECT_EQ(o.run(true), 0) << o.err;
  EXPECT_EQ(o.bytes("IMP0113.DBF"), summary);
  EXPECT_EQ(o.bytes("IMP0913.DBF"), master);
  const auto dry = o.lines();
  ASSERT_EQ(dry.size(), 10u);
  // Reads column 5 of every line unchecked, so it relies on each line having six columns.
  auto count = [](const std::vector<std::string>& lines, std::string_view word) {
    int n = 0;
    for (const std::string& l : lines) n += columns(l)[5] == word;
    return n;
  };
  // Columns as checked: 0 the 11-digit CPF, 1 the regime, 2 a plain amount, 3 the figure compared
  // later, 5 the status word.
  for (const std::string& l : dry) {
    const auto c = columns(l);
    ASSERT_EQ(c.size(), 6u) << l;
    EXPECT_EQ(c[0].size(), 11u);
    EXPECT_TRUE(c[1] == "simplificado" || c[1] == "completo") << l;
    EXPECT_NE(c[2].find('.'), std::string::npos) << l;  // plain amounts: 13322.41
  }
  // Never computed before; the one with the office's locking status is protected.
  EXPECT_EQ(count(dry, "alterado"), 9) << o.out;
  EXPECT_EQ(count(dry, "protegida"), 1) << o.out;
  EXPECT_EQ(o.run(false), 0) << o.err;
  EXPECT_NE(o.bytes("IMP0113.DBF"), summary);
  // The second real run recomputes what the first wrote, so the nine become "igual".
  EXPECT_EQ(o.run(false), 0) << o.err;
  EXPECT_EQ(count(o.lines(), "igual"), 9) << o.out;
  EXPECT_EQ(count(o.lines(), "protegida"), 1) << o.out;  // never written, so never "alterado"
  // The figures written are those the dry run showed.
  for (std::size_t i = 0; i < dry.size(); ++i)
    EXPECT_EQ(columns(dry[i])[3], columns(o.lines()[i])[3]) << dry[i];
}

TEST(CalcCommand, ContributorsOpenUnknownOrNamedAreHandledOneByOne) {
  Office o(4);
  ASSERT_EQ(o.run(true), 0);
  const std::string first = columns(o.lines()[0])[0], second = columns(o.lines()[1])[0];
  // Marking the first as open on terminal 07 makes it skip; the made-up CPF is unknown, so only
  // the second is written, and the skips turn the result into 1.
  o.mark(first, "NUSUAT", Value("07"));
  EXPECT_EQ(o.run(false, {first, second, "12345678909"}), 1);
  EXPECT_NE(o.err.find(first + ": skipped: open on terminal 07"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("12345678909: skipped: unknown CPF"), std::string::npos) << o.err;
  ASSERT_EQ(o.lines().size(), 1u);
  EXPECT_EQ(columns(o.lines()[0])[0], second);
}

TEST(CalcCommand, AContributorSavedMeanwhileKeepsWhatWasSaved) {
  Office o(3);
  ASSERT_EQ(o.run(true), 0);
  const std::string cpf = columns(o.lines()[1])[0];
  o.meanwhile = [&] { o.mark(cpf, "DEBITAUT", Value("S")); };
  EXPECT_EQ(o.run(false), 1);
  EXPECT_NE(o.err.find(cpf + ": skipped: changed meanwhile"), std::string::npos) << o.err;
  EXPECT_EQ(o.lines().size(), 2u);
  o.meanwhile = nullptr;
  auto a = Area::open(posix_os(), o.dir.file("IMP0913.DBF"), Share::Shared, {});
  ASSERT_TRUE(a.ok());
  for (Status st = (*a)->go_top(); st.ok() && !(*a)->eof(); st = (*a)->skip())
    if ((*a)->get("CPF")->text() == cpf) {
      EXPECT_EQ((*a)->get("DEBITAUT")->text(), "S");
    }
  (void)(*a)->close();
}

TEST(CalcCommand, ATableHeldElsewhereIsGivenUpAfterTheWait) {
  Office o(2);
  // The summary table is held exclusively, so with a one-second wait the run fails as a whole
  // (-1); once released, the same run succeeds.
  auto held = Area::open(posix_os(), o.dir.file("IMP0113.DBF"), Share::Exclusive, {});
  ASSERT_TRUE(held.ok());
  EXPECT_EQ(o.run(true, {}, 1), -1);
  ASSERT_TRUE((*held)->close().ok());
  EXPECT_EQ(o.run(true, {}, 1), 0);
}

}  // namespace
}  // namespace kx::tax
