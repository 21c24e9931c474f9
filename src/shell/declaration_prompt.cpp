// The CPF prompt of the declaration session (GET_CODIGO): the CPF read with
// its function keys (the lists, the recovery, the corrected tax, the
// details, the folders, the rural filter, the pending items), PgDn/PgUp
// through the master, the search by name, and the CPF taken: found here or
// in another folder of the list, offered for recovery, checked against
// another terminal's mark, or included as new.
#include <algorithm>
#include <map>
#include <optional>

#include "platform/core/cp850.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/os/paths.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_field.h"
#include "platform/ui/ui_hotkeys.h"
#include "platform/ui/ui_pick_list.h"
#include "platform/ui/windows.h"
#include "shell/corrected_tax.h"
#include "shell/declaration_internal.h"
#include "shell/identifiers.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "store/catalog_fields.h"
#include "store/declaration_copy.h"
#include "store/field_values.h"
#include "store/folders.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/area.h"

namespace kx {
using namespace declaration_detail;

namespace {

using namespace kx::literals;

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
    if (same_folder(field_text(*list, "DIRETOR"), folder)) return trocasim(s, 1) && mudadir(s, folder).ok();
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

// ---- The function keys -------------------------------------------------------

// F8's filter: only contributors with rural activity.
bool rural_only(Session& s) { return s.vars().has("FILTRO_TLM") && s.vars().get("FILTRO_TLM").logical(); }

// The list's heading, over the columns of its rows.
std::string list_heading() {
  std::string h = padr("Nome do Contribuinte", 21) + " " + padr("CPF", 14) + " " + padr(S("Descrição"_cp), 13) +
                  " TLM Sim " + padl("Impo/Rest.", 13) + " " + padl(" % ->", 6);
  for (const char* what : {"Quota IR", "Carnê Leao", "Gan.Capital", "R.Variável"})
    h += "  Qt " + padl(cp850::from_utf8(what), 13);
  return h + "  Operador";
}

// The list of the folder's contributors in the order asked (1 name, 2 CPF,
// 3 status), F8's filter applied: name, CPF, status, TLM, simplified, tax to
// pay or refund, the balance percentage, the DARFs counted (count and sum of
// quotas, self-assessment, capital gains, variable income) and the operator,
// and a footer with the counts.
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
    const int status = static_cast<int>(number_field(*a, "ESTATUS").to_int64());
    if (field_text(*a, "USAPADRAO") == "S") ++simplified;
    if (rural_row) ++rural_count;
    auto pad = [](std::string x, std::size_t w) {
      x.resize(w, ' ');
      return x;
    };
    auto it = texts.find(status);
    std::string line = pad(name, 21) + " " + pad(trim(CONTAPONTO(cpf)), 14) + " " +
                       pad(it == texts.end() ? std::to_string(status) : it->second, 13) + " " +
                       pad(" " + field_text(*a, "TEMRURAL"), 3) + " " + pad(" " + field_text(*a, "USAPADRAO"), 3) + " " +
                       transform(Value(number_field(*a, "IMPPGRE")), "@E 99,999,999.99") + " " +
                       transform(Value(number_field(*a, "INDGAS")), "@E 999.99");
    // The DARFs a save counted: quotas, self-assessment, capital gains, variable income.
    for (const char* kind : {"QUOTA", "CLEAO", "GCAPIT", "RVARIV"})
      line += "  " + transform(Value(number_field(*a, std::string("NR") + kind)), "@Z 99") + " " +
              transform(Value(number_field(*a, std::string("DF") + kind)), "@EZ 99,999,999.99");
    line += "  " + field_text(*a, "NOMEAG");
    rows.push_back({order == 2 ? cpf : order == 3 ? nn(status) + cp850::upper(name) : cp850::upper(name), cpf, line});
  }
  (void)a->set_order(order == 2 ? 1 : order == 3 ? 3 : 2);
  vars(s).set("ORDEM_LISTA", Value(order));
  if (rows.empty()) {
    mens(s, msg::kBox, rural_only(s) ? "Nenhum contribuinte com atividade rural nesta pasta" : "Nenhum contribuinte nesta pasta");
    return false;
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) { return x.key < y.key; });
  std::vector<std::string> lines;
  for (const Row& r : rows) lines.push_back(r.line);
  Windows& w = s.part<Windows>();
  // Above the contributor window (rows 16-22), never over it.
  w.define(12, number(s, "COR_TEL1"), number(s, "COR_TEL2"), number(s, "COR_TEL2"), 1, 1, 15, 78, 2);
  w.open(12);
  const int total = static_cast<int>(rows.size());
  const auto pct = [&](int n) { return DIV(Decimal(n * 100), Decimal(total), 0).to_string(); };
  w.write_at(12, 13, 1, S("Declarações: "_cp) + std::to_string(total) + "  Simplificada: " + pct(simplified) +
                            "%  Completa: " + pct(total - simplified) + "%  Com TLM: " + std::to_string(rural_count));
  PickListOptions opts;
  opts.area = Rect{3, 2, 13, 77};
  // Right and Left scroll the columns after the name.
  opts.frozen = 22;
  opts.heading_row = 2;
  opts.heading = list_heading();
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
    mens(s, msg::kBox, "Nenhum contribuinte em foco");
    return;
  }
  const std::map<int, std::string> texts = status_texts(s);
  const int status = static_cast<int>(number_field(*a, "ESTATUS").to_int64());
  auto it = texts.find(status);
  auto f = [&](std::string_view name) { return field_text(*a, name); };
  const int seconds = static_cast<int>(number_field(*a, "TEM_USO").to_int64());
  (void)avisosn(s,
                {"Nome    : " + f("NOMECONTR"), "CPF     : " + trim(CONTAPONTO(f("CPF"))),
                 "Status  : " + std::to_string(status) + " " + (it == texts.end() ? std::string() : it->second),
                 S("Endereço: "_cp) + f("TIPOEND") + " " + f("ENDERECO") + ", " + f("NUMERO") + " " + f("COMPLEM"),
                 S("Cidade  : "_cp) + f("MUNICIPIO") + " " + f("UF") + "  CEP " + f("CEP"),
                 "Telefone: " + f("DDDTEL") + " " + f("TELEFO") + "  " + f("EMAIL"),
                 "Modelo  : " + std::string(f("USAPADRAO") == "S" ? "simplificado" : "completo") +
                     "   Impo/Rest.: " + trim(transform(Value(number_field(*a, "IMPPGRE")), "@E 99,999,999.99")),
                 "Operador: " + f("NOMEAG") + "   Tempo de uso: " + TimeOfDay{std::min(seconds, 86399)}.hhmmss()}, AskKind::Ok);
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

// ---- Recovery and the marks of other terminals --------------------------------

bool recover(Session& s) {
  auto rec = read_session_record(s);
  if (!rec.ok() || !*rec || (*rec)->cpf.empty() || (*rec)->state == SessionState::Loading) {
    mens(s, msg::kKept, S("Impossível recuperar o último CPF."_cp));
    return false;
  }
  const SessionRecord r = **rec;
  // The folder the copies came from is made the folder in hand.
  if (!same_folder(BAR_FORA(r.folder), BAR_FORA(store_var(s, "LOCARQ"))) &&
      !select_folder(s, BAR_FORA(forward_slashes(r.folder)))) {
    mens(s, msg::kKept, S("Impossível recuperar o último CPF."_cp));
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
                     S("Recupera o que foi digitado na última sessão (F4)?"_cp)}, AskKind::YesNo)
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
  const bool go_on = avisosn(s, lines, AskKind::YesNo).text() == "S";
  if (!go_on && claim) {
    if (Status st = restore_mark(s, cpf, *mark); !st.ok()) report_status(s, st);
  }
  return go_on;
}

// ---- GET_CODIGO's steps ----------------------------------------------------------

// The prompt's function keys: the one pressed is put in `pressed` and ends
// the read.  The scope stays for the whole turn of the prompt.
HotKeys::Scope prompt_keys(HotKeys& hot, int& pressed) {
  auto scope = hot.push("cpf prompt");
  for (int k : {key::F1, key::F2, key::F3, key::F4, key::F5, key::F6, key::F7, key::F8, key::F11})
    scope.bind(k, [&pressed, k](HotKeyContext& c) {
      pressed = k;
      c.end_read = true;
    });
  return scope;
}

// The CPF read on row 18; the key that ended it.
int read_cpf(Session& s, HotKeys& hot) {
  std::vector<GetField> fields{var_field(vars(s), "CPF", 18, 6, "@r 999.999.999-99")};
  ReadOptions opts;
  opts.edit_colour = colour_var(s, "COR_GET");
  opts.shown_colour = colour_var(s, "COR_1_CLI");
  opts.hot_keys = &hot;
  return read_fields(console_of(s), fields, opts).last_key;
}

// What a function key at the prompt leads to: the prompt again, the CPF now
// in CPF taken (a list chose it), or the last contributor recovered (F4).
enum class AfterKey { Ask, Take, Recover };

AfterKey function_key(Session& s, int pressed) {
  switch (pressed) {
    case key::F4:
      return recover(s) && open_elsewhere_ok(s, text(s, "CPF")) ? AfterKey::Recover : AfterKey::Ask;
    case key::F5:
      impcorrig(s);
      return AfterKey::Ask;
    case key::F7:
      // The folder list, as the main menu's "Pastas" edits it.
      if (const MenuAction* folders = s.part<MenuActions>().find(kMainMenu, 15)) {
        (void)(*folders)(s);
        contributor_window(s);
      } else {
        mens(s, msg::kFramedQuietBox, not_available_text());
      }
      return AfterKey::Ask;
    case key::F11:
      if (const auto* pending = find_part(s, part::kPending)) (*pending)(s);
      else mens(s, msg::kFramedQuietBox, not_available_text());
      return AfterKey::Ask;
    case key::F6:
      contributor_details(s);
      return AfterKey::Ask;
    case key::F8:
      vars(s).set("FILTRO_TLM", Value(!rural_only(s)));
      store_notices(s).bottom(rural_only(s) ? "Somente os contribuintes com atividade rural (F8 mostra todos)"
                                            : "Todos os contribuintes");
      return AfterKey::Ask;
    case key::F1:
    case key::F2:
    case key::F3:
      return contributor_list(s, pressed == key::F1 ? 1 : pressed == key::F2 ? 2 : 3) ? AfterKey::Take : AfterKey::Ask;
    default:
      mens(s, msg::kFramedQuietBox, not_available_text());
      return AfterKey::Ask;
  }
}

// PgDn/PgUp: the next (previous) contributor of the master shown, in the
// last list's order (name at first), within F8's filter.
void browse(Session& s, Area& a, int last_key) {
  const int order = s.vars().has("ORDEM_LISTA") ? number(s, "ORDEM_LISTA") : 1;
  const std::uint32_t shown = a.recno();
  (void)a.set_order(order == 2 ? 1 : order == 3 ? 3 : 2);
  if (a.eof()) (void)a.go_top();
  else (void)a.go_to(shown);
  const std::uint32_t at = a.recno();
  const long step = last_key == key::PgDn ? 1 : -1;
  auto passes = [&] { return !rural_only(s) || field_text(a, "TEMRURAL") == "S"; };
  if (a.eof() || !passes()) {
    // Shown a row the filter hides: the first (or last) one it lets through.
    (void)(step > 0 ? a.go_top() : a.go_bottom());
    while (!a.eof() && !a.bof() && !passes())
      if (!a.skip(step).ok()) break;
    if (a.eof() || a.bof()) (void)a.go_to(at);
  } else {
    for (;;) {
      if (!a.skip(step).ok() || a.eof() || a.bof()) {
        (void)a.go_to(at);  // staying on the last / first
        break;
      }
      if (passes()) break;
    }
  }
  if (!a.eof()) show_master_row(s, a);
}

// A contributor of the master (here or, found there, in another folder of
// the list): offered for recovery when this terminal left it open, asked
// about when another terminal has it.  Nothing: the prompt again.
std::optional<Chosen> take_existing(Session& s, const std::string& cpf) {
  Area* a = master(s);
  if (!a) return std::nullopt;
  (void)a->set_order(1);
  (void)a->seek(Value(cpf));
  (void)a->set_order(2);
  show_master_row(s, *a);
  const int item = number(s, "OPCAO_1");
  if (item == 11)
    if (auto mark = open_mark(s, cpf); mark.ok() && mark->terminal == store_var(s, "NUSU") &&
                                       offer_recovery(s, cpf) && recover(s))
      return Chosen::Recover;
  if ((item == 11 || item == 13) && !open_elsewhere_ok(s, cpf)) return std::nullopt;
  return Chosen::Existing;
}

// The CPF typed (or chosen) taken: an empty one opens the search by name, a
// wrong one is refused, one in no folder is included (the declaration only).
// Nothing: the prompt again.
std::optional<Chosen> take_cpf(Session& s) {
  Vars& v = vars(s);
  std::string cpf = trim(v.get("CPF").text());
  if (cpf.empty()) {
    // An empty CPF opens the search by name; choosing nobody asks again.
    if (!name_search(s)) return std::nullopt;
    cpf = trim(v.get("CPF").text());
  }
  if (!VAL_CPF(s, cpf, true)) return std::nullopt;
  v.set("CPF", Value(cpf));
  Area* a = master(s);
  if (!a) {
    report_status(s, abertura(s, table::Contributors));
    return std::nullopt;
  }
  (void)a->set_order(1);
  const bool here = a->seek(Value(cpf)).ok() && a->found();
  (void)a->set_order(2);
  if (here || busca_outro(s, cpf)) return take_existing(s, cpf);
  if (number(s, "OPCAO_1") != 11) {
    (void)avisosn(s, {S("O contribuinte não foi localizado em nenhum dos diretórios "_cp),
                      S("indicado. Confira o CPF e/ou a lista dos diretórios      "_cp)}, AskKind::Ok);
    return std::nullopt;
  }
  if (avisosn(s, {S(" Esse Contribuinte não está cadastrado  "_cp), "em nenhuma das Pastas indicadas. Inclui?"}, AskKind::YesNo)
          .text() == "S") {
    v.set("PVEZ", Value(true));
    return Chosen::New;
  }
  return std::nullopt;
}

}  // namespace

namespace declaration_detail {

Chosen get_codigo(Session& s) {
  for (;;) {
    Area* a = master(s);
    HotKeys& hot = s.part<HotKeys>();
    int pressed = 0;
    auto scope = prompt_keys(hot, pressed);
    const int last_key = read_cpf(s, hot);
    if (pressed == 0 && last_key == key::Esc) return Chosen::Esc;
    if (pressed != 0) {
      const AfterKey after = function_key(s, pressed);
      if (after == AfterKey::Recover) return Chosen::Recover;
      if (after == AfterKey::Ask) continue;
    } else if ((last_key == key::PgDn || last_key == key::PgUp) && a) {
      browse(s, *a, last_key);
      continue;
    }
    if (std::optional<Chosen> chosen = take_cpf(s)) return *chosen;
  }
}

}  // namespace declaration_detail

std::map<int, std::string> status_texts(Session& s) {
  std::map<int, std::string> out;
  WorkAreas& wa = s.part<WorkAreas>();
  const bool was_open = wa.area(table::Statuses) != nullptr;
  if (!was_open && !abertura(s, table::Statuses).ok()) return out;
  if (Area* a = wa.area(table::Statuses))
    for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip())
      out[static_cast<int>(number_field(*a, "COD").to_int64())] = field_text(*a, "DESCRICAO");
  if (!was_open) (void)wa.close(table::Statuses);
  return out;
}

}  // namespace kx
