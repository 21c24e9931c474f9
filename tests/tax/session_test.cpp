// The computation inside a declaration session: loading recomputes, CALC
// drawn and silent agree, what it writes into the work copies, the save's
// copy into the contributor master, and the result screen's decisions.
#include <gtest/gtest.h>

#include "platform/core/cp850.h"
#include "platform/core/picture.h"
#include "platform/term/keys.h"
#include "shell/declaration.h"
#include "shell/demo_folder.h"
#include "shell/program.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"
#include "support/program_fixture.h"
#include "entry/check_ui.h"
#include "entry/checks.h"
#include "entry/lists.h"
#include "entry/screens.h"
#include "tax/calc.h"
#include "domain/computation.h"
#include "tax/donation.h"
#include "tax/limits.h"
#include "tax/result_screen.h"
#include "tax/summary_layout.h"

namespace kx::tax {
namespace {

using namespace kx::literals;
using test::ProgramRun;
using test::row_field;

Decimal D(std::string_view s) { return *Decimal::parse(s); }

// A demo office and a declaration opened on one of its contributors; the
// test's body runs while the first screen is shown.
struct Opened : ProgramRun {
  std::vector<std::string> cpfs;  // the demo contributors, in table order
  std::function<void()> body;
  std::function<int(Session&, int)> screens;  // the declaration's screens as installed
  Opened() {
    cpfs = test::write_demo_office(dir.path(), 10);
    EXPECT_EQ(start_up(s(), ""), std::nullopt) << log_text();
    register_entry_checks(s());
    install_entry_screens(s());
    install_computation(s());
    screens = *s().part<DeclarationParts>().find(part::kScreen);
    s().part<DeclarationParts>().add(part::kScreen, [this](Session&, int) {
      if (body) body();
      body = nullptr;
      return key::Esc;
    });
  }
  // Opens contributor `i` (demo kind i), runs the body (answering with
  // `answers`), then leaves with `leave` ('S' save, 'I' ignore).
  void open(int i, char leave = 'I', std::string_view answers = "") {
    keys().text(cpfs[static_cast<std::size_t>(i)]).key(key::Enter);
    for (char c : answers) keys().key(c == '\n' ? key::Enter : c == '\x1b' ? key::Esc : c);
    keys().key(key::alt_letter('F')).key(leave).key(key::Esc);
    try {
      (void)menu_select(s(), 11);
    } catch (const KeysExhausted&) {
      ADD_FAILURE() << log_text();
    }
  }
  // The same with keys for the body given as key numbers.
  void open_keys(int i, char leave, std::initializer_list<int> body_keys) {
    keys().text(cpfs[static_cast<std::size_t>(i)]).key(key::Enter);
    keys().keys(body_keys);
    keys().key(key::alt_letter('F')).key(leave).key(key::Esc);
    try {
      (void)menu_select(s(), 11);
    } catch (const KeysExhausted&) {
      ADD_FAILURE() << log_text();
    }
  }
  Area& copy(int table) { return *s().part<WorkAreas>().area(table::work_copy(table)); }
  std::string screen_row(int row) { return con().screen().row_text(row); }
  // Screen `n` shown now with the keys `script` adds (the session's own keys
  // wait meanwhile).
  int show(int n, const std::function<void(ScriptedKeys&)>& script) {
    auto rest = keys().set_aside();
    script(keys());
    vars().set("TELA", Value(n));
    const int k = screens(s(), n);
    keys().put_back(std::move(rest));
    return k;
  }
};

TEST(CalcSession, LoadingRecomputesAndDrawnAndSilentAgree) {
  Opened t;
  bool ran = false;
  t.body = [&] {
    ran = true;
    // Loading ran BALANCO: the income row is in line 01 and the balance is set.
    const Figures loaded = figures_of(t.vars());
    EXPECT_GT(loaded[line(1)], Decimal(0));
    EXPECT_EQ(loaded[Num::IMPPGRE], loaded[line(26)] - loaded[line(35)]);
    t.vars().set("TELA", Value(7));
    calc(t.s(), CalcWhat::Summary, CalcShow::Figures);
    EXPECT_EQ(figures_of(t.vars()).num, loaded.num);
    // Drawn at their places of the complete layout: line 26 on row 8, column 65.
    EXPECT_NE(t.screen_row(8).find(transform(Value(loaded[line(26)]), "@Ez 999,999,999.99")), std::string::npos)
        << t.screen_row(8);
    balanco(t.s());
    EXPECT_EQ(figures_of(t.vars()).num, loaded.num);
  };
  t.open(1);  // kind 1: complete, dependents, medical and education payments
  EXPECT_TRUE(ran) << t.log_text();
}

TEST(CalcSession, DonationsPartsAndPersonNumbersGoIntoTheWorkCopies) {
  Opened t;
  t.body = [&] {
    Area& pay = t.copy(table::Payments);
    ASSERT_TRUE(pay.append_blank().ok());
    ASSERT_TRUE(pay.replace({{"CPF", Value(t.cpfs[1])}, {"I6_3", Value(40)}, {"I6_4", Value(D("999999.00"))}}).ok());
    const std::uint32_t donation = pay.recno();
    Area& deps = t.copy(table::Dependents);
    ASSERT_TRUE(deps.append_blank().ok());
    ASSERT_TRUE(deps.replace({{"CPF", Value(t.cpfs[1])}, {"CODIDEPEN", Value(99)}}).ok());
    const std::uint32_t recipient = deps.recno();
    calc(t.s(), CalcWhat::Summary);
    ASSERT_TRUE(pay.go_to(donation).ok());
    const Decimal tax = t.vars().n("I13_21");
    EXPECT_EQ(pay.get("I6_5")->number(), D("999999.00") - (tax * Decimal::of(6, 2)).round(2));
    EXPECT_EQ(t.vars().n("I13_22"), (tax * Decimal::of(6, 2)).round(2));
    ASSERT_TRUE(deps.go_to(recipient).ok());
    EXPECT_EQ(deps.get("NRODEPEN")->number(), Decimal(3));  // after the two dependents
    EXPECT_EQ(t.vars().n("DESPALIM"), Decimal(1));
  };
  t.open(1);
}

TEST(CalcSession, TheSaveKeepsBothWithholdingsAndTheQuotaInTheMaster) {
  Opened t;
  t.open(2, 'S');  // kind 2: tax to pay in quotas
  const Value q = row_field(t.dir.file("IMP0113.DBF"), t.cpfs[2], "QTD_QUOTA");
  EXPECT_GT(q.number(), Decimal(1)) << t.log_text();
  EXPECT_EQ(row_field(t.dir.file("IMP0913.DBF"), t.cpfs[2], "NRQUOTA").number(), q.number());
  EXPECT_EQ(row_field(t.dir.file("IMP0913.DBF"), t.cpfs[2], "DFQUOTA").number(),
            row_field(t.dir.file("IMP0113.DBF"), t.cpfs[2], "I13_37").number());
  EXPECT_EQ(row_field(t.dir.file("IMP0913.DBF"), t.cpfs[2], "I13_27").number(),
            row_field(t.dir.file("IMP0113.DBF"), t.cpfs[2], "I13_27").number() +
                row_field(t.dir.file("IMP0113.DBF"), t.cpfs[2], "I13_28").number());
}

TEST(CalcSession, ModelSwitchesAndTheirRefusals) {
  Opened t;
  t.body = [&] {
    Vars& v = t.vars();
    v.set("DECSAIDA", Value("S"));
    EXPECT_FALSE(muda(t.s()));
    EXPECT_TRUE(t.told(S("A declaração de saida só pode ser uma completa"_cp)));
    EXPECT_EQ(v.c("USAPADRAO"), "N");
    v.set("DECSAIDA", Value("N"));
    // A prior rural loss: answering Não keeps the complete model.
    v.set("I4R_04", Value(D("500.00")));
    EXPECT_FALSE(muda(t.s()));
    EXPECT_EQ(rtrim(v.c("USAPADRAO")), "N");
    EXPECT_EQ(v.n("I4R_04"), D("500.00"));
    EXPECT_FALSE(v.l("TROCOU"));
    // Sim lets the loss go and the simplified summary is computed.
    EXPECT_TRUE(muda(t.s()));
    EXPECT_TRUE(v.l("TROCOU"));
    EXPECT_EQ(rtrim(v.c("USAPADRAO")), "S");
    EXPECT_TRUE(v.n("I4R_04").is_zero());
    EXPECT_TRUE(v.n("I13_22").is_zero());
    EXPECT_FALSE(vira_comp(t.s(), Value("X")));
    EXPECT_TRUE(t.told(S("Informe com S (sim) ou N (não) !"_cp)));
    // The wanted refund beyond the tax paid is refused.
    v.set("NSIMPOSTO", Value(-(v.n("I13_35") + Decimal(1))));
    EXPECT_FALSE(simul(t.s(), 2));
    v.set("NSIMPOSTO", Value(D("6918.48") - v.n("I13_35") + v.n("I13_25")));
    EXPECT_TRUE(simul(t.s(), 2));
    EXPECT_EQ(fazinver(t.s(), Value("Q")), SimulatorAnswer::Refused);
  };
  // Ok to the refusal, Não then Sim to the loss, Ok to three more refusals.
  t.open(1, 'I', "\nNS\n\n\n");
}

TEST(CalcSession, ExemptPensionExcessIsAddedToTheTaxableIncome) {
  Opened t;
  t.body = [&] {
    t.vars().set("NASCIMENTO", Value(*Date::from_ymd(1947, 5, 15)));
    t.vars().set("CODAT", Value("61"));
    Area& inc = t.copy(table::Incomes);
    ASSERT_TRUE(inc.go_top().ok());
    const Decimal before = inc.get("I1_4")->number();
    EXPECT_EQ(limit3(t.s(), Value(D("20000.00")), 1, t.cpfs[9]).number(), D("14733.99"));
    EXPECT_EQ(inc.get("I1_4")->number(), before + D("5266.01")) << t.log_text();
    t.vars().set("NASCIMENTO", Value(Date()));
    EXPECT_TRUE(limit3(t.s(), Value(D("20000.00")), 1, t.cpfs[9]).number().is_zero());
    EXPECT_TRUE(t.told("Falta data do nascimento do contribuinte."));
  };
  t.open(9, 'I', "S\n");
}

TEST(CalcSession, TheComputationsChecksAreRegisteredByName) {
  Opened t;
  for (const char* n : {"LIMIT3", "LIMIT2", "FDOAPAG", "FCONFNDEDU", "CALC_RAA", "FI13_32", "VE_QUOT", "VE_DEBIT",
                        "QUALBAN", "CONF_PADR", "VIRA_COMP", "FAZINVER", "SIMUL", "MUDA", "PREJ_RUR", "CSIMPLES", "CALC",
                        "FI1_T", "NRODP", "SOMA_TRIBENAO"})
    EXPECT_NE(checks(t.s()).find(n), nullptr) << n;
  // Through the registry with a recording UI: the exempt pension without a birth date.
  RecordingCheckUi ui;
  FieldContext c(t.s(), ui, "I1_17", Value(D("100.00")));
  EXPECT_TRUE(checks(t.s()).run("LIMIT3(1)", c).value.number().is_zero());
  EXPECT_TRUE(ui.saw("notice", "Falta data do nascimento do contribuinte."));
}

TEST(CalcSession, EveryCheckTheListsNameResolves) {
  Opened t;
  register_entry_checks(t.s());
  for (const ListDecl& d : list_catalogue())
    for (const ListColumn& c : d.columns) {
      if (c.locked) continue;
      for (std::string_view b : {c.check, c.on_entry})
        while (!b.empty()) {
          const auto semi = b.find(';');
          EXPECT_NE(checks(t.s()).find(Checks::parse(b.substr(0, semi)).first), nullptr)
              << d.number << " " << c.field << " " << b;
          if (semi == std::string_view::npos) break;
          b.remove_prefix(semi + 1);
        }
    }
}

TEST(CalcSession, AnAmountTypedOnTheEmptyRowIsCheckedOnItsOwnRecord) {
  Opened t;
  register_entry_checks(t.s());
  bool ran = false;
  t.body = [&] {
    ran = true;
    Area& pay = t.copy(table::Payments);
    auto parts = [&] {
      std::vector<std::string> v;
      for (Status st = pay.go_top(); st.ok() && !pay.eof(); st = pay.skip()) v.push_back(pay.get("I6_5")->number().to_string());
      return v;
    };
    const std::vector<std::string> before = parts();
    ASSERT_FALSE(before.empty());
    (void)edita(t.s(), *list_decl(4));
    std::vector<std::string> after = parts();
    ASSERT_EQ(after.size(), before.size() + 1);
    after.pop_back();
    EXPECT_EQ(after, before);  // the checks worked on the new row, not on the last one
    ASSERT_TRUE(pay.go_bottom().ok());
    EXPECT_EQ(pay.get("I6_4")->number(), D("5000.00"));
  };
  // Payments: to the empty row, the amount column, 5,000.00, Esc.
  t.open_keys(1, 'I', {key::CtrlPgDn, key::Down, key::Right, key::Right, key::Right, key::Right, '5', '0', '0', '0',
                       key::Enter, key::Esc});
  EXPECT_TRUE(ran) << t.log_text();
}

TEST(CalcSession, ADirectDonationAppendsItsPaymentWithinWhatIsLeft) {
  Opened t;
  t.body = [&] {
    t.vars().set("USAPADRAO", Value("N"));
    calc(t.s(), CalcWhat::Summary);
    ASSERT_GT(t.vars().n("I13_21"), Decimal(1000));
    const std::uint32_t rows = t.copy(table::Payments).reccount();
    (void)direct_donation(t.s());
    Area& pay = t.copy(table::Payments);
    ASSERT_EQ(pay.reccount(), rows + 1);
    ASSERT_TRUE(pay.go_to(rows + 1).ok());
    EXPECT_EQ(rtrim(pay.get("I6_1")->text()), "Nacional");
    EXPECT_EQ(pay.get("I6_3")->number(), Decimal(39));
    EXPECT_EQ(pay.get("I6_4")->number(), D("10.00"));
    EXPECT_TRUE(t.told(S("Valor acima do limite da doação! Confira."_cp)));
  };
  // National fund, 10.00; the window again: a value far above what is left
  // is refused (Ok); Esc closes.
  t.open(2, 'I', "110\n1999999\n\n\x1b");
}


// Screen 7 in the complete model: the fields in their order (line 32 only
// with foreign income), the simulator opened from its question and closed by
// Esc, which then reads again; a second Esc leaves; its values start at 0 on
// the next visit; Ctrl+S shows the other layout and does nothing after leaving.
TEST(ResultScreen, TheCompleteModelsReadCycle) {
  Opened t;
  std::string simplified_title, simulator_row;
  t.body = [&] {
    Vars& v = t.vars();
    ASSERT_EQ(rtrim(v.c("USAPADRAO")), "N");
    const bool quotas = ve_quot(t.s());
    EXPECT_EQ(t.show(7, [&](ScriptedKeys& k) {
      k.key(key::Enter).text("100").key(key::Enter).text("50").key(key::Enter);  // model, lines 31 and 33
      if (quotas) k.key(key::Enter);
      k.key('S');  // the simulator
      k.text("1000").key(key::Enter).pause([&] { simulator_row = t.screen_row(14); });
      k.key(key::Esc).key(key::Esc);
    }), key::Esc);
    EXPECT_EQ(v.n("I13_31"), D("100.00"));
    EXPECT_EQ(v.n("I13_33"), D("50.00"));
    EXPECT_EQ(v.n("NSDEDUCAO"), D("1000.00"));
    EXPECT_NE(simulator_row.find(transform(Value(v.n("NSIMPOSTO")), "@Ez 9999,999.99")), std::string::npos)
        << simulator_row;
    // Again: the simulator's values start at 0; Ctrl+S twice goes and comes back.
    EXPECT_EQ(t.show(7, [&](ScriptedKeys& k) {
      k.key(19).pause([&] { simplified_title = t.screen_row(1); }).key(19).key(key::Esc);
    }), key::Esc);
    EXPECT_TRUE(v.n("NSDEDUCAO").is_zero());
    EXPECT_NE(simplified_title.find(S("Declaração Simplificada"_cp)), std::string::npos) << simplified_title;
    EXPECT_EQ(rtrim(v.c("USAPADRAO")), "N");
    // Left, Ctrl+S belongs to the result screen no more.
    v.set("OPCIR_1", Value(31));
    (void)t.show(3, [](ScriptedKeys& k) { k.key(19).key(key::Esc); });
    EXPECT_EQ(rtrim(v.c("USAPADRAO")), "N");
  };
  t.open(1, 'I', "\n");  // kind 1: complete
  EXPECT_FALSE(simulator_row.empty()) << t.log_text();
}

// In the complete model, the advice to use the simplified one shows on the
// bottom row while another screen is open: every amount typed there
// recomputes the whole summary.
TEST(ResultScreen, TheAdviceShowsOnOtherScreens) {
  Opened t;
  std::string bottom;
  t.body = [&] {
    t.vars().set("USAPADRAO", Value("N"));
    (void)t.show(3, [&](ScriptedKeys& k) {
      k.text("100").key(key::Enter).pause([&] { bottom = t.screen_row(24); }).key(key::Esc);
    });
  };
  const auto it = std::find(t.cpfs.begin(), t.cpfs.end(), "22550916905");
  ASSERT_NE(it, t.cpfs.end());
  t.open(static_cast<int>(it - t.cpfs.begin()), 'I', "\n");
  EXPECT_NE(bottom.find(S("ATENÇÃO! É mais vantajoso usar o formulário simples"_cp)), std::string::npos) << bottom;
}

// A departure declaration: complete only, no model field nor simulator
// question; Ctrl+S refused with its message.
TEST(ResultScreen, ADepartureIsCompleteOnly) {
  Opened t;
  t.body = [&] {
    Vars& v = t.vars();
    v.set("DECSAIDA", Value("S"));
    v.set("DATASAIDA", Value(*Date::from_ymd(2012, 8, 15)));
    v.set("USAPADRAO", Value("S"));
    EXPECT_EQ(t.show(7, [](ScriptedKeys& k) { k.key(19).key(key::Enter).text("100").keys({key::Enter, key::Esc}); }),
              key::Esc);
    EXPECT_TRUE(t.told(S("A declaração de saida só pode ser uma completa"_cp)));
    EXPECT_EQ(v.n("I13_31"), D("100.00"));  // the model's field is not read
    EXPECT_EQ(rtrim(v.c("USAPADRAO")), "N");
  };
  t.open(1, 'I', "\n");
}

// The simplified model's box: with nothing paid, a tax of 6.918,48 needs an
// income of 72.713,00.  A balance below 10,00 is not to be paid.
TEST(ResultScreen, TheSimplifiedBoxAndASmallBalance) {
  Opened t;
  t.body = [&] {
    Vars& v = t.vars();
    for (Area* a : {&t.copy(table::Incomes), &t.copy(table::Payments)})
      for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip()) {
        ASSERT_TRUE(a->lock_record().ok());
        ASSERT_TRUE(a->delete_record().ok());
        ASSERT_TRUE(a->unlock().ok());
      }
    v.set("USAPADRAO", Value("S"));
    balanco(t.s());
    ASSERT_TRUE(v.n("I13_35").is_zero());
    // NUSACOMP, lines 31 and 33, then the box (no quotas to count).
    EXPECT_EQ(t.show(7, [](ScriptedKeys& k) {
      k.keys({key::Enter, key::Enter, key::Enter}).text("6918,48").key(key::Enter).key(key::Esc);
    }), key::Esc);
    EXPECT_EQ(v.n("NSRECEITA"), D("72713.00"));
    v.set("I13_36", Value(D("7.50")));
    draw_summary(t.s(), figures_of(v), true);
    EXPECT_NE(t.screen_row(24).find(S("NÃO PAGAR (saldo < 10,00)"_cp)), std::string::npos) << t.screen_row(24);
    v.set("I13_36", Value(D("17.50")));  // the notice goes with the balance that called for it
    draw_summary(t.s(), figures_of(v), false);
    EXPECT_EQ(t.screen_row(24).find(S("NÃO PAGAR"_cp)), std::string::npos) << t.screen_row(24);
  };
  t.open(0, 'I', "\n");
}

}  // namespace
}  // namespace kx::tax
