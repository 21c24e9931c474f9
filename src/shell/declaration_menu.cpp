// The declaration's own menu: its bar as data (pull-downs 1-10), the table
// of its items (per item the screen, the condition with the refusal shown
// when it does not hold, and a step before the screen), MENU2SELECT over
// that table, GIRO (the screens from the one chosen until Esc) and the
// index of screens and help topics (Alt+I, Alt+H).
#include <algorithm>

#include "platform/core/cp850.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_hotkeys.h"
#include "platform/ui/windows.h"
#include "shell/declaration_internal.h"
#include "shell/help.h"
#include "shell/program.h"
#include "store/notices.h"
#include "store/tables.h"

namespace kx {
using namespace declaration_detail;

namespace {

using namespace kx::literals;

// The name given to both menu declarations that declaration_menu_decl builds.
constexpr std::string_view kMenuName = "declaration";

// ---- The items ------------------------------------------------------------------

// The conditions an item may need before its screen.
enum class Needs {
  Nothing,
  RuralActivity,     // the contributor has rural activity
  Dependents,        // a person coded below 98
  CompleteModel,     // not the simplified model
  FinalEstate,       // a final estate declaration
  NoDefinitiveExit,  // not a definitive exit declaration
  NoFinalEstate,     // not a final estate declaration
};

// Decides whether an item's condition is met. The dependents answer comes from menu2select; the
// other conditions read session values, where only an exact "S" counts as marked. For example, an
// empty DECFINAL makes FinalEstate false and NoFinalEstate true.
bool holds(Session& s, Needs needs, bool dependents) {
  switch (needs) {
    case Needs::Nothing: return true;
    case Needs::RuralActivity: return rural(s);
    case Needs::Dependents: return dependents;
    case Needs::CompleteModel: return text(s, "USAPADRAO") != "S";
    case Needs::FinalEstate: return text(s, "DECFINAL") == "S";
    case Needs::NoDefinitiveExit: return text(s, "DECSAIDA") != "S";
    case Needs::NoFinalEstate: return text(s, "DECFINAL") != "S";
  }
  // Reached only for a value outside the listed enumerators, which is treated as met.
  return true;
}

// Steps before an item's screen.

// Items 81-83: the kind of asset sold (1 real estate, 2 movables, 3 shares).
void asset_kind(Session& s, int id) { vars(s).set("TIPO_BEM", Value(id - 80)); }

// Items 84-89: variable income, of the holder (84-86) or a dependent
// (87-89); DAY_TRADE 1 common operations, 2 day trade, 3 real estate funds.
void variable_income(Session& s, int id) {
  // Kind 4 marks variable income, following the three kinds that asset_kind sets from items 81-83.
  vars(s).set("TIPO_BEM", Value(4));
  // For example, id 85 gives 85 - 83 = 2 (day trade for the holder) and id 89 gives 89 - 86 = 3
  // (real estate funds for a dependent). DAY_TRADE is stored as text, while TIPO_BEM is numeric.
  vars(s).set("DAY_TRADE", Value(std::to_string(id <= 86 ? id - 83 : id - 86)));
}

// Item 56: a final estate declaration has no spouse's values: told, and
// cleared.
void no_spouse_in_final_estate(Session& s, int) {
  // Outside a final estate declaration nothing is shown or cleared, and screen 5 opens as usual.
  if (text(s, "DECFINAL") != "S") return;
  (void)avisosn(s, {S("Essa declaração está marcada como uma  "_cp), S("Declaração final de espólio e não pode"_cp),
                    "ter mais os rendimentos do conjugue"}, AskKind::Ok);
  (void)clear_spouse_values(s);
  // I9_5 is set only if it already exists. The list of changed fields that clear_spouse_values
  // returns is discarded here.
  if (vars(s).has("I9_5")) vars(s).set("I9_5", Value("N"));
}

// Item 92: where the incomes and expenses of an activity abroad go.
void abroad_note(Session& s, int) {
  // Only an exact "N" shows the note; any other value, empty included, goes straight to the
  // screen.
  if (text(s, "ATV_BRASIL") == "N")
    (void)avisosn(s, {"As receitas e despesas da atividade no exterior", S("são lançadas junto ao imóvel pelo total."_cp)}, AskKind::Ok);
}

// An item of the menu: the screen it shows, and before it the condition
// (its refusal shown when it does not hold: one line in a message, several
// in a box) and the step.
struct DeclarationItem {
  // The choice number that menu2select looks up; it matches the .id of the bar entries built by
  // declaration_menu_decl.
  int id = 0;
  // The screen that giro starts from: 1 to 17, or 22 and 23.
  int screen = 0;
  Needs needs = Needs::Nothing;
  // Empty when needs is Nothing. That condition always holds, so refuse is never reached with an
  // empty list from the table.
  std::vector<std::string_view> refusal{};
  // Runs only after the condition holds and before giro. It receives the item's id so one function
  // can serve several items, as asset_kind and variable_income do.
  void (*before)(Session&, int id) = nullptr;
};

// Too long for one row: a box of two lines, broken where both fit.
constexpr std::string_view kNoRural1 = "Esse contribuinte não esta selecionado que tenha necessidade da Atividade"_cp;
constexpr std::string_view kNoRural2 = "Rural. Se for o caso va na tela de identificação e marque essa condição"_cp;
constexpr std::string_view kNoDependents = "Sem dependentes para usar essa opção"_cp;

// Built once on the first call and kept for the program's life. Ids 17 and 100 have no entry here
// because menu2select hands them to end_of_declaration before any lookup.
const std::vector<DeclarationItem>& declaration_items() {
  using enum Needs;
  static const std::vector<DeclarationItem> items = {
      {.id = 11, .screen = 1},
      {.id = 12, .screen = 1, .needs = Dependents, .refusal = {kNoDependents}},
      {.id = 13, .screen = 1},
      {.id = 14, .screen = 1, .needs = Dependents, .refusal = {kNoDependents}},
      {.id = 21, .screen = 2},
      {.id = 22, .screen = 2, .needs = Dependents, .refusal = {kNoDependents}},
      {.id = 31, .screen = 3},
      {.id = 32, .screen = 3},
      {.id = 41, .screen = 4},
      {.id = 42, .screen = 4},
      {.id = 43, .screen = 4},
      {.id = 44, .screen = 4, .needs = CompleteModel,
       .refusal = {"Para fazer doação direta na declaração só na Completa."_cp}},
      {.id = 45, .screen = 4, .needs = FinalEstate, .refusal = {"Herdeiros só em declaração final de espólio"_cp}},
      {.id = 51, .screen = 5},
      {.id = 52, .screen = 23},
      {.id = 53, .screen = 23},
      {.id = 54, .screen = 22},
      {.id = 55, .screen = 22},
      {.id = 56, .screen = 5, .before = no_spouse_in_final_estate},
      {.id = 57, .screen = 5, .needs = NoDefinitiveExit,
       .refusal = {"Essa declaração está marcada como uma  "_cp, "Declaração de saída definitiva do país "_cp,
                   " e não pode ser portanto ser uma de Espólio"_cp}},
      {.id = 58, .screen = 5, .needs = NoFinalEstate,
       .refusal = {"Essa declaração está marcada como uma  "_cp, "Declaração final de espólio "_cp,
                   " e não pode ser portanto ser uma de Saída"_cp}},
      {.id = 61, .screen = 6},
      {.id = 62, .screen = 11},
      {.id = 71, .screen = 7},
      {.id = 72, .screen = 10},
      {.id = 81, .screen = 8, .before = asset_kind},
      {.id = 82, .screen = 8, .before = asset_kind},
      {.id = 83, .screen = 8, .before = asset_kind},
      {.id = 84, .screen = 9, .before = variable_income},
      {.id = 85, .screen = 9, .before = variable_income},
      {.id = 86, .screen = 9, .before = variable_income},
      {.id = 87, .screen = 9, .before = variable_income},
      {.id = 88, .screen = 9, .before = variable_income},
      {.id = 89, .screen = 9, .before = variable_income},
      {.id = 91, .screen = 12, .needs = RuralActivity, .refusal = {kNoRural1, kNoRural2}},
      {.id = 92, .screen = 13, .needs = RuralActivity, .refusal = {kNoRural1, kNoRural2}, .before = abroad_note},
      {.id = 93, .screen = 14, .needs = RuralActivity, .refusal = {kNoRural1, kNoRural2}},
      {.id = 94, .screen = 15, .needs = RuralActivity, .refusal = {kNoRural1, kNoRural2}},
      {.id = 95, .screen = 16, .needs = RuralActivity, .refusal = {kNoRural1, kNoRural2}},
      {.id = 96, .screen = 17, .needs = RuralActivity, .refusal = {kNoRural1, kNoRural2}},
  };
  return items;
}

// Linear search by id, returning a pointer into the static table or null when the id has no entry.
// If ids repeated, the first entry would win.
const DeclarationItem* find_item(int id) {
  const auto& items = declaration_items();
  auto it = std::find_if(items.begin(), items.end(), [id](const DeclarationItem& i) { return i.id == id; });
  return it == items.end() ? nullptr : &*it;
}

// An item's refusal: one line in a message, several in a box.
void refuse(Session& s, const std::vector<std::string_view>& refusal) {
  // A single line goes to mens as a box message; two or more lines become an avisosn box with an
  // Ok answer.
  if (refusal.size() == 1) {
    mens(s, msg::kBox, refusal[0]);
    return;
  }
  // The views are copied into owned strings to build the line list that avisosn receives.
  std::vector<std::string> lines(refusal.begin(), refusal.end());
  (void)avisosn(s, lines, AskKind::Ok);
}

// Items 17 (the end, asked) and 100 (the end, saving): a locked status
// leaves without saving.  True: leave the menu.
bool end_of_declaration(Session& s, int id) {
  Vars& v = vars(s);
  // Checked before the id, so a locked declaration never reaches INI "S" through either item. INI
  // "I" leaves without saving.
  if (locked_status(s)) {
    mens(s, msg::kBox, S("Declaração com Status de proteção contra alteração.Logo não é permitido salvar qualquer modificação!"_cp));
    v.set("INI", Value("I"));
    return true;
  }
  // Item 100 saves without asking.
  if (id == 100) {
    v.set("INI", Value("S"));
    return true;
  }
  const std::string answer =
      avisosn(s, {S(" Termina  a  Declaração ?"_cp), "Sim, salve tudo        ", S("Não, volte p/declaração."_cp),
                  S("Ignore as alterações    "_cp)}, AskKind::YesNoIgnore)
          .text();
  // An empty answer is stored as "N", the value giro needs in order to keep going. Any other
  // answer is stored as given.
  v.set("INI", Value(answer.empty() ? "N" : answer));
  // Only "S" (save) and "I" (ignore) leave the menu; "N" or any other answer returns false and the
  // menu stays.
  return answer == "S" || answer == "I";
}

// ---- The screens -----------------------------------------------------------------

// GIRO: the screens from `screen` until Esc brings the menu back.
void giro(Session& s, int screen, std::int64_t began) {
  // Looked up once per GIRO. When no screen part is registered, the first pass shows the
  // not-available box and returns as if Esc had been pressed.
  const auto* show_screen = find_part(s, part::kScreen);
  Vars& v = vars(s);
  // Cleared on entry so only a request made during this GIRO redirects it.
  v.set("TECLAMUDA", Value(false));
  // Screens 12-17 exist only with rural activity; without it the last screen is 11.
  const int highest = rural(s) ? 17 : 11;
  for (;;) {
    // A screen past the highest, other than 22 and 23, falls back to the previous screen (TELANT),
    // or to 1 when there is none. For example, screen 13 asked for with highest 11 and TELANT 5
    // shows screen 5.
    if (screen > highest && screen != 22 && screen != 23) screen = v.get("TELANT").number().to_int64() > 0
                                                                       ? static_cast<int>(v.get("TELANT").number().to_int64())
                                                                       : 1;
    // TELA is set on every pass, including after a fallback, before the screen part runs.
    v.set("TELA", Value(screen));
    if (!show_screen) {
      mens(s, msg::kFramedQuietBox, not_available_text());
      return;
    }
    s.part<Windows>().write_at(0, 0, 0, "");
    // The screen part reads the screen and returns the key that ended it.
    const int last = (*show_screen)(s, screen);
    v.set("ULTTECLA", Value(last));
    // The values typed so far reach the work copies: F4 recovers up to here.
    for (int n : {table::Contributors, table::Summary})
      if (Status st = store_fields(s, n, text(s, "CPF")); !st.ok()) report_status(s, st);
    // Automatic saving.
    const int minutes = number(s, "TEMP_SAL");
    // Only TEMP_SAL values of 1 to 98 enable saving. The "* 60" compares the minutes against
    // seconds elapsed in stamp() since SEM_SALV, so TEMP_SAL 5 saves once 300 seconds have passed.
    if (minutes >= 1 && minutes <= 98 && stamp(s) - v.get("SEM_SALV").number().to_int64() >= minutes * 60)
      sal_dec(s, began);
    // The screen just shown becomes the fallback used by the range check on the next pass.
    v.set("TELANT", Value(screen));
    // Checked before the key, so a leave chosen from the index wins over any movement key.
    if (text(s, "INI") != "N") return;  // the index's leave entry
    // A screen chosen from the index (NT) replaces the key's movement. The new number still goes
    // through the range check at the top of the loop.
    if (v.get("TECLAMUDA").logical()) {  // a function key asked for a screen
      v.set("TECLAMUDA", Value(false));
      screen = static_cast<int>(v.get("NT").number().to_int64());
      continue;
    }
    // PVEZ together with screen 6 means the first pass through identification. Tab, or any key
    // other than Esc, PgUp and ShiftTab, then goes to screen 1 and clears PVEZ.
    const bool fresh = v.get("PVEZ").logical() && screen == 6;
    switch (last) {
      case key::Esc: return;
      case key::PgUp:
      case key::ShiftTab:
        // Going back: 22 or 23 go to 5, 10 to 7, 11 to 10, and 8 or 9 to 7. Otherwise the screen
        // drops by one but never below 1, so 12 goes back to 11.
        screen = screen == 22 || screen == 23 ? 5 : screen == 10 ? 7 : screen == 11 ? 10 : screen == 8 || screen == 9 ? 7
                 : screen > 1 ? screen - 1 : 1;
        break;
      case key::Tab:
        // Tab runs 7 to 10 to 11, skipping 8 and 9. From the highest it wraps: 17 back to 12, or
        // 11 back to 1. With rural activity, 11 goes on to 12. Screens 8 and 9 return to 7, and 22
        // and 23 go to 4.
        if (fresh) { screen = 1; v.set("PVEZ", Value(false)); }
        else if (screen == 7) screen = 10;
        else if (screen == 10) screen = 11;
        else if (screen == highest) screen = highest == 17 ? 12 : 1;
        else if (screen == 8 || screen == 9) screen = 7;
        else if (screen == 22 || screen == 23) screen = 4;
        else ++screen;
        break;
      default:
        // Other keys advance by one below 7 or above 10, while 7 through 10 all go to 10. Without
        // rural activity, 11 advances to 12, which the next pass's range check turns back into
        // TELANT 11.
        if (fresh) { screen = 1; v.set("PVEZ", Value(false)); }
        else if (screen < 7 || screen > 10) screen = screen == 12 && !rural(s) ? 10 : screen + 1;
        else screen = 10;
        break;
    }
  }
}

}  // namespace

namespace declaration_detail {

// The index of screens and help topics (Alt+I, Alt+H) while a screen is
// read: a screen chosen switches to it, the last entry asks the leave
// question, a help topic is shown.
void index_bar(Session& s, HotKeyContext& c, int open) {
  if (c.field.empty()) return;  // a screen's index: only while a screen is read
  // Two pull-downs: the screens plus the leave entry, and four help topics.
  std::vector<Pulldown> bar(2);
  bar[0].caption = S("&Índice"_cp);
  const char* screens[] = {"&Fontes pagadoras                   F1", "&Apuração do recolhimento mensal    F2",
                           "&Tributados na fonte e rend. isento F3", "&Pagamentos efetuados e dependentes F4",
                           "&Declaração de bens/ dívida         F5", "&Identificação do contribuinte     F6",
                           "&Cálculo do imposto                 F7", "&Ganho de capital                  F8",
                           "&Renda Variável                     F9", "&Balanço e resumo                  F10",
                           "&Notas sobre a declaração  Alt F1/F11", "Rural                             F12"};
  // Entries 1-12 carry as id the giro screen number they open. Captions are converted from UTF-8
  // to CP850 before drawing.
  for (int i = 0; i < 12; ++i) bar[0].items.push_back({cp850::from_utf8(screens[i]), 0, "", i + 1});
  // Id 100 mirrors the leave item of the declaration menu.
  bar[0].items.push_back({S("&Sai da declaração                  Esc"_cp), 0, "", 100});
  bar[1].caption = "&Help";
  bar[1].items = {{"&Geral", 0, "", 201}, {"&Tela", 0, "", 202}, {"&Campo", 0, "", 203}, {S("&Funções"_cp), 0, "", 204}};
  MenuBar menu(std::move(bar), MenuColours::from_spec(text(s, "CORMENU")));
  MenuPosition pos{open, 1};
  // The bar is drawn over the screen's own row 0: what it covered comes back.
  Screen& scr = c.console.screen();
  // The whole screen is saved, not only row 0, because an open pull-down also covers rows below
  // the bar.
  const SavedArea under = scr.save(Rect{0, 0, Screen::kRows - 1, Screen::kCols - 1});
  const int id = menu.run(c.console, pos, nullptr);
  scr.restore(under);
  // A screen choice sets the same TECLAMUDA and NT pair that giro checks after the screen returns.
  // end_read ends the field reading so the screen returns at all.
  if (id >= 1 && id <= 12) {
    // Rural without rural activity is ignored, and the reading goes on.
    if (id == 12 && !rural(s)) return;
    s.vars().set("TECLAMUDA", Value(true));
    s.vars().set("NT", Value(id));
    c.end_read = true;
  } else if (id == 100) {
    const std::string answer =
        avisosn(s, {S(" Termina  a  Declaração ?"_cp), " Sim. Salve tudo         ", S(" Não. Volte onde estava  "_cp),
                    " Ignore. Nao salva nada  "}, AskKind::YesNoIgnore)
            .text();
    // "N" or an empty answer changes nothing, and the reading goes on where it was.
    if (answer == "S" || answer == "I") {
      // Leaving a locked declaration acts as "Ignore".
      s.vars().set("INI", Value(answer == "S" && !locked_status(s) ? "S" : "I"));
      c.end_read = true;
    }
  } else if (id >= 201 && id <= 204) {
    // Topics 1-4 (general, screen, field, functions) for the field being read.
    mostra_help(s, id - 200, c.field);
  }
}

// Handles one choice from the bar. It records the choice, refuses it when its condition fails, and
// otherwise runs the item's step and then GIRO. It returns true only when end_of_declaration
// decides to leave.
bool menu2select(Session& s, int id, std::int64_t began) {
  Vars& v = vars(s);
  v.set("OPCIR_1", Value(id));
  // NPOSMENU is the 1-based pull-down to reopen, taken from the tens digit: 56 gives 5 (Bens) and
  // 17 gives 1. Ids from 100 up give 10 (Sai).
  v.set("NPOSMENU", Value(id >= 100 ? 10 : id / 10));
  // The dependents are looked at for every choice, before anything else.
  const bool dependents = has_dependents(s);
  if (id == 17 || id == 100) return end_of_declaration(s, id);
  const DeclarationItem* item = find_item(id);
  // An id with no table entry does nothing and keeps the menu.
  if (!item) return false;
  if (!holds(s, item->needs, dependents)) {
    refuse(s, item->refusal);
    return false;
  }
  if (item->before) item->before(s, id);
  // menu2select still returns false after GIRO, even when a leave from the index set INI.
  giro(s, item->screen, began);
  return false;
}

}  // namespace declaration_detail

// Both variants are built once, on the first call, and kept static. with_dependents selects the
// variant whose Ganhos pull-down also lists the dependents' variable income items 87-89.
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
    // Ganhos is declared empty above and filled here, so index 7 must keep matching its place in
    // the list.
    auto& gains = m.pulldowns[7].items;
    const std::string_view h1 = "Ganhos ou perdas na renda variável em Operação comum"_cp;
    const std::string_view h2 = "Ganhos ou perdas na renda variável em operação Day Trade"_cp;
    const std::string_view h3 = "Ganhos ou perdas em fundo de investimento imobiliário"_cp;
    gains = {{.id = 81, .caption = "G.Cap.Bens &Imóveis   "_cp, .help = "Ganho de capital na venda de bens imóveis"_cp, .shortcut = key::F8},
             {.id = 82, .caption = "G.Cap.Bens &Móveis    "_cp, .help = "Ganho de capital na venda de bens móveis"_cp},
             {.id = 83, .caption = "G.Cap.Part.&Societária"_cp, .help = "Ganho de capital na venda de Participação Societária"_cp},
             {.id = 0}};
    // Without dependents only the holder's items 84-86 appear, so 87-89 cannot be chosen from the
    // bar.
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

// Zeroes each listed field that exists and is numeric, as a decimal with two places. It also sets
// I9_4 to "N" when that field exists. Returns the names changed, in that order; an empty list
// means none of the fields existed.
std::vector<std::string> clear_spouse_values(Session& s) {
  Vars& v = vars(s);
  std::vector<std::string> changed;
  for (auto f : {"I13_1C", "I13_2C", "I13_3C", "I13_4C", "I13_5C", "I9_2", "I9_3", "I13_43"})
    if (v.has(f) && v.get(f).type() == Type::N) {
      v.set(f, Value(Decimal::of(0, 2)));
      changed.emplace_back(f);
    }
  // I9_4 is set whatever its current type.
  if (v.has("I9_4")) {
    v.set("I9_4", Value("N"));
    changed.emplace_back("I9_4");
  }
  return changed;
}

}  // namespace kx
