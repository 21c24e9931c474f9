// The DARF dialog as the user sees it: its window over the contributor's,
// the form shown before a quota is asked, the confirmation below the values,
// and the next business day typed when a payment is late.
#include "payments/darf.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/term/keys.h"
#include "platform/ui/windows.h"
#include "shell/program.h"
#include "support/program_fixture.h"

namespace kx {
namespace {

using namespace kx::literals;

// The screens shown while the dialog waits for keys.
struct Frames final : Display {
  std::vector<Screen> shown;
  void present(const Screen& screen) override { shown.push_back(screen); }
  void bell() override {}
  // The last screen showing `text`, if any.
  const Screen* last_with(std::string_view text) const {
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
      for (int r = 0; r < Screen::kRows; ++r)
        if (it->row_text(r).find(text) != std::string::npos) return &*it;
    return nullptr;
  }
};

struct Dialog : test::ProgramRun {
  Frames frames;
  Dialog() {
    EXPECT_EQ(start_up(s(), ""), std::nullopt) << log_text();
    vars().set("QUECON", Value(1));
    // The contributor's window of the CPF prompt, below the dialog.
    Windows& w = s().part<Windows>();
    w.define(15, 30, 31, 31, 16, 0, 22, 79, 2);
    w.open(15);
    con().attach(keys(), &frames);
  }
  ~Dialog() { con().detach(); }
};

// Kind 5 (the late-filing fine) needs no contributor's rows: its due date is
// quota 1's, 30/04/2013, a Tuesday; 01/05 is a holiday, so the first business
// day typed is 02/05, and a payment on 03/05 is late.
TEST(DarfDialog, ShowsItsFormCoversTheWindowBelowAndConfirmsBelowTheValues) {
  Dialog t;
  t.keys().key(key::Down).key(key::Down).key(key::Down).key(key::Down).key(key::Enter);  // "5320  Multas"
  t.keys().key(key::Enter);  // the SELIC table is out of date
  t.keys().key(key::Enter);  // the month proposed, 1
  t.keys().key(key::Enter);  // the due date as it is
  t.keys().text("03052013").text("02052013");  // payment, then the next business day (late)
  t.keys().key('I').key(key::Esc);  // Ignore at the confirmation, then Esc on the kinds
  EXPECT_FALSE(darf_dialog(t.s())) << t.log_text();

  // Before the month is asked the window shows its form, and covers the
  // contributor's window whole (no second frame at its right and bottom).
  const Screen* asking = t.frames.last_with(S("Quota ou mês Inicial"_cp));
  ASSERT_NE(asking, nullptr);
  EXPECT_NE(asking->row_text(8).find("07-Valor do principal"), std::string::npos);
  EXPECT_NE(asking->row_text(7).find("Data Pgto."), std::string::npos);
  EXPECT_EQ(asking->text(2, 0, 1), "┌"_cp);
  EXPECT_EQ(asking->text(2, 79, 1), "┐"_cp);
  EXPECT_EQ(asking->text(16, 79, 1), "│"_cp);
  EXPECT_EQ(asking->text(22, 79, 1), "┘"_cp);
  EXPECT_EQ(asking->text(22, 1, 20), std::string(20, '\xC4'));

  // The confirmation opens below the values: interest and total stay seen,
  // with the business day typed.
  const Screen* confirming = t.frames.last_with(S("Confirma a alteração ?"_cp));
  ASSERT_NE(confirming, nullptr);
  EXPECT_NE(confirming->row_text(10).find("09-Valor dos juros"), std::string::npos);
  EXPECT_NE(confirming->row_text(11).find("10-Valor Total"), std::string::npos);
  EXPECT_NE(confirming->row_text(6).find(S("Prim. dia útil após Vcto: 02/05/2013"_cp)), std::string::npos);
  int confirm_row = -1;
  for (int r = 0; r < Screen::kRows && confirm_row < 0; ++r)
    if (confirming->row_text(r).find(S("Confirma a alteração ?"_cp)) != std::string::npos) confirm_row = r;
  EXPECT_GT(confirm_row, 18);
}

// The next business day is typed only while the payment is late, and a
// payment before the day typed is refused.
TEST(DarfDialog, TheNextBusinessDayIsTypedOnlyWhenLate) {
  {
    Dialog t;  // paid on time: the day after the due date is not asked
    t.keys().key(key::Down).key(key::Down).key(key::Down).key(key::Down).key(key::Enter).key(key::Enter);
    t.keys().key(key::Enter).key(key::Enter).text("29042013");
    t.keys().key('I').key(key::Esc);
    EXPECT_FALSE(darf_dialog(t.s())) << t.log_text();
    const Screen* confirming = t.frames.last_with(S("Confirma a alteração ?"_cp));
    ASSERT_NE(confirming, nullptr);
    EXPECT_NE(confirming->row_text(6).find(S("Prim. dia útil após Vcto: 01/05/2013"_cp)), std::string::npos);
  }
  {
    Dialog t;  // paid on 02/05, a day typed as 03/05: refused, then 02/05 kept
    t.keys().key(key::Down).key(key::Down).key(key::Down).key(key::Down).key(key::Enter).key(key::Enter);
    t.keys().key(key::Enter).key(key::Enter).text("02052013");
    t.keys().text("03052013").key(key::Enter);  // refused: the box, then a key
    t.keys().key(key::Esc);  // leaves the fields
    t.keys().key('I').key(key::Esc);
    EXPECT_FALSE(darf_dialog(t.s())) << t.log_text();
    EXPECT_TRUE(t.told("O dia p/ pagamento deve ser maior ou igual a 03/05/2013")) << t.log_text();
  }
}

}  // namespace
}  // namespace kx
