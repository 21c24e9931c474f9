// A final estate declaration's assets: the reference numbers, the
// real-estate window and the heirs' shares of an asset (list 21).
#include <algorithm>

#include "entry/check_ui.h"
#include "entry/checks.h"
#include "entry/lists.h"
#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/vars.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_field.h"
#include "store/field_values.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"

namespace kx {

using namespace kx::literals;

namespace {

// Moves to recno, locks it through rec_lock_in and writes the pairs, unlocking whatever replace
// returned. A failed move or lock returns false without a report; a failed replace is reported.
// The area stays on recno, so callers walking the table must reposition it.
bool put(Session& s, Area& a, std::uint32_t recno, const std::vector<std::pair<std::string, Value>>& v) {
  if (!a.go_to(recno).ok() || !rec_lock_in(s, &a, 2).ok()) return false;
  Status st = a.replace(v);
  (void)a.unlock();
  if (!st.ok()) (void)report_status(s, st);
  return st.ok();
}
// Resolves the session's work copy of a table; every caller here does nothing when the result is
// null.
Area* copy(Session& s, int table) { return s.part<WorkAreas>().area(table::work_copy(table)); }

// Name and id are compared together when shares looks for an heir's existing row.
struct Heir {
  std::string name, id;
};
// Walks the whole dependents copy and moves its record pointer. Persons with CODIDEPEN above 99
// are taken as heirs.
std::vector<Heir> heirs(Session& s) {
  std::vector<Heir> out;
  if (Area* p = copy(s, table::Dependents))
    for (Status st = p->go_top(); st.ok() && !p->eof(); st = p->skip())
      if (number_field(*p, "CODIDEPEN") > Decimal(99)) out.push_back({text_field(*p, "NOMEDEPEN"), text_field(*p, "CPFHERDE")});
  return out;
}

// Every asset without a reference number gets the next one after the
// highest, in table order; returns the current asset's.
Decimal number_assets(Session& s, Area& assets, std::uint32_t current) {
  Decimal highest;
  std::vector<std::uint32_t> without;
  // Record numbers are gathered first and written only after the scan, since put moves the pointer
  // and would disturb skip.
  for (Status st = assets.go_top(); st.ok() && !assets.eof(); st = assets.skip()) {
    const Decimal r = number_field(assets, "I7_6");
    if (r.is_zero()) without.push_back(assets.recno());
    highest = std::max(highest, r);
  }
  // The highest is raised once per blank asset. For example, a highest of 3 and two blank assets
  // gives them 4 and 5, in table order.
  for (std::uint32_t r : without) (void)put(s, assets, r, {{"I7_6", Value(highest += Decimal(1))}});
  (void)assets.go_to(current);
  return number_field(assets, "I7_6");
}

// The heirs' shares of the asset `reference`: a 0 % row for every heir who
// has none, then list 21 (no empty row).
void shares(Session& s, const Decimal& reference) {
  Area* rows = copy(s, table::HeirShares);
  if (!rows) return;
  const std::vector<Heir> all = heirs(s);
  // The share table is scanned again for each heir. A match needs reference, name and id all
  // equal, so an heir whose name or id changed gets a new 0 % row.
  for (const Heir& h : all) {
    bool has = false;
    for (Status st = rows->go_top(); st.ok() && !rows->eof(); st = rows->skip())
      if (number_field(*rows, "REFEREN") == reference && text_field(*rows, "NOMEDEPEN") == h.name && text_field(*rows, "CPFHERDE") == h.id)
        has = true;
    // A failed append skips that heir without a notice; a later call to shares tries again.
    if (has || !add_rec_in(s, rows, 2).ok()) continue;
    // The CPF column holds the contributor's own CPF, trimmed from the session variable.
    Status st = rows->replace({{"CPF", Value(trim(s.vars().c("CPF")))}, {"REFEREN", Value(reference)},
                               {"NOMEDEPEN", Value(h.name)}, {"CPFHERDE", Value(h.id)}, {"PERCENT", Value(Decimal(0))}});
    (void)rows->unlock();
    if (!st.ok()) (void)report_status(s, st);
  }
  const ListDecl* list21 = list_decl(21);
  if (!list21) return;
  ListDecl d = *list21;
  // The window grows with the heir count: top 5, plus heirs, plus 3, capped at 19. For example, 4
  // heirs give a bottom of 12.
  d.bottom = std::min(5 + static_cast<int>(all.size()) + 3, 19);
  // List 21 filters REFEREN by this variable, so it must hold the asset's reference before edita.
  // It is declared on first use.
  if (s.vars().has("BEM_REFEREN")) s.vars().set("BEM_REFEREN", Value(reference));
  else s.vars().declare("BEM_REFEREN", Value(reference));
  (void)edita(s, d);
}

// ANEXHER: the question of the heirs' shares.
CheckResult anexher(FieldContext& c) {
  // A non-text value counts as blank and is refused with the notice.
  const std::string a = c.value.is_text() ? trim(c.value.text()) : "";
  if (a == "N") return CheckResult::accept();
  if (a != "S") {
    c.ui.notice({S("Informe com S (sim) ou N (não) para informar"_cp), "o percentual de cada herdeiro"});
    return CheckResult::refuse();
  }
  if (heirs(c.s).empty()) {
    c.ui.notice({"Cadastre antes os nomes e CPF/CNPJ dos herdeiros"});
    // With no heirs registered, the answer is replaced by N instead of refused.
    return CheckResult::keep(Value("N"));
  }
  return CheckResult::accept();
}

// VEJA_IMOV: entering the code cell of an asset of a final estate declaration.
CheckResult veja_imov(FieldContext& c) {
  Session& s = c.s;
  // Acts only on a saved row of a final estate declaration (DECFINAL = S). New rows and other
  // declarations are accepted at once.
  if (!s.vars().has("DECFINAL") || trim(s.vars().c("DECFINAL")) != "S" || !c.row || c.row->is_new())
    return CheckResult::accept();
  Area* assets = copy(s, table::Assets);
  if (!assets) return CheckResult::accept();
  (void)c.row->get("I7_6");  // the asset list's table stands on the asset
  // at is the asset under the cursor. number_assets, put and heirs all move the pointer, so each
  // later read returns to it.
  const std::uint32_t at = assets->recno();
  const Decimal reference = number_assets(s, *assets, at);
  (void)assets->go_to(at);
  const Decimal code = number_field(*assets, "I7_5");
  // Codes 1-19 are real estate and get the address fields. The box is 17 rows for registered real
  // estate, 13 for unregistered and 5 for any other asset.
  const bool real_estate = code >= Decimal(1) && code <= Decimal(19);
  Console& con = s.part<Console>();
  const Attr colour = colour_var(s, "COR_SAY");
  for (;;) {
    const bool registered = real_estate && text_field(*assets, "REGISTRO") == "S";
    const int height = real_estate ? (registered ? 17 : 13) : 5;
    // The bottom row is capped at 24.
    const Rect box{9, 40, std::min(24, 9 + height - 1), 78};
    // The screen under the box is saved on every pass and restored before any list 21 is opened.
    const SavedArea under = con.screen().save(box);
    con.screen().fill(box, ' ', colour);
    con.screen().frame(box, colour);
    auto at_window = [&](int r, int col, std::string_view text) { con.screen().write(box.top + r, box.left + col, text, colour); };
    at_window(1, 1, S("Será informado nesse bem o percentual"_cp));
    at_window(2, 1, S("     de participação herdeiros?      "_cp));
    // The answer starts as N on every pass, so shares are offered again only when S is typed
    // again.
    Value answer("N");
    std::vector<GetField> fields;
    auto field = [&](int r, int col, std::string name, std::string picture, std::function<Value()> get,
                     std::function<void(const Value&)> set) {
      GetField f;
      f.name = std::move(name);
      f.row = box.top + r;
      f.col = box.left + col;
      f.picture = std::move(picture);
      f.get = std::move(get);
      f.set = std::move(set);
      fields.push_back(std::move(f));
    };
    field(2, 36, "CPEGPERC", "@!", [&] { return answer; }, [&](const Value& v) { answer = v; });
    // Runs anexher in its own FieldContext so its notices apply here; a Keep result becomes a
    // replacement of the typed value.
    fields.back().valid = [&](const Value& v) {
      FieldContext q(s, c.ui, "CPEGPERC", v);
      const CheckResult r = anexher(q);
      if (!r.accepted()) return ValidResult::refuse();
      if (r.kind == CheckResult::Kind::Keep) return ValidResult::replace(r.value);
      return ValidResult::accept();
    };
    if (real_estate) {
      at_window(5, 1, S("  Dados obrigatórios sobre o imóvel  "_cp));
      const struct {
        int row, label_col;
        const char* label;
      } labels[] = {{6, 1, "Ender."}, {7, 1, "Nro."}, {7, 12, "Compl."}, {8, 1, "Bairro"}, {8, 25, "CEP"},
                    {9, 1, "UF"}, {9, 7, "Município:"}, {10, 1, "Registrado no cartório de imóveis?"}};
      for (const auto& l : labels) at_window(l.row, l.label_col, cp850::from_utf8(l.label));
      if (registered) {
        at_window(11, 1, S("Area do imóvel"_cp));
        at_window(11, 26, "M2   ou Ha");
        at_window(12, 1, S("Nome cartório"_cp));
        at_window(13, 1, "Matricula");
        at_window(14, 1, "Registro");
      }
      const bool abroad = text_field(*assets, "I7_7") == "S";
      // Each stored field reads and writes the asset directly: get returns to at first, and set
      // writes through put at once. Edits therefore stay in the table even when the window is left
      // with Esc.
      auto stored = [&](const char* name, int r, int col, const char* picture) {
        field(r, col, name, picture, [&, name] { (void)assets->go_to(at); return assets->get(name).ok() ? *assets->get(name) : Value(""); },
              [&, name](const Value& v) { (void)put(s, *assets, at, {{name, v}}); });
      };
      stored("ENDEIMO", 6, 7, "@s30");
      stored("NUMIMO", 7, 5, "");
      stored("COMPIMO", 7, 19, "@s18");
      stored("BAIRIMO", 8, 8, "@s16");
      stored("CEPIMO", 8, 29, "@r 99999-999");
      // For an asset abroad (I7_7 = S), CEP and UF are shown but never entered.
      if (abroad) fields.back().when = [] { return false; };
      stored("UFIMO", 9, 4, "@!");
      if (abroad) fields.back().when = [] { return false; };
      stored("MUNICIMO", 9, 17, "@s21");
      stored("REGISTRO", 10, 35, "@!");
      fields.back().valid = [&](const Value& v) {
        const std::string r = v.is_text() ? trim(v.text()) : "";
        if (r == "S" || r == "N") return ValidResult::accept();
        c.ui.notice({"Informe com S de Sim ou N não se o ", S("Imóvel está registrado em Cartório!"_cp)});
        return ValidResult::refuse();
      };
      if (registered) {
        stored("AREAIMO", 11, 15, "@z 999,999.9");
        fields.back().shape = NumberShape{9, 1};
        stored("UNIDADE", 11, 29, "@!");
        stored("CARTORIO", 12, 15, "@S23");
        stored("MATRICU", 13, 11, "@S27");
        stored("LIVRORG", 14, 11, "@S27");
      }
    }
    draw_fields(con, fields, colour);
    ReadOptions opts;
    opts.edit_colour = colour_var(s, "COR_GET");
    opts.shown_colour = colour;
    // REGISTRO is read before editing, so a changed answer redraws the box at its other height.
    const std::string was_registered = text_field(*assets, "REGISTRO");
    const ReadResult r = read_fields(con, fields, opts);
    con.screen().restore(under);
    (void)assets->go_to(at);
    // S with heirs opens list 21. Real estate then shows the box again with the stored values,
    // while other assets end here. S with no heirs falls through to the tests below.
    if (trim(answer.is_text() ? answer.text() : "") == "S" && !heirs(s).empty()) {
      shares(s, reference);
      (void)assets->go_to(at);
      if (!real_estate) break;
      continue;  // real estate: the window again with the stored values
    }
    // Only Esc, or the shares path for an asset that is not real estate, leaves the loop; any
    // other ending key draws the box again.
    if (r.last_key == key::Esc) break;
    if (text_field(*assets, "REGISTRO") != was_registered) continue;  // drawn again in its other size
  }
  (void)assets->go_to(at);
  return CheckResult::accept();
}

}  // namespace

// Binds the names used in the list catalogue, such as VEJA_IMOV on the Cod column of lists 5 and
// 8, to these functions.
void register_heir_checks(Session& s) {
  checks(s).add("ANEXHER", anexher);
  checks(s).add("VEJA_IMOV", veja_imov);
}

}  // namespace kx
