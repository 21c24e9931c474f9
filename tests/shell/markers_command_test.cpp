// korvex markers --clear-stale: a stopped terminal's mark is cleared, and
// only where the program folder tells which terminals run.
#include "shell/markers_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/text.h"
#include "store/declaration_copy.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "support/store_fixture.h"

namespace kx {
namespace {

// The contributor key the test record is written under and later sought by.
const std::string kCpf = "11144477735";

// Reads back that record's NUSUAT mark with trailing spaces cut, so a cleared mark reads "". It
// gives "unreadable" if the table can't be held and "missing" if no record has the key.
std::string mark_of(testing::StoreFixture& f) {
  auto m = hold_folder_table(f.s(), table::Contributors, "wait");
  if (!m.ok()) return "unreadable";
  (void)(*m)->seek(Value(kCpf));
  std::string mark = (*m)->found() ? rtrim((*m)->get("NUSUAT")->text()) : "missing";
  (void)(*m)->close();
  return mark;
}

TEST(Markers, AStoppedTerminalsMarkIsClearedOnlyFromAProgramFolder) {
  // The same scenario runs twice, with and without a program folder, on a fresh store each time.
  for (const bool program_folder : {true, false}) {
    SCOPED_TRACE(program_folder ? "program folder" : "not a program folder");
    testing::StoreFixture f;
    {
      auto m = hold_folder_table(f.s(), table::Contributors, "wait");
      ASSERT_TRUE(m.ok());
      ASSERT_TRUE((*m)->append_blank().ok());
      // Terminal 05's mark; nothing here runs terminal 05, so it counts as stale.
      ASSERT_TRUE((*m)->replace({{"CPF", Value(kCpf)}, {"NUSUAT", Value("05")}}).ok());
      ASSERT_TRUE((*m)->close().ok());
    }
    // An empty DEFINE.DBF in prog is what makes --dir name a program folder.
    if (program_folder) f.dir.put("prog/DEFINE.DBF", "");
    std::ostringstream out, err;
    CommandIo io{out, err};
    const std::vector<std::string> args{f.dir.file("data"), "--clear-stale", "--dir", f.dir.file("prog")};
    // Without that file the command returns 2 and the mark must stay as "05".
    EXPECT_EQ(markers_command(io, args), program_folder ? 0 : 2) << err.str();
    if (program_folder) {
      EXPECT_NE(out.str().find("terminal 05  not running"), std::string::npos) << out.str();
      EXPECT_NE(out.str().find("1 stale mark(s) cleared"), std::string::npos) << out.str();
    } else {
      EXPECT_NE(err.str().find("use --dir ou KVHOME"), std::string::npos) << err.str();
    }
    EXPECT_EQ(mark_of(f), program_folder ? "" : "05");
  }
}

}  // namespace
}  // namespace kx
