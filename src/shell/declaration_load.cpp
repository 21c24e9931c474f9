// The loading of a contributor into the terminal's work copies (INIC_VAR):
// the contributor window and master, the session's values of tables 1 and
// 9 taken from and put back into the copies, a new contributor's values,
// and the loading without a screen that other subsystems use.
#include <algorithm>

#include "platform/core/cp850.h"
#include "platform/os/paths.h"
#include "platform/ui/messages.h"
#include "platform/ui/windows.h"
#include "shell/declaration_internal.h"
#include "shell/identifiers.h"
#include "store/catalog_fields.h"
#include "store/declaration_copy.h"
#include "store/field_values.h"
#include "store/folders.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/dbf_format.h"
#include "store/xbase/table.h"

namespace kx {
using namespace declaration_detail;

namespace {

using namespace kx::literals;

// ---- Values of tables 1 and 9 ------------------------------------------------

// The variables named as the fields of table `n` take the values of `a`'s
// current row (blank when it is past the end).
void load_fields(Session& s, int n, Area& a) {
  for (const auto& f : table_decl(n)->fields) {
    // The typed CPF and the terminal's user name stay as they are.
    if (f.name == "CPF" || f.name == "NOMEAG" || !a.field_index(f.name)) continue;
    auto v = a.get(f.name);
    if (v.ok()) vars(s).set(f.name, std::move(v).value());
  }
}

// Every value of tables 1 and 9 blank (the CPF and the user name kept):
// nothing of the contributor before reaches the next one.
void blank_fields(Session& s) {
  for (int n : {table::Summary, table::Contributors})
    for (const auto& f : table_decl(n)->fields)
      if (vars(s).has(f.name) && f.name != "CPF" && f.name != "NOMEAG")
        vars(s).set(f.name, Value::blank(dbf::value_type(f)));
}

// Whether the current row of `a` already holds `values` as they would be
// written (a value that cannot be written counts as a change: the write
// reports it).
bool row_holds(Area& a, const std::vector<std::pair<std::string, Value>>& values) {
  const std::string& rec = a.record();
  for (const auto& [name, value] : values) {
    const auto i = a.field_index(name);
    if (!i) return false;
    const dbf::FieldDef& f = a.table().header().fields[*i];
    if (f.type == 'M') {  // compared as text: a memo written again takes new blocks
      auto now = a.get(name);
      if (!now.ok() || !value.is_text() || now->text() != value.text()) return false;
      continue;
    }
    auto bytes = dbf::encode_field(f, value);
    if (!bytes.ok() || rec.compare(f.offset, static_cast<std::size_t>(f.width), *bytes) != 0) return false;
  }
  return true;
}

// LIMPVAR: a new contributor's values.
void limpvar(Session& s, const std::string& cpf) {
  blank_fields(s);
  Vars& v = vars(s);
  v.set("CPF", Value(cpf));
  v.set("ESTATUS", Value(2));
  v.set("CAL_AUTO", Value(1));
  v.set("SO_SIMPLES", Value("S"));
  v.set("USAPADRAO", Value("S"));  // a new declaration starts in the simplified model
  v.set("INDALERTA", Value(10));
}

// REC_MENSAL from the first row of table 12's work copy (the holder's): the
// seven monthly columns of months 1-12 and of row 13, the year's totals.
void fill_monthly_grid(Session& s) {
  if (!vars(s).is_list("REC_MENSAL")) return;
  std::vector<Value>& grid = vars(s).list("REC_MENSAL");
  for (std::size_t i = 0; i < grid.size(); ++i)
    if (i % 9 != 0) grid[i] = Value(Decimal(0));
  Area* w = areas(s).area(table::work_copy(table::MonthlyIncomes));
  if (!w || !w->go_top().ok() || w->eof()) return;
  for (int m = 1; m <= 13; ++m)
    for (int col = 1; col <= 7; ++col)
      if (auto x = w->get("I2_" + std::to_string(col) + nn(m)); x.ok() && x->type() == Type::N)
        grid[static_cast<std::size_t>((m - 1) * 9 + col)] = *x;
}

// The work copies made for `cpf` from the folder in hand (the master row's
// values taken first for a contributor there), a bar of "░" growing by one
// character per table copied.
Status copy_contributor(Session& s, const std::string& cpf, Chosen how) {
  // This terminal's copies of another contributor from a session that
  // ended abnormally are replaced now: its own mark there goes too.
  if (auto rec = read_session_record(s); rec.ok() && *rec && (*rec)->state == SessionState::Open &&
                                         (*rec)->cpf != cpf && same_folder(BAR_FORA((*rec)->folder), BAR_FORA(store_var(s, "LOCARQ"))))
    (void)clear_mark(s, (*rec)->cpf);
  Area* a = master(s);
  if (a && how == Chosen::Existing) load_fields(s, table::Contributors, *a);
  const std::string doing = how == Chosen::New ? "Criando os dados..." : "Reprocessando os dados...";
  window_line(s, 5, doing);
  return copy_out(s, cpf, text(s, "ATV_BRASIL").empty() ? "S" : text(s, "ATV_BRASIL"), [&](int done) {
    std::string bar;
    for (int i = 0; i < std::min(done, 45); ++i) bar += S("░"_cp);
    window_line(s, 5, doing + "  " + bar);
  });
}

}  // namespace

namespace declaration_detail {

// ---- The contributor window --------------------------------------------------

void contributor_window(Session& s) {
  Windows& w = s.part<Windows>();
  w.define(kSlot, number(s, "COR_TEL1"), number(s, "COR_TEL2"), number(s, "COR_TEL2"), 16, 0, 22, 79, 2);
  if (!w.is_open(kSlot)) w.open(kSlot);
  for (int row = 1; row <= 5; ++row) window_line(s, row, "");
  w.write_at(kSlot, 0, 2, " Contribuinte ");
  window_line(s, 2, "CPF:");
  window_line(s, 3, "Nome: " + text(s, "NOMECONTR"));
  window_line(s, 4, "Pasta: " + text(s, "ROTADOANO"));
}

void window_line(Session& s, int row, std::string_view what) {
  Windows& w = s.part<Windows>();
  if (!w.is_open(kSlot)) return;
  std::string line(what);
  line.resize(78, ' ');
  w.write_at(kSlot, row, 1, line);
}

// ---- The contributor master --------------------------------------------------

Area* master(Session& s) {
  if (!areas(s).area(table::Contributors)) (void)abertura(s, table::Contributors);
  return areas(s).area(table::Contributors);
}

std::string field_text(Area& a, std::string_view f) {
  auto v = a.get(f);
  return v.ok() && v->is_text() ? rtrim(v->text()) : std::string();
}

Status store_fields(Session& s, int n, const std::string& cpf) {
  Area* a = areas(s).area(table::work_copy(n));
  if (!a) return Status(StatusCode::Invalid, "save", "", 0, "work copy not open");
  if (Status st = a->set_order(0); !st.ok()) return st;
  if (Status st = a->go_top(); !st.ok()) return st;
  if (a->eof())
    if (Status st = a->append_blank(); !st.ok()) return st;
  std::vector<std::pair<std::string, Value>> values;
  for (const auto& f : table_decl(n)->fields)
    if (vars(s).has(f.name) && f.name != "CPF") values.emplace_back(f.name, vars(s).get(f.name));
  values.emplace_back("CPF", Value(cpf));
  // The contributor master keeps the tax withheld of holder and dependents
  // together in I13_27.
  if (n == table::Contributors && vars(s).has("I13_27") && vars(s).has("I13_28"))
    for (auto& [name, value] : values)
      if (name == "I13_27") value = Value(vars(s).n("I13_27") + vars(s).n("I13_28"));
  if (row_holds(*a, values)) return Status();
  if (Status st = a->lock_record(); !st.ok()) return st;
  const Status st = a->replace(values);
  const Status un = a->unlock();
  return st.ok() ? un : st;
}

// ---- Loading ------------------------------------------------------------------

bool inic_var(Session& s, Chosen how) {
  Vars& v = vars(s);
  const std::string cpf = trim(v.get("CPF").text());
  v.set("INI_DECLA", Value(stamp(s)));
  v.set("SEM_SALV", Value(stamp(s)));
  contributor_window(s);
  window_line(s, 2, "CPF: " + trim(CONTAPONTO(cpf)));
  Status st;
  if (how == Chosen::Recover) {
    window_line(s, 5, "Recuperando os dados...");
    st = open_work_copies(s);
  } else {
    st = copy_contributor(s, cpf, how);
  }
  if (!st.ok()) {
    report_status(s, st);
    return false;
  }
  if (how == Chosen::New) {
    limpvar(s, cpf);
  } else {
    blank_fields(s);
    for (int n : {table::Contributors, table::Summary}) {
      Area* w = areas(s).area(table::work_copy(n));
      if (w && w->go_top().ok() && !w->eof()) load_fields(s, n, *w);
    }
  }
  v.set("CPF", Value(cpf));  // a copy never changes the contributor
  // Loaded: the window shows the name now known, and no progress any more.
  window_line(s, 3, "Nome: " + text(s, "NOMECONTR"));
  window_line(s, 5, "");
  fill_monthly_grid(s);
  if (const auto* balanco = find_part(s, part::kBalanco)) (*balanco)(s);
  if (number(s, "OPCAO_1") == 11)
    if (Status m = mark_open(s, cpf); !m.ok()) report_status(s, m);
  return true;
}

}  // namespace declaration_detail

void keep_typed_values(Session& s) {
  if (!s.part<EntryOpen>().open) return;
  const std::string cpf = text(s, "CPF");
  for (int n : {table::Contributors, table::Summary})
    if (Status st = store_fields(s, n, cpf); !st.ok()) {
      report_status(s, st);
      return;
    }
}

bool has_dependents(Session& s) {
  Area* a = areas(s).area(table::work_copy(table::Dependents));
  if (!a) return false;
  for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip())
    if (number_field(*a, "CODIDEPEN") < Decimal(98)) return true;
  return false;
}

void status_line(Session& s, int row, std::string_view text) { window_line(s, row, text); }

Area* contributor_table(Session& s) { return master(s); }

bool load_contributor(Session& s, const std::string& cpf) {
  Area* a = master(s);
  if (!a) return false;
  const std::size_t order = a->order();
  (void)a->set_order(1);
  const bool found = a->seek(Value(cpf)).ok() && a->found();
  if (!found) {
    (void)a->set_order(order);
    return false;
  }
  vars(s).set("CPF", Value(cpf));
  vars(s).set("NOMECONTR", Value(field_text(*a, "NOMECONTR")));
  const bool loaded = inic_var(s, Chosen::Existing);
  if (Area* m = master(s)) (void)m->set_order(order);
  return loaded;
}

void close_contributor(Session& s) { close_work_copies(s); }

bool send_contributor(Session& s, const std::string& cpf) {
  if (!load_contributor(s, cpf)) return false;
  if (const auto* send = find_part(s, part::kSend)) (*send)(s);
  close_work_copies(s);
  return true;
}

}  // namespace kx
