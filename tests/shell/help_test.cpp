// The help viewer over table 45 and its memo file.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <optional>

#include "platform/core/cp850.h"
#include "platform/term/keys.h"
#include "platform/core/text.h"
#include "support/temp_dir.h"
#include "shell/help.h"
#include "platform/ui/windows.h"
#include "support/shell_fixture.h"
#include "store/reference_data.h"
#include "store/reference_tables.h"
#include "store/xbase/area.h"

namespace kx {
namespace {

using namespace kx::literals;

// Points ARQDEF at a temporary folder and builds HELPTXT.DBF with a character NOME and a memo
// TEXTO. It holds two rows: GERAL, with one sentence, and TELA03, with twenty lines from "Linha 1"
// to "Linha 20". The table is closed at the end, so the help viewer can open it.
struct HelpFixture : test::ShellSession {
  testing::TempDir dir;
  HelpFixture() {
    s.vars().set("ARQDEF", dir.path() + "/");
    auto a = Area::create(posix_os(), dir.file("HELPTXT.DBF"), {{"NOME", 'C', 10, 0}, {"TEXTO", 'M', 10, 0}},
                          Share::Exclusive);
    EXPECT_TRUE(a.ok()) << a.status();
    std::string longer;
    for (int i = 1; i <= 20; ++i) longer += "Linha " + std::to_string(i) + "\n";
    for (auto [name, text] : {std::pair<std::string, std::string>{"GERAL", "Ajuda geral do programa."},
                              {"TELA03", longer}}) {
      EXPECT_TRUE((*a)->append_blank().ok());
      // TEXTO is written as type M, so its text lands in the memo file HELPTXT.DBT, which a later
      // test deletes.
      EXPECT_TRUE((*a)->replace({{"NOME", Value(name)}, {"TEXTO", Value(text, Type::M)}}).ok());
    }
    EXPECT_TRUE((*a)->close().ok());
  }
};

TEST(Help, ShowsTheTextInItsWindowAndRestoresTheScreenOnEsc) {
  HelpFixture t;
  const std::string before = t.row(2);
  // Esc is queued before the call, so the viewer closes after its first display; the lowercase
  // name still finds the GERAL row.
  t.keys().key(key::Esc);
  txt_help(t.s, "geral");
  ASSERT_FALSE(t.con().log().empty());
  EXPECT_EQ(t.con().log().back().kind, "HELP");
  EXPECT_EQ(t.con().log().back().lines, (std::vector<std::string>{"Ajuda geral do programa."}));
  // After Esc, row 2 is back as it was and window 8 is no longer open.
  EXPECT_EQ(t.row(2), before);
  EXPECT_FALSE(t.s.part<Windows>().is_open(8));
}

// The window's frame is whole: its text is blanked inside it, not over it.
TEST(Help, TheWindowKeepsItsWholeFrame) {
  HelpFixture t;
  // Keeps only the first frame presented, taken while the help window is still on screen.
  struct Shown final : Display {
    std::optional<Screen> first;
    void present(const Screen& scr) override {
      if (!first) first = scr;
    }
    void bell() override {}
  } shown;
  t.con().attach(t.keys(), &shown);
  t.keys().key(key::Esc);
  txt_help(t.s, "GERAL");
  t.con().detach();
  ASSERT_TRUE(shown.first.has_value());
  const Screen& scr = *shown.first;
  // One line of text: the frame on rows 1 to 3, columns 0 to 64.
  EXPECT_EQ(scr.text(1, 0, 5), S("┌─   "_cp));
  EXPECT_EQ(scr.text(1, 5, 9), "H E L P  ");
  EXPECT_EQ(scr.text(2, 0, 1), S("│"_cp));
  EXPECT_EQ(scr.text(2, 64, 1), S("│"_cp));
  EXPECT_EQ(scr.text(1, 64, 1), S("┐"_cp));
  EXPECT_EQ(scr.text(3, 0, 3), S("└──"_cp));
  EXPECT_EQ(scr.text(3, 64, 1), S("┘"_cp));
}

TEST(Help, LongTextsScrollThirteenRowsAtATime) {
  HelpFixture t;
  // With TELA at 3 the viewer shows the twenty-line TELA03 text, as the expected "Linha" rows
  // show.
  t.s.vars().set("TELA", 3);
  // What the terminal is shown on the first text row at each refresh.
  struct FirstRow final : Display {
    std::vector<std::string> rows;
    void present(const Screen& scr) override { rows.push_back(rtrim(scr.row_text(2))); }
    void bell() override {}
  } shown;
  t.con().attach(t.keys(), &shown);
  t.keys().key(key::Down).key(key::PgDn).key(key::PgUp).key(key::Esc);
  mostra_help(t.s, 2);
  t.con().detach();
  std::vector<std::string> text_rows;
  // Cuts "Linha N" out of row 2 of each refresh and drops consecutive repeats, so each scroll
  // position is listed once.
  for (const auto& r : shown.rows) {
    const std::size_t at = r.find("Linha ");
    if (at == std::string::npos) continue;
    std::size_t end = at + 6;
    while (end < r.size() && std::isdigit(static_cast<unsigned char>(r[end]))) ++end;
    const std::string line = r.substr(at, end - at);
    if (text_rows.empty() || text_rows.back() != line) text_rows.push_back(line);
  }
  // 20 lines in 13 rows: Down shows from line 2, PgDn stops at line 8.
  EXPECT_EQ(text_rows, (std::vector<std::string>{"Linha 1", "Linha 2", "Linha 8", "Linha 1"}));
}

TEST(Help, NothingWithoutTheMemoFileOrTheNameAndANoticeForNoName) {
  HelpFixture t;
  // An unknown name logs nothing, an empty name logs a MENS notice answered by the queued Enter,
  // and without the memo file even GERAL logs nothing.
  const std::size_t logged = t.con().log().size();
  txt_help(t.s, "NENHUMA");
  EXPECT_EQ(t.con().log().size(), logged);
  t.keys().key(key::Enter);
  txt_help(t.s, "");
  EXPECT_EQ(t.con().log().back().kind.rfind("MENS", 0), 0u);
  std::remove(t.dir.file("HELPTXT.DBT").c_str());
  const std::size_t now = t.con().log().size();
  txt_help(t.s, "GERAL");
  EXPECT_EQ(t.con().log().size(), now);
}

// The texts delivered with the program, as a first start writes them.
TEST(Help, TheDeliveredGeneralHelpIsShownWrappedAtItsWidth) {
  test::ShellSession t;
  testing::TempDir dir;
  t.s.vars().set("ARQDEF", dir.path() + "/");
  // Builds table 45 from the shipped rows under the name HELPTXT; the expected GERAL text is then
  // read from the same shipped rows.
  ASSERT_TRUE(create_shipped_table(posix_os(), dir.file("HELPTXT"), 45, *Date::from_ymd(2013, 3, 1)).ok());
  std::string general;
  for (const RefRow& r : shipped_rows(45)->rows)
    if (rtrim(r[0].text()) == "GERAL") general = r[1].text();
  ASSERT_FALSE(general.empty());
  struct TitleRow final : Display {
    std::vector<std::string> rows;
    void present(const Screen& scr) override { rows.push_back(scr.row_text(1)); }
    void bell() override {}
  } shown;
  t.con().attach(t.keys(), &shown);
  t.keys().key(key::Esc);
  txt_help(t.s, "geral");
  t.con().detach();
  ASSERT_FALSE(shown.rows.empty());
  // The last frame presented carries the spaced title on row 1.
  EXPECT_NE(shown.rows.back().find("   H E L P       "), std::string::npos) << shown.rows.back();
  ASSERT_FALSE(t.con().log().empty());
  EXPECT_EQ(t.con().log().back().kind, "HELP");
  // The logged lines equal the shipped text wrapped at 52 columns, and no line is longer than 52
  // bytes.
  EXPECT_EQ(t.con().log().back().lines, wrap_text(general, 52));
  for (const std::string& line : t.con().log().back().lines) EXPECT_LE(line.size(), 52u) << line;
}

}  // namespace
}  // namespace kx
