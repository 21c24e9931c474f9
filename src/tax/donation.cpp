/*
 * Shows the direct-donation window and turns what it reads into a row in the payments work copy.
 * Each pass of direct_donation works out the amount still available from I13_21 and the current
 * payment rows, then reads four fields: fund kind, state, city and value. funds_of reads a state's
 * rows from table ServiceCities. pick_fund lists those rows when a typed city matches none of
 * them, or when a state has no row with an empty city. A positive value appends a code-39 payment
 * and recomputes the summary, so the next pass starts from a smaller available amount. Esc, Tab or
 * Shift+Tab ends the loop and is returned to the caller.
 */
#include "tax/donation.h"

#include "platform/core/cp850.h"
#include "platform/core/picture.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/vars.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_field.h"
#include "platform/ui/ui_pick_list.h"
#include "platform/ui/windows.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/reference_data.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"
#include "tax/calc.h"
#include "tax/limits.h"

namespace kx::tax {

using namespace kx::literals;

namespace {

// One row of ServiceCities; an empty city marks a state-level fund, which is how a kind-2 gift
// finds its CNPJ.
struct Fund {
  std::string name, city, cnpj;
};

// The funds of a state in table 75 (ECACIDAD).
std::vector<Fund> funds_of(Session& s, const std::string& state) {
  std::vector<Fund> out;
  // Returns an empty list when the table cannot be opened or has no work area; pick_fund then
  // offers nothing to choose.
  if (!abertura(s, table::ServiceCities).ok()) return out;
  Area* a = s.part<WorkAreas>().area(table::ServiceCities);
  if (!a) return out;
  auto text = [&](const char* f) {
    auto v = a->get(f);
    return v.ok() && v->is_text() ? trim(v->text()) : std::string();
  };
  // Scans the whole table on every call and stops at the first failed move; a field that is not
  // text reads as empty.
  for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip())
    if (text("UF") == state) out.push_back({text("NOME"), text("CIDADE"), text("CNPJ")});
  return out;
}

// The pick list of a state's funds; nothing on Esc.
std::optional<Fund> pick_fund(Session& s, const std::vector<Fund>& funds) {
  if (funds.empty()) return std::nullopt;
  std::vector<std::string> lines;
  // Each line is "city - name", or just the name when the city is empty, cut to 50 characters.
  for (const Fund& f : funds) lines.push_back((f.city.empty() ? f.name : f.city + " - " + f.name).substr(0, 50));
  Console& con = s.part<Console>();
  // The list sits one cell inside the frame, and the saved screen is restored before any result is
  // returned.
  const Rect box{6, 12, 20, 65};
  const SavedArea saved = con.screen().save(box);
  con.screen().fill(box, ' ', colour_var(s, "COR_SAY"));
  con.screen().frame(box, colour_var(s, "COR_SAY"));
  PickListOptions opts;
  opts.area = Rect{box.top + 1, box.left + 1, box.bottom - 1, box.right - 1};
  const int chosen = pick_list(con, lines, opts);
  con.screen().restore(saved);
  // pick_list returns a 1-based index: a return of 3 gives funds[2], while 0 or less (Esc) gives
  // nothing.
  if (chosen <= 0) return std::nullopt;
  return funds[static_cast<std::size_t>(chosen - 1)];
}

// Looks for an exact code match in the list of states, so callers must trim the typed text first.
bool known_state(const std::string& uf) {
  for (const State& st : brazilian_states())
    if (st.code == uf) return true;
  return false;
}

}  // namespace

int direct_donation(Session& s) {
  Vars& v = s.vars();
  Console& con = s.part<Console>();
  // Only the simplified model is turned away, and only when USAPADRAO exists and its trimmed value
  // is "S".
  if (v.has("USAPADRAO") && trim(v.c("USAPADRAO")) == "S") {
    (void)avisosn(s, S("Para fazer doação direta na declaração só na Completa."_cp), AskKind::Ok);
    return key::Esc;
  }
  for (;;) {
    // Recomputed on every pass, with I13_21 taken as zero when it is absent, so a gift just
    // appended lowers what the window offers next.
    const Decimal available = donation_available(v.has("I13_21") ? v.n("I13_21") : Decimal(), session_rows(s).payments);
    if (available.sign() <= 0) {
      (void)avisosn(s, S("Não ha valor disponível para a doação direta na declaração"_cp), AskKind::Ok);
      return key::Esc;
    }
    Gift g;
    // Starting values: kind 1, a two-space state, a forty-space city and a value of 0.00 with two
    // decimals.
    Value kind(Decimal(1)), state(std::string(2, ' ')), city(std::string(40, ' ')), value(Decimal::of(0, 2));
    const Rect box{7, 8, 17, 71};
    const SavedArea saved = con.screen().save(box);
    const Attr say = colour_var(s, "COR_SAY");
    con.screen().fill(box, ' ', say);
    con.screen().frame(box, say);
    con.screen().write(box.top, box.left + 6, S(" DADOS DA DOAÇÃO - ESTATUTO DA CRIANÇA E ADOLESCENTE "_cp), say);
    con.screen().write(9, 10, S("Valor disponível para a doação: "_cp) + transform(Value(available), "@E 999,999.99"), say);
    con.screen().write(11, 10, "Tipo de Fundo:   (1 Nacional  2 Estadual  3 Municipal)", say);
    con.screen().write(12, 10, "Estado:", say);
    con.screen().write(13, 10, "Cidade:", say);
    con.screen().write(15, 10, "Valor:", say);
    // Each getter and setter captures its Value by reference, so reading a field edits these
    // locals directly; they stay alive until read_fields returns.
    auto local = [](Value& x) { return std::pair{[&x] { return x; }, [&x](const Value& y) { x = y; }}; };
    std::vector<GetField> fields(4);
    auto bind = [&](GetField& f, std::string name, int row, int col, std::string picture, Value& x) {
      f.name = std::move(name);
      f.row = row;
      f.col = col;
      f.picture = std::move(picture);
      auto [get, set] = local(x);
      f.get = get;
      f.set = set;
    };
    bind(fields[0], "TIPOFUNDO", 11, 25, "9", kind);
    fields[0].shape = NumberShape{1, 0};
    bind(fields[1], "UFFUNDO", 12, 25, "!!", state);
    bind(fields[2], "CIDFUNDO", 13, 25, "@!", city);
    bind(fields[3], "VALDOA", 15, 25, "@E 999,999.99", value);
    fields[3].shape = NumberShape{9, 2};
    // With the when rules below, the state is asked for kinds 2 and 3 and the city only for kind
    // 3.
    auto kind_is = [&](int least) { return kind.number() >= Decimal(least); };
    fields[0].valid = [](const Value& x) { return ValidResult::of(x.number() >= Decimal(1) && x.number() <= Decimal(3)); };
    fields[1].when = [&] { return kind_is(2); };
    fields[1].valid = [&](const Value& x) {
      if (known_state(trim(x.text()))) return ValidResult::accept();
      (void)avisosn(s, "Informe a Sigla do Estado", AskKind::Ok);
      return ValidResult::refuse();
    };
    fields[2].when = [&] { return kind_is(3); };
    // An exact trimmed match on city takes that fund's CNPJ. An empty or unknown city opens the
    // pick list, whose choice replaces the typed text; Esc refuses the field.
    fields[2].valid = [&](const Value& x) {
      const std::vector<Fund> funds = funds_of(s, trim(state.text()));
      for (const Fund& f : funds)
        if (!trim(x.text()).empty() && f.city == trim(x.text())) {
          g.cnpj = f.cnpj;
          return ValidResult::accept();
        }
      const std::optional<Fund> chosen = pick_fund(s, funds);
      if (!chosen) return ValidResult::refuse();
      g.cnpj = chosen->cnpj;
      return ValidResult::replace(Value(chosen->city));
    };
    // The value may equal but not exceed the available amount: with 150.00 available, 150.00
    // passes and 200.00 is refused.
    fields[3].valid = [&](const Value& x) {
      if (x.number() <= available) return ValidResult::accept();
      (void)avisosn(s, "Valor acima do limite da doação! Confira."_cp, AskKind::Ok);
      return ValidResult::refuse();
    };
    ReadOptions opts;
    opts.edit_colour = colour_var(s, "COR_GET");
    opts.shown_colour = say;
    draw_fields(con, fields, say);
    const ReadResult r = read_fields(con, fields, opts);
    con.screen().restore(saved);
    // Esc throws away everything typed, and no row is written.
    if (r.last_key == key::Esc) return key::Esc;
    g.kind = static_cast<int>(kind.number().to_int64());
    g.state = trim(state.text());
    g.city = trim(city.text());
    g.value = value.number();
    // For kind 2 the last row of the state with an empty city supplies the CNPJ. Without such a
    // row the pick list is shown, and Esc there leaves the CNPJ empty.
    if (g.kind == 2) {
      // The state's own fund: its row without a city, else the one chosen.
      std::vector<Fund> funds = funds_of(s, g.state);
      for (const Fund& f : funds)
        if (f.city.empty()) g.cnpj = f.cnpj;
      if (g.cnpj.empty())
        if (auto chosen = pick_fund(s, funds)) g.cnpj = chosen->cnpj;
    }
    // A zero value writes nothing, and the window comes back for another gift.
    if (g.value.sign() > 0) {
      Area* pay = s.part<WorkAreas>().area(table::work_copy(table::Payments));
      // A row is appended to the payments work copy. If the area is missing or the append fails,
      // nothing is written and nothing is recomputed.
      if (pay && add_rec_in(s, pay).ok()) {
        const auto [name, number] = gift_payee(g);
        // The row holds the holder's CPF, the payee from gift_payee, code 39 and the value. The
        // unlock runs even when replace fails, and the failure is then reported.
        Status st = pay->replace({{"CPF", Value(v.c("CPF"))}, {"I6_1", Value(name)}, {"I6_2", Value(number)},
                                  {"I6_3", Value(39)}, {"I6_4", Value(g.value)}});
        (void)pay->unlock();
        if (!st.ok()) (void)report_status(s, st);
        if (v.has("JA_CALC")) v.set("JA_CALC", Value(false));
        // JA_CALC is cleared first when it exists, and the summary is then recomputed with the new
        // payment.
        calc(s, CalcWhat::Summary);
      }
    }
    // Only Tab or Shift+Tab leaves after a gift; any other key opens the window again.
    if (r.last_key == key::Tab || r.last_key == key::ShiftTab) return r.last_key;
  }
}

}  // namespace kx::tax
