#include "shell/declaration.h"

#include <algorithm>
#include <map>

#include "platform/core/cp850.h"
#include "platform/core/picture.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/os/paths.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_field.h"
#include "platform/ui/ui_hotkeys.h"
#include "platform/ui/ui_pick_list.h"
#include "platform/ui/windows.h"
#include "platform/ui/calculator.h"
#include "shell/background.h"
#include "shell/help.h"
#include "shell/corrected_tax.h"
#include "shell/dollar_converter.h"
#include "shell/identifiers.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "shell/session_vars.h"
#include "store/catalog_fields.h"
#include "store/declaration_copy.h"
#include "store/folders.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

using namespace kx::literals;

constexpr int kSlot = 11;  // the contributor window
constexpr std::string_view kMenuName = "declaration";

std::string S(std::string_view cp) { return std::string(cp); }
WorkAreas& areas(Session& s) { return s.part<WorkAreas>(); }
Vars& vars(Session& s) { return s.vars(); }
std::string text(Session& s, std::string_view name) {
  return s.vars().has(name) && s.vars().get(name).is_text() ? rtrim(s.vars().get(name).text()) : std::string();
}
int number(Session& s, std::string_view name) {
  if (!s.vars().has(name)) return 0;
  const Value& v = s.vars().get(name);
  return v.type() == Type::N ? static_cast<int>(v.number().to_int64()) : 0;
}
std::int64_t stamp(Session& s) {
  return std::int64_t{s.clock().today().day_number()} * 86400 + s.clock().now().seconds;
}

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

// The session's values of table `n` into its work copy's single row (the
// contributor's CPF always).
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
  return a->replace(values);
}

// Every value of tables 1 and 9 blank (the CPF and the user name kept):
// nothing of the contributor before reaches the next one.
void blank_fields(Session& s) {
  for (int n : {table::Summary, table::Contributors})
    for (const auto& f : table_decl(n)->fields)
      if (vars(s).has(f.name) && f.name != "CPF" && f.name != "NOMEAG")
        vars(s).set(f.name, Value::blank(dbf::value_type(f)));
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

// ---- The contributor window --------------------------------------------------

void window_line(Session& s, int row, std::string_view what);

// The contributor window: rows 16-22, its text on rows 17-21 (the CPF is
// typed on row 18 at column 6).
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

void show_master_row(Session& s, Area& a) {
  vars(s).set("CPF", Value(field_text(a, "CPF")));
  vars(s).set("NOMECONTR", Value(field_text(a, "NOMECONTR")));
  window_line(s, 2, "CPF: " + field_text(a, "CPF"));
  window_line(s, 3, "Nome: " + field_text(a, "NOMECONTR"));
  window_line(s, 4, "Pasta: " + text(s, "ROTADOANO"));
}

// The folder `folder` becomes the folder in hand (its folder-list row selected).
bool select_folder(Session& s, const std::string& folder) {
  Area* list = areas(s).area(table::FolderList);
  if (!list) return false;
  for (Status st = list->go_top(); st.ok() && !list->eof(); st = list->skip())
    if (same_folder(field_text(*list, "DIRETOR"), folder)) return trocasim(s, 1) && mudadir(s, folder);
  return false;
}

// BUSCA_OUTRO: the CPF in the other folders of the list; on a hit that
// folder is the one in hand, standing on the contributor.
bool busca_outro(Session& s, const std::string& cpf) {
  Area* list = areas(s).area(table::FolderList);
  if (!list) return false;
  std::vector<std::string> folders;
  for (Status st = list->go_top(); st.ok() && !list->eof(); st = list->skip())
    folders.push_back(field_text(*list, "DIRETOR"));
  const std::string here = text(s, "ROTADOANO");
  for (const std::string& folder : folders) {
    if (same_folder(folder, here)) continue;
    const std::string base = join_path(BAR_FORA(forward_slashes(folder)), declaration_base(table::Contributors));
    auto t = Area::open(s.os(), found_or(s.os(), base + ".DBF"), Share::Shared,
                        index_specs(*catalog_entry(table::Contributors), base));
    if (!t.ok()) continue;
    const bool hit = (*t)->seek(Value(cpf)).ok() && (*t)->found();
    (void)(*t)->close();
    if (hit && select_folder(s, folder)) return true;
  }
  return false;
}

// ---- The CPF prompt ----------------------------------------------------------

enum class Chosen { None, Esc, Existing, New, Recover };


// F8's filter: only contributors with rural activity.
bool rural_only(Session& s) { return s.vars().has("FILTRO_TLM") && s.vars().get("FILTRO_TLM").logical(); }

// The list of the folder's contributors in the order asked (1 name, 2 CPF,
// 3 status), F8's filter applied: name, CPF, status, TLM, simplified, tax to
// pay or refund and the balance percentage, and a footer with the counts.
// The order stays for PgDn/PgUp.
bool contributor_list(Session& s, int order) {
  Area* a = master(s);
  if (!a) return false;
  const std::map<int, std::string> texts = status_texts(s);
  struct Row {
    std::string key, cpf, line;
  };
  std::vector<Row> rows;
  int simplified = 0, rural_count = 0;
  (void)a->set_order(0);
  for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip()) {
    const std::string name = field_text(*a, "NOMECONTR"), cpf = field_text(*a, "CPF");
    const bool rural_row = field_text(*a, "TEMRURAL") == "S";
    if (rural_only(s) && !rural_row) continue;
    const int status = static_cast<int>(a->get("ESTATUS")->number().to_int64());
    if (field_text(*a, "USAPADRAO") == "S") ++simplified;
    if (rural_row) ++rural_count;
    auto pad = [](std::string x, std::size_t w) {
      x.resize(w, ' ');
      return x;
    };
    auto it = texts.find(status);
    std::string line = pad(name, 21) + " " + pad(trim(CONTAPONTO(cpf)), 14) + " " +
                       pad(it == texts.end() ? std::to_string(status) : it->second, 13) + " " +
                       pad(field_text(*a, "TEMRURAL"), 1) + " " + pad(field_text(*a, "USAPADRAO"), 1) + " " +
                       transform(*a->get("IMPPGRE"), "@E 99,999,999.99") + " " +
                       transform(*a->get("INDGAS"), "@E 999.99");
    rows.push_back({order == 2 ? cpf : order == 3 ? nn(status) + cp850::upper(name) : cp850::upper(name), cpf, line});
  }
  (void)a->set_order(order == 2 ? 1 : order == 3 ? 3 : 2);
  vars(s).set("ORDEM_LISTA", Value(order));
  if (rows.empty()) {
    mens(s, 1, rural_only(s) ? "Nenhum contribuinte com atividade rural nesta pasta" : "Nenhum contribuinte nesta pasta");
    return false;
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) { return x.key < y.key; });
  std::vector<std::string> lines;
  for (const Row& r : rows) lines.push_back(r.line);
  Windows& w = s.part<Windows>();
  // Above the contributor window (rows 16-22), never over it.
  w.define(12, number(s, "COR_TEL1"), number(s, "COR_TEL2"), number(s, "COR_TEL2"), 1, 1, 15, 78, 2);
  w.open(12);
  w.write_at(12, 1, 1, S("Nome do Contribuinte  CPF            Descrição     T S    Impo/Rest.   % ->"_cp));
  const int total = static_cast<int>(rows.size());
  const auto pct = [&](int n) { return DIV(Decimal(n * 100), Decimal(total), 0).to_string(); };
  w.write_at(12, 13, 1, S("Declarações: "_cp) + std::to_string(total) + "  Simplificada: " + pct(simplified) +
                            "%  Completa: " + pct(total - simplified) + "%  Com TLM: " + std::to_string(rural_count));
  PickListOptions opts;
  opts.area = Rect{3, 2, 13, 77};
  const int chosen = pick_list(console_of(s), lines, opts);
  w.close(12);
  if (chosen <= 0) return false;
  vars(s).set("CPF", Value(rows[static_cast<std::size_t>(chosen - 1)].cpf));
  return true;
}

// F6: the contributor in hand, as the master row has it.
void contributor_details(Session& s) {
  Area* a = master(s);
  const std::string cpf = text(s, "CPF");
  bool found = false;
  if (a && !cpf.empty()) {
    (void)a->set_order(1);
    found = a->seek(Value(cpf)).ok() && a->found();
    (void)a->set_order(2);
  }
  if (!found) {
    mens(s, 1, "Nenhum contribuinte em foco");
    return;
  }
  const std::map<int, std::string> texts = status_texts(s);
  const int status = static_cast<int>(a->get("ESTATUS")->number().to_int64());
  auto it = texts.find(status);
  auto f = [&](std::string_view name) { return field_text(*a, name); };
  const int seconds = static_cast<int>(a->get("TEM_USO")->number().to_int64());
  (void)avisosn(s,
                {"Nome    : " + f("NOMECONTR"), "CPF     : " + trim(CONTAPONTO(f("CPF"))),
                 "Status  : " + std::to_string(status) + " " + (it == texts.end() ? std::string() : it->second),
                 S("Endereço: "_cp) + f("TIPOEND") + " " + f("ENDERECO") + ", " + f("NUMERO") + " " + f("COMPLEM"),
                 S("Cidade  : "_cp) + f("MUNICIPIO") + " " + f("UF") + "  CEP " + f("CEP"),
                 "Telefone: " + f("DDDTEL") + " " + f("TELEFO") + "  " + f("EMAIL"),
                 "Modelo  : " + std::string(f("USAPADRAO") == "S" ? "simplificado" : "completo") +
                     "   Impo/Rest.: " + trim(transform(*a->get("IMPPGRE"), "@E 99,999,999.99")),
                 "Operador: " + f("NOMEAG") + "   Tempo de uso: " + TimeOfDay{std::min(seconds, 86399)}.hhmmss()},
                0);
}

// The name search of an empty CPF: a whole-name match takes it, else the
// list at the nearest name.
bool name_search(Session& s) {
  Vars& v = vars(s);
  v.declare("NOMEBUSCA", Value(std::string(53, ' ')));
  std::vector<GetField> fields{var_field(v, "NOMEBUSCA", 19, 7, "@!")};
  window_line(s, 3, "Nome:");
  ReadOptions opts;
  opts.edit_colour = colour_var(s, "COR_GET");
  opts.shown_colour = colour_var(s, "COR_1_CLI");
  const bool esc = read_fields(console_of(s), fields, opts).last_key == key::Esc;
  const std::string typed = trim(v.get("NOMEBUSCA").text());
  v.release("NOMEBUSCA");
  if (esc || typed.empty()) return false;
  Area* a = master(s);
  if (!a) return false;
  (void)a->set_order(2);
  if (a->seek(Value(typed), true).ok() && !a->eof() && cp850::upper(field_text(*a, "NOMECONTR")) == typed) {
    v.set("CPF", Value(field_text(*a, "CPF")));
    return true;
  }
  return contributor_list(s, 1);
}

bool recover(Session& s) {
  auto rec = read_session_record(s);
  if (!rec.ok() || !*rec || (*rec)->cpf.empty() || (*rec)->state == SessionState::Loading) {
    mens(s, 3, S("Impossível recuperar o último CPF."_cp));
    return false;
  }
  const SessionRecord r = **rec;
  // The folder the copies came from is made the folder in hand.
  if (!same_folder(BAR_FORA(r.folder), BAR_FORA(store_var(s, "LOCARQ"))) &&
      !select_folder(s, BAR_FORA(forward_slashes(r.folder)))) {
    mens(s, 3, S("Impossível recuperar o último CPF."_cp));
    return false;
  }
  vars(s).set("CPF", Value(r.cpf));
  vars(s).set("LRECUPERA", Value(true));
  return true;
}

// This terminal's own mark on `cpf` with its work copies still holding that
// contributor (a session that ended abnormally): recovering them is offered.
bool offer_recovery(Session& s, const std::string& cpf) {
  auto rec = read_session_record(s);
  if (!rec.ok() || !*rec || (*rec)->cpf != cpf) return false;
  if ((*rec)->state != SessionState::Open && (*rec)->state != SessionState::Saving) return false;
  return avisosn(s, {S("A declaração desse contribuinte ficou aberta neste terminal."_cp),
                     S("Recupera o que foi digitado na última sessão (F4)?"_cp)},
                 2)
             .text() == "S";
}

// The open-elsewhere question; false: the user gave up this contributor.
// For the declaration (item 11) the mark is claimed in the same lock as it
// is read, and put back when the user gives up.
bool open_elsewhere_ok(Session& s, const std::string& cpf) {
  const bool claim = number(s, "OPCAO_1") == 11;
  auto mark = claim ? claim_mark(s, cpf) : open_mark(s, cpf);
  if (!mark.ok()) {
    report_status(s, mark.status());
    return false;
  }
  if (mark->terminal.empty() || mark->terminal == store_var(s, "NUSU")) return true;
  if (!claim) mark->running = terminal_running(s, mark->terminal);
  std::vector<std::string> lines;
  if (mark->running) {
    lines = {S("A declaração desse contribuinte esta aberto no terminal "_cp) + mark->terminal,
             S("Nessa condição os dados do terminal que salvar por último que"_cp),
             "prevalecera. Isso pode alterar o feito naquele terminal. Continua?"};
  } else {
    lines = {S("A declaração desse contribuinte ficou aberta no terminal "_cp) + mark->terminal,
             S("que não está em uso (saída anormal)."_cp), "Continua?"};
  }
  const bool go_on = avisosn(s, lines, 2).text() == "S";
  if (!go_on && claim) {
    if (Status st = restore_mark(s, cpf, *mark); !st.ok()) report_status(s, st);
  }
  return go_on;
}

Chosen get_codigo(Session& s) {
  Vars& v = vars(s);
  for (;;) {
    Area* a = master(s);
    HotKeys& hot = s.part<HotKeys>();
    int pressed = 0;
    auto scope = hot.push("cpf prompt");
    for (int k : {key::F1, key::F2, key::F3, key::F4, key::F5, key::F6, key::F7, key::F8, key::F11})
      scope.bind(k, [&pressed, k](HotKeyContext& c) {
        pressed = k;
        c.end_read = true;
      });
    std::vector<GetField> fields{var_field(v, "CPF", 18, 6, "@r 999.999.999-99")};
    ReadOptions opts;
    opts.edit_colour = colour_var(s, "COR_GET");
    opts.shown_colour = colour_var(s, "COR_1_CLI");
    opts.hot_keys = &hot;
    const ReadResult r = read_fields(console_of(s), fields, opts);
    if (pressed == 0 && r.last_key == key::Esc) return Chosen::Esc;
    if (pressed == key::F4) {
      if (recover(s) && open_elsewhere_ok(s, text(s, "CPF"))) return Chosen::Recover;
      continue;
    }
    if (pressed == key::F5) {
      impcorrig(s);
      continue;
    }
    if (pressed == key::F7) {
      // The folder list, as the main menu's "Pastas" edits it.
      if (const MenuAction* folders = s.part<MenuActions>().find(kMainMenu, 15)) {
        (void)(*folders)(s);
        contributor_window(s);
      } else {
        mens(s, 15, not_available_text());
      }
      continue;
    }
    if (pressed == key::F11) {
      if (const auto* pending = find_part(s, part::kPending)) (*pending)(s);
      else mens(s, 15, not_available_text());
      continue;
    }
    if (pressed == key::F6) {
      contributor_details(s);
      continue;
    }
    if (pressed == key::F8) {
      v.set("FILTRO_TLM", Value(!rural_only(s)));
      store_notices(s).bottom(rural_only(s) ? "Somente os contribuintes com atividade rural (F8 mostra todos)"
                                            : "Todos os contribuintes");
      continue;
    }
    if (pressed == key::F1 || pressed == key::F2 || pressed == key::F3) {
      if (!contributor_list(s, pressed == key::F1 ? 1 : pressed == key::F2 ? 2 : 3)) continue;
    } else if (pressed != 0) {
      mens(s, 15, not_available_text());
      continue;
    } else if ((r.last_key == key::PgDn || r.last_key == key::PgUp) && a) {
      // In the last list's order (name at first), within F8's filter.
      const int order = s.vars().has("ORDEM_LISTA") ? number(s, "ORDEM_LISTA") : 1;
      const std::uint32_t shown = a->recno();
      (void)a->set_order(order == 2 ? 1 : order == 3 ? 3 : 2);
      if (a->eof()) (void)a->go_top();
      else (void)a->go_to(shown);
      const std::uint32_t at = a->recno();
      const long step = r.last_key == key::PgDn ? 1 : -1;
      auto passes = [&] { return !rural_only(s) || field_text(*a, "TEMRURAL") == "S"; };
      if (a->eof() || !passes()) {
        // Shown a row the filter hides: the first (or last) one it lets through.
        (void)(step > 0 ? a->go_top() : a->go_bottom());
        while (!a->eof() && !a->bof() && !passes())
          if (!a->skip(step).ok()) break;
        if (a->eof() || a->bof()) (void)a->go_to(at);
      } else {
        for (;;) {
          if (!a->skip(step).ok() || a->eof() || a->bof()) {
            (void)a->go_to(at);  // staying on the last / first
            break;
          }
          if (passes()) break;
        }
      }
      if (!a->eof()) show_master_row(s, *a);
      continue;
    }
    std::string cpf = trim(v.get("CPF").text());
    if (cpf.empty()) {
      // An empty CPF opens the search by name; choosing nobody asks again.
      if (!name_search(s)) continue;
      cpf = trim(v.get("CPF").text());
    }
    if (!VAL_CPF(s, cpf, true)) continue;
    v.set("CPF", Value(cpf));
    a = master(s);
    if (!a) {
      report_status(s, abertura(s, table::Contributors));
      continue;
    }
    (void)a->set_order(1);
    const bool here = a->seek(Value(cpf)).ok() && a->found();
    (void)a->set_order(2);
    if (here || busca_outro(s, cpf)) {
      a = master(s);
      if (!a) continue;
      (void)a->set_order(1);
      (void)a->seek(Value(cpf));
      (void)a->set_order(2);
      show_master_row(s, *a);
      const int item = number(s, "OPCAO_1");
      if (item == 11)
        if (auto mark = open_mark(s, cpf); mark.ok() && mark->terminal == store_var(s, "NUSU") &&
                                           offer_recovery(s, cpf) && recover(s))
          return Chosen::Recover;
      if ((item == 11 || item == 13) && !open_elsewhere_ok(s, cpf)) continue;
      return Chosen::Existing;
    }
    if (number(s, "OPCAO_1") != 11) {
      (void)avisosn(s, {S("O contribuinte não foi localizado em nenhum dos diretórios "_cp),
                        S("indicado. Confira o CPF e/ou a lista dos diretórios      "_cp)},
                    0);
      continue;
    }
    if (avisosn(s, {S(" Esse Contribuinte não está cadastrado  "_cp), "em nenhuma das Pastas indicadas. Inclui?"}, 2)
            .text() == "S") {
      vars(s).set("PVEZ", Value(true));
      return Chosen::New;
    }
  }
}

// ---- Loading ------------------------------------------------------------------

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
    // This terminal's copies of another contributor from a session that
    // ended abnormally are replaced now: its own mark there goes too.
    if (auto rec = read_session_record(s); rec.ok() && *rec && (*rec)->state == SessionState::Open &&
                                           (*rec)->cpf != cpf && same_folder(BAR_FORA((*rec)->folder), BAR_FORA(store_var(s, "LOCARQ"))))
      (void)clear_mark(s, (*rec)->cpf);
    Area* a = master(s);
    if (a && how == Chosen::Existing) load_fields(s, table::Contributors, *a);
    const std::string doing = how == Chosen::New ? "Criando os dados..." : "Reprocessando os dados...";
    window_line(s, 5, doing);
    // A bar of "░" grows by one character per table copied.
    st = copy_out(s, cpf, text(s, "ATV_BRASIL").empty() ? "S" : text(s, "ATV_BRASIL"), [&](int done) {
      std::string bar;
      for (int i = 0; i < std::min(done, 45); ++i) bar += S("░"_cp);
      window_line(s, 5, doing + "  " + bar);
    });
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
  fill_monthly_grid(s);
  if (const auto* balanco = find_part(s, part::kBalanco)) (*balanco)(s);
  if (number(s, "OPCAO_1") == 11)
    if (Status m = mark_open(s, cpf); !m.ok()) report_status(s, m);
  return true;
}

// ---- Saving -------------------------------------------------------------------

bool locked_status(Session& s) {
  const int lock = number(s, "STATRAVA");
  return lock != 0 && number(s, "ESTATUS") == lock;
}

// VETEMPO: the time spent so far banked into TEM_USO (never a second twice,
// across midnight too, at most 999999).
void vetempo(Session& s) {
  Vars& v = vars(s);
  const std::int64_t now = stamp(s);
  const std::int64_t start = v.get("INI_DECLA").number().to_int64();
  if (!v.get("SEMHORA").logical() && now > start) {
    const std::int64_t total = std::min<std::int64_t>(999999, number(s, "TEM_USO") + (now - start));
    v.set("TEM_USO", Value(total));
  }
  v.set("INI_DECLA", Value(now));
}

void log_usage(Session& s, std::int64_t began) {
  if (!report_status(s, abertura(s, table::UsageLog))) return;
  Area* a = areas(s).area(table::UsageLog);
  if (a && add_rec_in(s, a, 5)) {
    auto clock_text = [](std::int64_t t) { return TimeOfDay{static_cast<int>(t % 86400)}.hhmmss(); };
    const std::int64_t now = stamp(s);
    (void)a->replace({{"NOMEAG", Value(text(s, "NOMEAG"))},
                      {"CPF", Value(text(s, "CPF"))},
                      {"NOMECONTR", Value(text(s, "NOMECONTR"))},
                      {"DATAUSO", Value(s.clock().today())},
                      {"INIUSO", Value(clock_text(began))},
                      {"FIMUSO", Value(clock_text(now))},
                      {"TEMUSO", Value(clock_text(std::min<std::int64_t>(now - began, 86399)))}});
    (void)a->unlock();
  }
  (void)areas(s).close(table::UsageLog);
}

// SALVATUDO step 2: the DARF counters the contributor list shows.
void darf_counters(Session& s) {
  Vars& v = vars(s);
  auto num = [](Area& a, const std::string& f) {
    auto x = a.get(f);
    return x.ok() && x->type() == Type::N ? x->number() : Decimal(0);
  };
  // The self-assessment: every month whose corrected amount (column 7) is due.
  if (Area* w = areas(s).area(table::work_copy(table::MonthlyIncomes))) {
    int count = 0;
    Decimal total;
    for (Status st = w->go_top(); st.ok() && !w->eof(); st = w->skip())
      for (int m = 1; m <= 12; ++m)
        if (const Decimal d = num(*w, "I2_7" + nn(m)); d.sign() > 0) {
          ++count;
          total += d;
        }
    if (v.has("NRCLEAO")) v.set("NRCLEAO", Value(count));
    if (v.has("DFCLEAO")) v.set("DFCLEAO", Value(total));
  }
  // Capital gains: per month, the tax due less the tax paid of every
  // operation; months with something to pay, or -1 when there were
  // operations and none.
  // Variable income: line 25 of a sheet adds its monthly value, lines 26
  // and above without a sheet subtract theirs.
  if (Area* w = areas(s).area(table::work_copy(table::Gains))) {
    Decimal gain[13], variable[13];
    bool gains = false, variables = false;
    for (Status st = w->go_top(); st.ok() && !w->eof(); st = w->skip()) {
      if (num(*w, "TIPO_BEM") != Decimal(4)) {
        gains = true;
        for (int m = 1; m <= 12; ++m) gain[m] += num(*w, "IMP_DEV" + nn(m)) - num(*w, "IMP_PAG" + nn(m));
        continue;
      }
      const Decimal line = num(*w, "RVAR_NRO");
      const int sign = line == Decimal(25) ? 1 : line >= Decimal(26) && field_text(*w, "DAY_TRADE").empty() ? -1 : 0;
      if (sign == 0) continue;
      variables = true;
      for (int m = 1; m <= 12; ++m)
        variable[m] += sign > 0 ? num(*w, "REC_MES" + nn(m)) : -num(*w, "REC_MES" + nn(m));
    }
    auto put = [&](const Decimal* month, bool operations, const char* nr, const char* df) {
      int count = 0;
      Decimal total;
      for (int m = 1; m <= 12; ++m)
        if (month[m].sign() > 0) {
          ++count;
          total += month[m];
        }
      if (v.has(nr)) v.set(nr, Value(operations && count == 0 ? -1 : count));
      if (v.has(df)) v.set(df, Value(total));
    };
    put(gain, gains, "NRGCAPIT", "DFGCAPIT");
    put(variable, variables, "NRRVARIV", "DFRVARIV");
  }
  if (v.has("NRQUOTA") && v.has("QTD_QUOTA")) v.set("NRQUOTA", v.get("QTD_QUOTA"));
  if (v.has("DFQUOTA") && v.has("I13_37")) v.set("DFQUOTA", v.get("I13_37"));
}

// SALVATUDO: the values into the work copies, then the write-back.
bool salvatudo(Session& s, bool final, std::int64_t began) {
  const std::string cpf = text(s, "CPF");
  if (cpf.empty()) {
    mens(s, 1, "Sem CPF: nada foi salvo");
    return false;
  }
  if (final) window_line(s, 5, S("Salvando as informações"_cp));
  else mens(s, 3, S("Salvando as informações"_cp));
  vetempo(s);
  calc_part(s, CalcWhat::Summary);
  // Kept within their fields.
  Vars& v = vars(s);
  if (v.has("INDGAS")) {
    Decimal g = v.get("INDGAS").number();
    if (g > Decimal(999)) g = Decimal(999);
    if (g < Decimal::of(-9999, 2)) g = Decimal::of(-9999, 2);
    v.set("INDGAS", Value(g));
  }
  if (v.has("SALDO") && v.get("SALDO").number() < Decimal::of(-9999999999, 2))
    v.set("SALDO", Value(Decimal::of(-9999999999, 2)));
  // VETAMHO: the declaration's size, work copies 21 to 34.
  std::int64_t size = 0;
  for (int n = table::work_copy(1); n <= table::work_copy(14); ++n)
    if (Area* a = areas(s).area(n))
      size += static_cast<std::int64_t>(a->record_size()) * a->reccount() + static_cast<std::int64_t>(a->header_size()) + 1;
  if (v.has("TAM_USO")) v.set("TAM_USO", Value(std::min<std::int64_t>(size, 999999)));
  darf_counters(s);
  // Rural copies left without an activity (a reload cut short) are made
  // again from the folder, which holds what they held.
  Status st;
  if (text(s, "TEMRURAL") == "S" && loaded_activity(s).empty())
    st = reload_rural(s, cpf, text(s, "ATV_BRASIL").empty() ? "S" : text(s, "ATV_BRASIL"),
                      "Aguardando outro Terminal carregar dados...");
  if (st.ok()) st = store_fields(s, table::Contributors, cpf);
  if (st.ok()) st = store_fields(s, table::Summary, cpf);
  if (st.ok())
    st = write_back(s, cpf, loaded_activity(s), WriteBack{.final = final, .rural = text(s, "TEMRURAL") == "S"});
  if (!final) close_kept_window(s);
  if (!st.ok()) {
    // Nothing is lost: the declaration stays open and its copies hold it.
    report_status(s, st);
    return false;
  }
  v.set("SEM_SALV", Value(stamp(s)));
  if (final) {
    log_usage(s, began);
    // Automatic sending: every save (1), or only the status chosen (2).
    const int how = number(s, "OPTTRAN");
    if (how == 1 || (how == 2 && number(s, "ESTATUS") == number(s, "SOESTE"))) {
      store_notices(s).bottom("Transferindo os dados para o programa da Receita....");
      if (const auto* send = find_part(s, part::kSend)) (*send)(s);
      else mens(s, 15, not_available_text());
      store_notices(s).bottom("");
    }
    close_work_copies(s);
  }
  return true;
}

// SAL_DEC: an intermediate save, on request or by the timer.
void sal_dec(Session& s, std::int64_t began) {
  if (locked_status(s)) {
    mens(s, 1, S("Declaração com Status de proteção contra alteração.Logo não é permitido salvar qualquer modificação!"_cp));
    return;
  }
  if (number(s, "TEMP_SAL") != 99) (void)salvatudo(s, false, began);
}

// ---- Screens and the menu ---------------------------------------------------------

}  // namespace

std::map<int, std::string> status_texts(Session& s) {
  std::map<int, std::string> out;
  WorkAreas& wa = s.part<WorkAreas>();
  const bool was_open = wa.area(table::Statuses) != nullptr;
  if (!was_open && !abertura(s, table::Statuses).ok()) return out;
  if (Area* a = wa.area(table::Statuses))
    for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip())
      out[static_cast<int>(a->get("COD")->number().to_int64())] = field_text(*a, "DESCRICAO");
  if (!was_open) (void)wa.close(table::Statuses);
  return out;
}

bool has_dependents(Session& s) {
  Area* a = areas(s).area(table::work_copy(table::Dependents));
  if (!a) return false;
  for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip())
    if (a->get("CODIDEPEN")->number() < Decimal(98)) return true;
  return false;
}

namespace {

bool rural(Session& s) { return text(s, "TEMRURAL") == "S"; }

// GIRO: the screens from `screen` until Esc brings the menu back.
void giro(Session& s, int screen, std::int64_t began) {
  const auto* show_screen = find_part(s, part::kScreen);
  Vars& v = vars(s);
  v.set("TECLAMUDA", Value(false));
  const int highest = rural(s) ? 17 : 11;
  for (;;) {
    if (screen > highest && screen != 22 && screen != 23) screen = v.get("TELANT").number().to_int64() > 0
                                                                       ? static_cast<int>(v.get("TELANT").number().to_int64())
                                                                       : 1;
    v.set("TELA", Value(screen));
    if (!show_screen) {
      mens(s, 15, not_available_text());
      return;
    }
    s.part<Windows>().write_at(0, 0, 0, "");
    const int last = (*show_screen)(s, screen);
    v.set("ULTTECLA", Value(last));
    // The values typed so far reach the work copies: F4 recovers up to here.
    for (int n : {table::Contributors, table::Summary})
      if (Status st = store_fields(s, n, text(s, "CPF")); !st.ok()) report_status(s, st);
    // Automatic saving.
    const int minutes = number(s, "TEMP_SAL");
    if (minutes >= 1 && minutes <= 98 && stamp(s) - v.get("SEM_SALV").number().to_int64() >= minutes * 60)
      sal_dec(s, began);
    v.set("TELANT", Value(screen));
    if (text(s, "INI") != "N") return;  // the index's leave entry
    if (v.get("TECLAMUDA").logical()) {  // a function key asked for a screen
      v.set("TECLAMUDA", Value(false));
      screen = static_cast<int>(v.get("NT").number().to_int64());
      continue;
    }
    const bool fresh = v.get("PVEZ").logical() && screen == 6;
    switch (last) {
      case key::Esc: return;
      case key::PgUp:
      case key::ShiftTab:
        screen = screen == 22 || screen == 23 ? 5 : screen == 10 ? 7 : screen == 11 ? 10 : screen == 8 || screen == 9 ? 7
                 : screen > 1 ? screen - 1 : 1;
        break;
      case key::Tab:
        if (fresh) { screen = 1; v.set("PVEZ", Value(false)); }
        else if (screen == 7) screen = 10;
        else if (screen == 10) screen = 11;
        else if (screen == highest) screen = highest == 17 ? 12 : 1;
        else if (screen == 8 || screen == 9) screen = 7;
        else if (screen == 22 || screen == 23) screen = 4;
        else ++screen;
        break;
      default:
        if (fresh) { screen = 1; v.set("PVEZ", Value(false)); }
        else if (screen < 7 || screen > 10) screen = screen == 12 && !rural(s) ? 10 : screen + 1;
        else screen = 10;
        break;
    }
  }
}

// The index of screens and help topics (Alt+I, Alt+H) while a screen is
// read: a screen chosen switches to it, the last entry asks the leave
// question, a help topic is shown.
void index_bar(Session& s, HotKeyContext& c, int open) {
  if (c.field.empty()) return;  // a screen's index: only while a screen is read
  std::vector<Pulldown> bar(2);
  bar[0].caption = S("&Índice"_cp);
  const char* screens[] = {"&Fontes pagadoras                   F1", "&Apuração do recolhimento mensal    F2",
                           "&Tributados na fonte e rend. isento F3", "&Pagamentos efetuados e dependentes F4",
                           "&Declaração de bens/ dívida         F5", "&Identificação do contribuinte     F6",
                           "&Cálculo do imposto                 F7", "&Ganho de capital                  F8",
                           "&Renda Variável                     F9", "&Balanço e resumo                  F10",
                           "&Notas sobre a declaração  Alt F1/F11", "Rural                             F12"};
  for (int i = 0; i < 12; ++i) bar[0].items.push_back({cp850::from_utf8(screens[i]), 0, "", i + 1});
  bar[0].items.push_back({S("&Sai da declaração                  Esc"_cp), 0, "", 100});
  bar[1].caption = "&Help";
  bar[1].items = {{"&Geral", 0, "", 201}, {"&Tela", 0, "", 202}, {"&Campo", 0, "", 203}, {S("&Funções"_cp), 0, "", 204}};
  MenuBar menu(std::move(bar), MenuColours::from_spec(text(s, "CORMENU")));
  MenuPosition pos{open, 1};
  const int id = menu.run(c.console, pos, nullptr);
  if (id >= 1 && id <= 12) {
    if (id == 12 && !rural(s)) return;
    s.vars().set("TECLAMUDA", Value(true));
    s.vars().set("NT", Value(id));
    c.end_read = true;
  } else if (id == 100) {
    const std::string answer =
        avisosn(s, {S(" Termina  a  Declaração ?"_cp), " Sim. Salve tudo         ", S(" Não. Volte onde estava  "_cp),
                    " Ignore. Nao salva nada  "},
                3)
            .text();
    if (answer == "S" || answer == "I") {
      // Leaving a locked declaration acts as "Ignore".
      s.vars().set("INI", Value(answer == "S" && !locked_status(s) ? "S" : "I"));
      c.end_read = true;
    }
  } else if (id >= 201 && id <= 204) {
    mostra_help(s, id - 200, c.field);
  }
}

// MENU2SELECT: the item's condition, then its screen.  True: leave the menu.
bool menu2select(Session& s, int id, std::int64_t began) {
  Vars& v = vars(s);
  v.set("OPCIR_1", Value(id));
  v.set("NPOSMENU", Value(id >= 100 ? 10 : id / 10));
  auto refuse = [&](std::vector<std::string> lines) {
    if (lines.size() == 1) mens(s, 1, lines[0]);
    else (void)avisosn(s, lines, 0);
    return false;
  };
  const bool deps = has_dependents(s);
  const bool final_estate = text(s, "DECFINAL") == "S";
  const std::string no_deps = S("Sem dependentes para usar essa opção"_cp);
  if (id == 17 || id == 100) {
    if (locked_status(s)) {
      mens(s, 1, S("Declaração com Status de proteção contra alteração.Logo não é permitido salvar qualquer modificação!"_cp));
      v.set("INI", Value("I"));
      return true;
    }
    if (id == 100) {
      v.set("INI", Value("S"));
      return true;
    }
    const std::string answer =
        avisosn(s, {S(" Termina  a  Declaração ?"_cp), "Sim, salve tudo        ", S("Não, volte p/declaração."_cp),
                    S("Ignore as alterações    "_cp)},
                3)
            .text();
    v.set("INI", Value(answer.empty() ? "N" : answer));
    return answer == "S" || answer == "I";
  }
  if (id >= 91 && id <= 96 && !rural(s))
    return refuse({S("Esse contribuinte não esta selecionado que tenha necessidade da Atividade Rural. Se for o caso va na tela de identificação e marque essa condição"_cp)});
  int screen = 0;
  switch (id) {
    case 11: case 13: screen = 1; break;
    case 12: case 14: if (!deps) return refuse({no_deps}); screen = 1; break;
    case 21: screen = 2; break;
    case 22: if (!deps) return refuse({no_deps}); screen = 2; break;
    case 31: case 32: screen = 3; break;
    case 41: case 42: case 43: screen = 4; break;
    case 44:
      if (text(s, "USAPADRAO") == "S") return refuse({S("Para fazer doação direta na declaração só na Completa."_cp)});
      screen = 4;
      break;
    case 45:
      if (!final_estate) return refuse({S("Herdeiros só em declaração final de espólio"_cp)});
      screen = 4;
      break;
    case 51: screen = 5; break;
    case 52: case 53: screen = 23; break;
    case 54: case 55: screen = 22; break;
    case 56:
      if (final_estate) {
        (void)avisosn(s, {S("Essa declaração está marcada como uma  "_cp), S("Declaração final de espólio e não pode"_cp),
                          "ter mais os rendimentos do conjugue"}, 0);
        (void)clear_spouse_values(s);
        if (v.has("I9_5")) v.set("I9_5", Value("N"));
      }
      screen = 5;
      break;
    case 57:
      if (text(s, "DECSAIDA") == "S")
        return refuse({S("Essa declaração está marcada como uma  "_cp), S("Declaração de saída definitiva do país "_cp),
                       S(" e não pode ser portanto ser uma de Espólio"_cp)});
      screen = 5;
      break;
    case 58:
      if (final_estate)
        return refuse({S("Essa declaração está marcada como uma  "_cp), S("Declaração final de espólio "_cp),
                       S(" e não pode ser portanto ser uma de Saída"_cp)});
      screen = 5;
      break;
    case 61: screen = 6; break;
    case 62: screen = 11; break;
    case 71: screen = 7; break;
    case 72: screen = 10; break;
    case 81: case 82: case 83: v.set("TIPO_BEM", Value(id - 80)); screen = 8; break;
    case 84: case 85: case 86: case 87: case 88: case 89:
      v.set("TIPO_BEM", Value(4));
      v.set("DAY_TRADE", Value(std::to_string(id <= 86 ? id - 83 : id - 86)));
      screen = 9;
      break;
    case 91: screen = 12; break;
    case 92:
      if (text(s, "ATV_BRASIL") == "N")
        (void)avisosn(s, {"As receitas e despesas da atividade no exterior", S("são lançadas junto ao imóvel pelo total."_cp)}, 0);
      screen = 13;
      break;
    case 93: case 94: case 95: case 96: screen = id - 79; break;
    default: return false;
  }
  giro(s, screen, began);
  return false;
}

}  // namespace

const MenuDecl& declaration_menu_decl(bool with_dependents) {
  auto build = [](bool deps) {
    MenuDecl m;
    m.name = kMenuName;
    m.pulldowns = {
        {"P.&Jur ",
         {{.id = 11, .caption = "Rendimento do Titular   ", .help = "Rendimentos do titular recebidos de Pessoa Jurídica"_cp, .shortcut = key::F1},
          {.id = 12, .caption = "Rendimento do &Dependente", .help = "Rendimentos dos dependentes recebidos de Pessoa Jurídica"_cp},
          {.id = 13, .caption = "&Acumulado  do Titular    ", .help = "(RRA) Rendimentos Tributáveis recebidos acumuladamente pelo titular"_cp},
          {.id = 14, .caption = "A&cumulado  do Dependente ", .help = "(RRA) Rendimentos Tributáveis recebidos acumuladamente pelo Dependente"_cp},
          {.id = 0},
          {.id = 17, .caption = "&Fim da Declaração"_cp, .help = "Encera os lançamentos salvando dados"_cp, .shortcut = key::alt_letter('F')}}},
        {"P.&Fis",
         {{.id = 21, .caption = "Rendimento do &Titular   ", .help = "Rendimentos do titular recebidos de Pessoa Física"_cp, .shortcut = key::F2},
          {.id = 22, .caption = "Rendimento do &Dependente", .help = "Rendimentos dos dependentes recebidos de Pessoa Física"_cp}}},
        {"Is&entos",
         {{.id = 31, .caption = "Rendimentos &Isentos e não tributáveis"_cp, .help = "Rendimentos Isentos e não tributáveis"_cp, .shortcut = key::F3},
          {.id = 32, .caption = "Rendimentos de &Tributação exclusiva"_cp, .help = "Rendimentos Sujeitos a tributação exclusiva na fonte"_cp}}},
        {"De&pendente",
         {{.id = 41, .caption = "De&pendentes     ", .help = "Relação dos dependentes"_cp, .shortcut = key::F4},
          {.id = 42, .caption = "&Alimentandos    ", .help = "Relação dos alimentandos que recebem pensão alimentícia"_cp},
          {.id = 43, .caption = "&Pagamentos e doações"_cp, .help = "Relação dos Pagamentos e doações efetuadas"_cp},
          {.id = 44, .caption = "&Doações diretas"_cp, .help = "Doações para Estatuto da Criança diretas na declaração"_cp},
          {.id = 45, .caption = "&Herdeiros/Meeiro", .help = "Relação dos herdeiros em uma declaração final"_cp}}},
        {"Be&ns",
         {{.id = 51, .caption = "&Decl. Bens e dívidas   "_cp, .help = "Declaração dos Bens e das dívidas"_cp, .shortcut = key::F5},
          {.id = 52, .caption = "Só a Declar. de &Bens   "_cp, .help = "Somente a Declaração dos Bens"_cp},
          {.id = 53, .caption = "Só a Declar. de Dí&vidas"_cp, .help = "Somente a Declaração das dívidas e ônus"_cp},
          {.id = 54, .caption = "&Zoom Declar. de Bens   ", .help = "Somente a Declaração dos Bens"_cp},
          {.id = 55, .caption = "Z&oom Declar. de Dívidas"_cp, .help = "Somente a Declaração das dívidas e ônus"_cp},
          {.id = 0},
          {.id = 56, .caption = "&Informação do Cônjugue"_cp, .help = "Informações do conjuge"_cp},
          {.id = 57, .caption = "&Espólio"_cp, .help = "Informações do espólio"_cp},
          {.id = 58, .caption = "&Saída definitiva"_cp, .help = "Informações para saída definitiva"_cp}}},
        {"I&dentif.",
         {{.id = 61, .caption = "&Identificação"_cp, .help = "Identificação"_cp, .shortcut = key::F6},
          {.id = 62, .caption = "&Notas e Obsv.", .help = "Anotações e observações"_cp, .shortcut = key::F11}}},
        {"&Cálculo"_cp,
         {{.id = 71, .caption = "&Cálculo"_cp, .help = "Cálculo do Imposto"_cp, .shortcut = key::F7},
          {.id = 72, .caption = "&Balanco", .help = "Balanço da declaração"_cp, .shortcut = key::F10}}},
        {"&Ganhos", {}},
        {"&Rural",
         {{.id = 91, .caption = "&Identificação"_cp, .help = "Identificação da Atividade e do imóvel"_cp, .shortcut = key::F12},
          {.id = 92, .caption = "&Receita e Despesas", .help = "Lançamento das Receitas e Despesas "_cp},
          {.id = 93, .caption = "&Apuração"_cp, .help = "Apuração do Resultado Tributável"_cp},
          {.id = 94, .caption = "&Mov. Rebanho", .help = "Movimentação do Rebanho"_cp},
          {.id = 95, .caption = "&Bens Rural", .help = "Bens da Atividade Rural"_cp},
          {.id = 96, .caption = "&Dívidas Rural"_cp, .help = "Dívidas vinculadas a Atividade rural"_cp}}},
        {"S&ai", {{.id = 100, .caption = "Sai", .help = "Sai da declaração"_cp, .shortcut = key::alt_letter('T')}}},
    };
    auto& gains = m.pulldowns[7].items;
    const std::string_view h1 = "Ganhos ou perdas na renda variável em Operação comum"_cp;
    const std::string_view h2 = "Ganhos ou perdas na renda variável em operação Day Trade"_cp;
    const std::string_view h3 = "Ganhos ou perdas em fundo de investimento imobiliário"_cp;
    gains = {{.id = 81, .caption = "G.Cap.Bens &Imóveis   "_cp, .help = "Ganho de capital na venda de bens imóveis"_cp, .shortcut = key::F8},
             {.id = 82, .caption = "G.Cap.Bens &Móveis    "_cp, .help = "Ganho de capital na venda de bens móveis"_cp},
             {.id = 83, .caption = "G.Cap.Part.&Societária"_cp, .help = "Ganho de capital na venda de Participação Societária"_cp},
             {.id = 0}};
    if (!deps) {
      gains.push_back({.id = 84, .caption = "R.Variavel &Op.Comum  ", .help = h1, .shortcut = key::F9});
      gains.push_back({.id = 85, .caption = "R.Variavel &Day-Trade ", .help = h2});
      gains.push_back({.id = 86, .caption = "&Fundo Investimento   ", .help = h3});
    } else {
      gains.push_back({.id = 84, .caption = "RVar. &Op.Comum  Titular", .help = h1, .shortcut = key::F9});
      gains.push_back({.id = 85, .caption = "RVar. &Day-Trade Titular", .help = h2});
      gains.push_back({.id = 86, .caption = "&F.Investimento  Titular", .help = h3});
      gains.push_back({.id = 0});
      gains.push_back({.id = 87, .caption = "RVar. &Op.Comum  Dependente", .help = h1, .shortcut = key::F9});
      gains.push_back({.id = 88, .caption = "RVar. &Day-Trade Dependente", .help = h2});
      gains.push_back({.id = 89, .caption = "&F.Investimento  Dependente", .help = h3});
    }
    return m;
  };
  static const MenuDecl without = build(false), with = build(true);
  return with_dependents ? with : without;
}

void complete_interrupted_save(Session& s) {
  Status st = complete_pending_save(s, [](Session& x, const std::string& cpf) {
    mens(x, 3, S("Concluindo a gravação interrompida do CPF "_cp) + cpf + "...");
  });
  close_kept_window(s);
  if (st.code() == StatusCode::Busy && st.message().find("superseded") != std::string::npos) {
    auto rec = read_session_record(s);
    (void)avisosn(s, {S("A gravação interrompida do CPF "_cp) + (rec.ok() && *rec ? (*rec)->cpf : std::string()) +
                          S(" foi substituída por outra posterior;"_cp),
                      S("F4 recupera o que foi digitado nela."_cp)},
                  0);
  } else if (!st.ok()) {
    report_status(s, st);
  }
}

void begin_declarations(Session& s) {
  Vars& v = vars(s);
  close_work_copies(s);
  declare_declaration_variables(s);
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, Value>>{
           {"SO_SIMPLES", Value("S")}, {"CAL_AUTO", Value(1)}, {"INDALERTA", Value(10)}, {"USAPADRAO", Value("S")},
           {"DECJUDI", Value("S")}, {"DAY_TRADE", Value("1")}, {"BEM_NRO", Value(1)}, {"RVAR_NRO", Value(1)},
           {"TIPO_BEM", Value(1)}})
    if (v.has(name)) v.set(name, value);
  // A save of this terminal cut short is completed before anything is loaded.
  complete_interrupted_save(s);
}

void end_declarations(Session& s) {
  s.part<Windows>().close(kSlot);
  store_notices(s).bottom("");
  close_work_copies(s);
  release_declaration_variables(s);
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

MenuOutcome declara(Session& s) {
  Vars& v = vars(s);
  const int item = number(s, "OPCAO_1");
  const auto* print_selection = find_part(s, part::kPrintSelection);
  const auto* print_ready = find_part(s, part::kPrintReady);
  if (item == 51 && !print_selection) {
    mens(s, 15, not_available_text());
    return MenuOutcome::Done;
  }
  if (item == 51 && print_ready && !(*print_ready)(s)) return MenuOutcome::Done;
  if (item == 51 && number(s, "QUECON") != 1) {  // the print selection over the contributors
    (*print_selection)(s);
    return MenuOutcome::Done;
  }
  // (Item 63's warning is its menu check's.)
  begin_declarations(s);
  v.set("CPF", Value(text(s, "ULT_CPF")));
  v.declare("FILTRO_TLM", Value(false));
  v.declare("ORDEM_LISTA", Value(1));
  v.set("LCAL", Value(5));
  v.set("CCAL", Value(10));
  for (;;) {
    contributor_window(s);
    (void)master(s);
    v.set("TEM_USO", Value(0));
    v.set("LRECUPERA", Value(false));
    store_notices(s).bottom("F1 Nome F2 CPF F3 Stat F4 Recu F5 Cor.IR F6 Detal F7 Pasta F8 TLM F11 Pendência"_cp);
    const Chosen chosen = get_codigo(s);
    store_notices(s).bottom("");
    if (chosen == Chosen::Esc || chosen == Chosen::None) break;
    v.set("ULT_CPF", Value(text(s, "CPF")));
    if (item == 51) {
      // One contributor printed: loaded (or recovered), the batch, the copies closed.
      if (inic_var(s, chosen == Chosen::Recover ? Chosen::Recover : Chosen::Existing)) {
        (*print_selection)(s);
        close_work_copies(s);
      }
      break;
    }
    if (item != 11) {
      // Items 12, 13, 63: their own work on the contributor chosen, then the end.
      const auto* work = find_part(s, item == 12   ? part::kPostings
                                      : item == 13 ? part::kCheck
                                                   : part::kSend);
      if (!work) {
        mens(s, 15, not_available_text());
      } else if (item == 63) {
        if (inic_var(s, chosen == Chosen::Recover ? Chosen::Recover : Chosen::Existing)) {
          (*work)(s);
          close_work_copies(s);
        }
      } else {
        (*work)(s);
      }
      break;
    }
    const std::int64_t began = stamp(s);
    if (!inic_var(s, chosen)) {
      // Not opened here: no mark of this terminal stays on it.
      if (Status st = clear_mark(s, text(s, "CPF")); !st.ok()) report_status(s, st);
      continue;
    }
    // The declaration's menu until a leave answer.
    v.set("INI", Value("N"));
    MenuBar bar = build_menu_bar(s, declaration_menu_decl(has_dependents(s)), MenuColours::from_spec(text(s, "CORMENU")));
    MenuPosition pos{chosen == Chosen::New ? 6 : 1, 1};
    HotKeys& hot = s.part<HotKeys>();
    auto keys = hot.push("declaration");
    keys.bind(key::alt_letter('W'), [&s, began](HotKeyContext&) { sal_dec(s, began); });
    // Screen switches while a screen is read: the screen ends, GIRO shows
    // the one asked for (F12 only with rural activity).
    for (int n = 1; n <= 12; ++n) {
      auto to = [&s, n](HotKeyContext& c) {
        if (c.field.empty() || (n == 12 && !rural(s))) return;  // only while a screen is read
        s.vars().set("TECLAMUDA", Value(true));
        s.vars().set("NT", Value(n));
        c.end_read = true;
      };
      keys.bind(n <= 10 ? key::f(n) : n == 11 ? key::F11 : key::F12, to);
      if (n == 11) keys.bind(key::alt_f(1), to);
    }
    keys.bind(key::alt_letter('S'), calculator_hot_key(s));
    // The dollar converter on an amount: for a sale value, in its month of sale.
    keys.bind(key::alt_letter('U'), [&s](HotKeyContext& c) {
      if (!c.value || c.value->type() != Type::N) return;
      int month = 1;
      if (c.field == "VAL_ALI" && s.vars().has("DATA_ALI") && s.vars().get("DATA_ALI").type() == Type::D &&
          !s.vars().get("DATA_ALI").date().is_empty())
        month = s.vars().get("DATA_ALI").date().month();
      if (auto reais = dollar_converter(s, c.value->number(), month)) c.put = Value(*reais);
    });
    keys.bind(key::alt_f(2), [&s](HotKeyContext& c) { mos_help(s, c.field); });
    keys.bind(key::alt_letter('I'), [&s](HotKeyContext& c) { index_bar(s, c, 1); });
    keys.bind(key::alt_letter('H'), [&s](HotKeyContext& c) { index_bar(s, c, 2); });
    // The clock of the time spent: paused and restarted.
    keys.bind(key::alt_letter('T'), [&s](HotKeyContext&) {
      const bool paused = s.vars().get("SEMHORA").logical();
      vetempo(s);
      s.vars().set("SEMHORA", Value(!paused));
      store_notices(s).bottom(paused ? S("Tempo de uso contando"_cp) : S("Tempo de uso parado (Alt T)"_cp));
    });
    keys.bind(key::alt_letter('Q'), [&s](HotKeyContext& c) {
      c.console.screen().write(0, 0, std::string(80, ' '), Attr{0x70});
      c.console.screen().write(0, 1, trim(CONTAPONTO(text(s, "CPF"))) + "  " + text(s, "NOMECONTR"), Attr{0x70});
    });
    for (;;) {
      while (text(s, "INI") == "N") {
        const int id = bar.run(console_of(s), pos, &hot);
        if (id == 0) continue;  // Esc stays in the declaration's menu
        if (menu2select(s, id, began)) break;
      }
      // A save that did not finish keeps the declaration open: its copies
      // hold what was typed, and leaving without saving is refused.
      auto rec = read_session_record(s);
      const bool unfinished = rec.ok() && *rec && (*rec)->state == SessionState::Saving;
      if (text(s, "INI") == "I" && unfinished &&
          avisosn(s, {S("A última gravação não terminou. Sai assim mesmo?"_cp),
                      S("(F4 recupera depois o que foi digitado)"_cp)},
                  2)
                  .text() != "S") {
        v.set("INI", Value("N"));
        continue;
      }
      if (text(s, "INI") == "S" && !salvatudo(s, true, began)) {
        v.set("INI", Value("N"));
        continue;
      }
      break;
    }
    console_of(s).screen().write(0, 0, std::string(80, ' '), Attr{0x07});
    s.part<Windows>().close(kSlot);
    draw_background(s);
    if (text(s, "INI") == "I") {
      if (Status st = clear_mark(s, text(s, "CPF")); !st.ok()) report_status(s, st);
      close_work_copies(s);
      break;
    }
  }
  // End: the contributor shown gets ORDEM 0.
  if (Area* a = master(s); a && !text(s, "CPF").empty()) {
    (void)a->set_order(1);
    if (a->seek(Value(text(s, "CPF"))).ok() && a->found() && rec_lock_in(s, a, 5)) {
      (void)a->replace("ORDEM", Value(0));
      (void)a->unlock();
    }
    (void)a->set_order(2);
  }
  s.part<Windows>().close(kSlot);
  store_notices(s).bottom("");
  release_declaration_variables(s);
  v.release("FILTRO_TLM");
  v.release("ORDEM_LISTA");
  return MenuOutcome::Done;
}

bool salva_parc(Session& s, int n) {
  if (locked_status(s)) return false;  // a locked declaration is never written
  const std::string cpf = text(s, "CPF");
  Status st = cpf.empty() ? Status(StatusCode::Invalid, "save", "", 0, "no contributor")
                          : write_back(s, cpf, loaded_activity(s), WriteBack{.only = n});
  if (!st.ok()) report_status(s, st);
  return st.ok();
}

void time_spent(Session& s) { vetempo(s); }

std::vector<std::string> clear_spouse_values(Session& s) {
  Vars& v = vars(s);
  std::vector<std::string> changed;
  for (auto f : {"I13_1C", "I13_2C", "I13_3C", "I13_4C", "I13_5C", "I9_2", "I9_3", "I13_43"})
    if (v.has(f) && v.get(f).type() == Type::N) {
      v.set(f, Value(Decimal::of(0, 2)));
      changed.emplace_back(f);
    }
  if (v.has("I9_4")) {
    v.set("I9_4", Value("N"));
    changed.emplace_back("I9_4");
  }
  return changed;
}

MenuOutcome tip_grav(Session& s) {
  Vars& v = vars(s);
  const std::vector<std::string> choices{S("Automático"_cp), "Manual (Alt W)", S("Só no Final"_cp)};
  Windows& w = s.part<Windows>();
  w.define(12, number(s, "COR_TEL1"), number(s, "COR_TEL2"), number(s, "COR_TEL2"), 8, 30, 12, 50, 2);
  w.open(12);
  PickListOptions opts;
  opts.area = Rect{9, 31, 11, 49};
  const int minutes_now = number(s, "TEMP_SAL");
  opts.start = minutes_now == 0 ? 2 : minutes_now >= 99 ? 3 : 1;
  const int chosen = pick_list(console_of(s), choices, opts);
  w.close(12);
  if (chosen == 0) return MenuOutcome::Stopped;
  if (chosen == 1) {
    const int proposed = minutes_now == 0 || minutes_now >= 99 ? 15 : minutes_now;
    v.declare("NRO_PERG", Value(proposed));
    MensArgs m;
    m.code = 14;
    m.text = "Gravar a cada    minutos";
    m.letters = "NRO_PERG";
    m.width = 2;
    m.picture = "99";
    m.valid = [](const Value& x) { return x.number() >= Decimal(1) && x.number() <= Decimal(98); };
    const Value n = mens(s, m);
    const bool esc = console_of(s).last_key() == key::Esc;
    v.release("NRO_PERG");
    if (esc) return MenuOutcome::Stopped;
    v.set("TEMP_SAL", Value(static_cast<int>(n.number().to_int64())));
  } else {
    v.set("TEMP_SAL", Value(chosen == 2 ? 0 : 99));
  }
  v.set("COMO_SAL", Value(chosen));
  return MenuOutcome::Done;
}

void register_declaration_actions(Session& s) {
  for (int item : {11, 12, 13, 51, 63}) s.part<MenuActions>().add(kMainMenu, item, declara);
  s.part<MenuActions>().add(kMainMenu, 26, tip_grav);
}

}  // namespace kx
