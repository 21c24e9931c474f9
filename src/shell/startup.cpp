/*
 * Start-up steps that set the program's session variables: the terminal number, the program
 * folder, the calendar, the terminal's configuration row, the office settings, the printer setup,
 * the folder list, the agenda alerts and the table soundness checks. Most steps open a table
 * through the work areas, copy fields into variables of the same name with copy_field, and close
 * the area. store_configuration writes variables back to the terminal's configuration row under a
 * record lock. set_folder_prefixes and list_current_folder read ROTADOANO, so they give meaningful
 * results only after load_configuration and check_current_folder have set it.
 */
#include "shell/startup.h"

#include <algorithm>
#include <cctype>

#include "domain/tax_year.h"
#include "platform/core/cp850.h"
#include "platform/os/files.h"
#include "platform/os/os.h"
#include "platform/os/paths.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/printing/print_job.h"
#include "store/field_values.h"
#include "platform/ui/messages.h"
#include "platform/ui/windows.h"
#include "store/folders.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/reference_tables.h"
#include "store/terminal_rows.h"
#include "shell/terminal_run.h"
#include "store/tables.h"
#include "store/xbase/dbf_tool.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

using namespace kx::literals;

bool is_folder(Os& os, const std::string& path) {
  auto st = os.stat(path);
  return st.ok() && st->exists && st->is_dir;
}

std::string env_or(Session& s, const char* name) { return s.os().env(name).value_or(""); }

// Declares the variable when it does not exist yet, so steps can run before or after
// declare_program_variables.
void set(Session& s, std::string_view name, Value v) {
  if (s.vars().has(name)) s.vars().set(name, std::move(v));
  else s.vars().declare(name, std::move(v));
}

Area* area(Session& s, int n) { return s.part<WorkAreas>().area(n); }

// A field as the session variable of the same name would hold it.
bool copy_field(Session& s, Area& a, std::string_view field, std::string_view var, bool trimmed) {
  // Returns false, leaving the variable unchanged, when the field cannot be read or the variable
  // exists with another type. Any two texts count as the same type, but a numeric field is refused
  // for a text variable.
  auto f = a.get(field);
  if (!f.ok()) return false;
  Value v = *f;
  if (trimmed && v.is_text()) v = Value(rtrim(v.text()));
  const Vars& vars = s.vars();
  if (vars.has(var) && vars.get(var).type() != v.type() && !(vars.get(var).is_text() && v.is_text()))
    return false;
  set(s, var, std::move(v));
  return true;
}

// Folder fields are copied right-trimmed; the others are copied as stored.
constexpr std::string_view kFolderFields[] = {"ROTADOANO", "DIRTRAB", "DIRPROV", "ROTAANTER",
                                              "ROTARECEI", "ROTAJAVA", "ROTABACK"};
constexpr std::string_view kOtherConfigFields[] = {
    "XDRIVE", "OPCIRPF", "QUEIMP", "QUEMOD",  "QUEPAG",  "QUECON",  "MOSIMP",   "MOSTEL",   "MOSCPF",  "COMPAGA",
    "IMPBEM", "IMPBAL",  "MARESQ", "INIFOL",  "LINETI",  "NRO_LIN", "ULT_CPF",  "SOESTE",   "OPTTRAN", "ENV_STAT",
    "OPC_TRAN", "ULTBACK"};

}  // namespace

std::string two_digits(std::string_view number) {
  const std::string t = trim(number);
  // The whole trimmed text must be digits, otherwise the result is "00". The last two digits are
  // kept, zero-padded: "7" gives "07", "123" gives "23", "a1" gives "00".
  if (t.empty() || !std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c); })) return "00";
  return strzero(Decimal(std::stoll(right(t, 2))), 2);
}

bool valid_terminal_number(std::string_view number) {
  const std::string t = trim(number);
  // Stricter than two_digits: only one or two ASCII digits pass, so "123" is invalid here.
  return !t.empty() && t.size() <= 2 &&
         std::all_of(t.begin(), t.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

std::string qual_usur(Session& s) {
  Os& os = s.os();
  auto cwd = os.current_dir();
  // The user is asked only when the current folder is on a network filesystem. Otherwise, or when
  // that cannot be determined, the terminal is "00".
  if (!cwd.ok()) return "00";
  auto fs = os.fs_type(*cwd);
  if (!fs.ok() || !fs->network) return "00";
  const std::string user = env_or(s, "USUAR"), equip = trim(env_or(s, "EQUIP"));
  // A nonzero EQUIP is offered as the starting answer and the prompt says "Confirme"; otherwise it
  // starts at 0 and says "Forneça".
  const bool propose = !equip.empty() && val(equip) != Decimal(0);
  set(s, "NRO_PERG", Value(propose ? val(equip) : Decimal(0)));
  Windows& w = s.part<Windows>();
  for (int c = 1; c <= 3; ++c) w.set_colour(10, c, 30);
  MensArgs m;
  m.style = msg::kFramedPrompt;
  m.text = user + (propose ? " Confirme" : std::string(" Forneça"_cp)) + std::string(" o número do terminal."_cp);
  m.top = 20;
  m.left = 2;
  m.letters = "NRO_PERG";
  m.width = 2;
  m.picture = "@z 99";
  const Value n = mens(s, m);
  s.vars().release("NRO_PERG");
  // The answer is zero-padded to two digits, so 5 becomes "05".
  return strzero(n.number(), 2);
}

std::string terminal_number(Session& s, std::string_view argument) {
  // Order: the TERMINAL variable, then the argument, then the prompt. The first two go through
  // two_digits.
  const std::string env = trim(env_or(s, "TERMINAL"));
  if (!env.empty()) return two_digits(env);
  if (!trim(argument).empty()) return two_digits(argument);
  return qual_usur(s);
}

void set_program_folder(Session& s) {
  Os& os = s.os();
  const auto home = os.env("KVHOME");
  std::string folder;
  // A KVHOME that is not a folder is reported on the error stream and in a box, and the current
  // folder is used instead.
  if (home && !home->empty()) {
    const std::string h = BAR_FORA(*home);
    if (is_folder(os, h)) {
      folder = h;
    } else {
      // Seen before anything is written in the folder taken instead: a box
      // that waits for a key, and the error stream.
      const std::string text = "<Dir> " + *home + std::string("não encontrado. Assumindo o padrão!"_cp);
      note_for_stderr(s, text);
      mens(s, msg::kFramedBox, text);
    }
  }
  if (folder.empty()) {
    auto cwd = os.current_dir();
    folder = cwd.ok() ? BAR_FORA(*cwd) : std::string(".");
  }
  set(s, "ROTADEF", Value(folder));
  set(s, "ARQDEF", Value(BAR_DIR(folder)));
  set(s, "DIRDEF", Value(home.value_or("")));
}

void set_calendar(Session& s) {
  const Date today = s.clock().today();
  set(s, "DATCALEN", Value(today));
  set(s, "HOJE", Value(today));
  set(s, "DIA", Value(today.day()));
  set(s, "MESCALEN", Value(today.month()));
  set(s, "ANOCALEN", Value(today.year()));
  set(s, "CARDIA", Value(strzero(Decimal(today.day()), 2)));
  set(s, "CARMES", Value(strzero(Decimal(today.month()), 2)));
  set(s, "CARANO", Value(strzero(Decimal(today.year()), 4)));
  set(s, "POSCALEN", Value("01/" + strzero(Decimal(today.month()), 2) + "/" + strzero(Decimal(today.year()), 4)));
  // Day 1 always exists, so dereferencing the result is sound. DIAINIC is the weekday of the first
  // of the month.
  const Date first = *Date::from_ymd(today.year(), today.month(), 1);
  set(s, "DIAINIC", Value(first.weekday()));
}

// True only when the terminal's configuration row is ensured and its area is open.
bool configura(Session& s) { return ensure_terminal_row(s, table::Configuration).ok() && area(s, table::Configuration); }

void load_configuration(Session& s) {
  Area* a = area(s, table::Configuration);
  if (!a) return;
  for (auto f : kFolderFields) copy_field(s, *a, f, f, true);
  for (auto f : kOtherConfigFields) copy_field(s, *a, f, f, false);
  copy_field(s, *a, "NOMEAG", "NOMEAG", true);
  Vars& v = s.vars();
  // A blank name becomes "USUARIO DO TERMINAL " followed by NUSU, for example "…TERMINAL 03".
  if (trim(v.c("NOMEAG")).empty()) v.set("NOMEAG", Value("USUARIO DO TERMINAL " + v.c("NUSU")));
  v.set("CPF", Value(v.c("ULT_CPF")));
  // The authority program's folder: none when sending is off or no folder is named.
  const std::string authority = trim(v.c("ROTAJAVA"));
  // LOCIRPF is empty when either ROTARECEI or ROTAJAVA is blank; otherwise it is the ROTAJAVA
  // folder passed through BAR_DIR.
  v.set("LOCIRPF", Value(trim(v.c("ROTARECEI")).empty() || authority.empty() ? std::string() : BAR_DIR(authority)));
}

// Every name must be a declared variable, because its value is read with get. A failed lock
// returns false silently, while a failed replace is also shown as a message.
bool store_configuration(Session& s, const std::vector<std::string_view>& names) {
  if (!ensure_terminal_row(s, table::Configuration).ok()) return false;
  Area* a = area(s, table::Configuration);
  if (!a || !rec_lock_in(s, a, 5).ok()) return false;
  std::vector<std::pair<std::string, Value>> values;
  for (auto n : names) values.emplace_back(std::string(n), s.vars().get(n));
  const Status st = a->replace(values);
  (void)a->unlock();
  if (!st.ok()) store_notices(s).message(st.message());
  return st.ok();
}

// The fields written back when the program exits.
const std::vector<std::string_view>& exit_configuration_fields() {
  static const std::vector<std::string_view> names = {
      "NOMEAG",  "ROTADOANO", "ROTARECEI", "ROTAJAVA", "ULT_CPF", "DIRTRAB", "OPTTRAN", "SOESTE",  "ULTBACK",
      "OPCIRPF", "ENV_STAT",  "MARESQ",    "INIFOL",   "LINETI",  "NRO_LIN", "OPC_TRAN", "XDRIVE"};
  return names;
}

int days_without_backup(Date today, Date last_backup) {
  const std::int64_t d = today - last_backup;
  // Clamped to ±999 so the count fits the three columns of the reminder. It is negative while
  // ULTBACK lies in the future.
  return static_cast<int>(std::clamp<std::int64_t>(d, -999, 999));
}

bool backup_reminder_due(Date today, Date last_backup) {
  // Due only from January to April of the declaration year, and only after more than 3 days
  // without a backup.
  return today.year() == declaration_year() && today.month() >= 1 && today.month() <= 4 &&
         days_without_backup(today, last_backup) > 3;
}

bool backup_reminder(Session& s) {
  const Date today = s.clock().today();
  const Date last = s.vars().d("ULTBACK");
  if (!backup_reminder_due(today, last)) return false;
  const std::string days = padl(std::to_string(days_without_backup(today, last)), 3);
  const Value a = avisosn(s,
                          {std::string(" Atenção "_cp) + days + " dia" + "s" + " sem fazer o backup compactado.",
                           std::string(" Sim - Obrigado pelo aviso. Vou fazer agora "),
                           std::string(" Não - Novo aviso so daqui 7 dias      "_cp)}, AskKind::YesNo);
  if (a.text() == "S") return true;
  // On "Não", ULTBACK becomes today+4. The day count is then negative and exceeds 3 again only
  // from today+8 on.
  s.vars().set("ULTBACK", Value(today + 4));
  store_configuration(s, {"ULTBACK"});
  return false;
}

bool load_office_settings(Session& s) {
  // A table that fails to open is reported, and start-up gets false.
  if (!report_status(s, abertura(s, table::Office))) return false;
  Area* a = area(s, table::Office);
  if (!a) return false;
  (void)a->go_top();
  for (auto f : {"VAL_SEG", "VAL_BYTE", "VAL_MIN", "VAL_CPMF", "COMO_SAL", "TEMP_SAL", "TEMP_DES", "BOL_NOSNRO",
                 "STATRAVA"})
    copy_field(s, *a, f, f, false);
  for (auto f : {"SER_SMTP", "NOM_USUA", "EMA_USUA", "SEN_USUA", "MEMORIZ", "VER_ATUAL", "PROCESSA", "PROGCOMP"})
    copy_field(s, *a, f, f, false);
  for (int i = 1; i <= 8; ++i) {
    auto d = a->get("VCTO" + std::to_string(i));
    // Only date values are stored, at positions 1 to 8 of DAT_VENC.
    if (d.ok() && d->type() == Type::D) s.vars().set_at("DAT_VENC", i, *d);
  }
  if (auto d = a->get("VAL_DOLAR"); d.ok() && d->type() == Type::N) {
    s.vars().set("NVALDOLAR", *d);
    // CVALDOLAR holds the same figure as text, 11 wide with 4 decimals.
    s.vars().set("CVALDOLAR", Value(str(d->number(), 11, 4)));
  }
  (void)s.part<WorkAreas>().close(table::Office);
  // The update check has no behaviour: nothing is looked up at start.
  return true;
}

bool check_current_folder(Session& s) {
  Vars& v = s.vars();
  const std::string folder = v.c("ROTADOANO");
  if (!folder.empty() && is_folder(s.os(), folder)) return true;
  const Value a = avisosn(s,
                          {"A Pasta " + folder + std::string(" não foi encontrada!"_cp),
                           "Sim - Assume: " + v.c("ROTADEF"), std::string("Não - Sai do programa!"_cp)}, AskKind::YesNo);
  // "Não" makes the caller stop. "Sim" switches to ROTADEF and saves that choice to the
  // configuration.
  if (a.text() != "S") return false;
  v.set("ROTADOANO", Value(v.c("ROTADEF")));
  store_configuration(s, {"ROTADOANO"});
  return true;
}

void set_folder_prefixes(Session& s) {
  Vars& v = s.vars();
  // A DIRTRAB that is not a folder falls back to the year folder.
  if (!is_folder(s.os(), v.c("DIRTRAB"))) v.set("DIRTRAB", Value(v.c("ROTADOANO")));
  v.set("LOCARQ", Value(BAR_DIR(v.c("ROTADOANO"))));
  v.set("LOCTRAB", Value(BAR_DIR(v.c("DIRTRAB"))));
  v.set("DIRORIG", Value(v.c("LOCARQ")));
}

bool load_printer_setup(Session& s) {
  // Blanked first, so a missing printer row leaves empty sequences and not stale ones.
  for (int i = 0; i <= 4; ++i) {
    set(s, "STRING" + std::to_string(i), Value(""));
    set(s, "SEQUA" + std::to_string(i), Value(""));
  }
  const bool ok = ensure_terminal_row(s, table::PrinterSetup).ok();
  if (Area* a = ok ? area(s, table::PrinterSetup) : nullptr) {
    for (auto f : {"NROIMPR", "NROLPT", "NROCOM"}) copy_field(s, *a, f, f, false);
    for (auto f : {"LOCIMPR", "SAIDAPR", "NOMEIMP", "NOMEREDE"}) copy_field(s, *a, f, f, true);
    // CRIA_SEQ: the model's sequences as the bytes printouts send.
    PrintJob& job = s.part<PrintJob>();
    job.strings = model_strings(text_field(*a, "SEQ0"), text_field(*a, "SEQ1"), text_field(*a, "SEQ2"),
                                text_field(*a, "SEQ3"));
    job.strings_read = true;
    const std::string* strings[5] = {&job.strings.normal, &job.strings.condensed, &job.strings.advance,
                                     &job.strings.expanded_on, &job.strings.expanded_off};
    // STRING0 to STRING4 hold, in order, the normal, condensed, advance, expanded-on and
    // expanded-off sequences.
    for (int i = 0; i < 5; ++i) set(s, "STRING" + std::to_string(i), Value(*strings[i]));
    set(s, "TEM_LASER", Value(job.strings.laser ? 1 : 0));
  }
  (void)s.part<WorkAreas>().close(table::PrinterSetup);
  // Reports only whether the row was ensured; the printer table is closed in either case.
  return ok;
}

bool list_current_folder(Session& s) {
  Area* list = area(s, table::FolderList);
  if (!list) return false;
  const std::string current = absolute_folder(s.os(), s.vars().c("ROTADOANO"));
  // When ROTADOANO is already listed, the result is true if it is selected and trocasim otherwise.
  for (Status st = list->go_top(); st.ok() && !list->eof(); st = list->skip()) {
    auto dir = list->get("DIRETOR");
    if (!dir.ok() || !same_folder(trim(dir->text()), current)) continue;
    if (trim(text_field(*list, "SELEC")) == "S") return true;
    return trocasim(s, 1);
  }
  // When it is not listed, the folder is added and the list is searched again. The result is false
  // if the add fails or the folder is still not found.
  if (!add_folder(s, current).ok()) return false;
  for (Status st = list->go_top(); st.ok() && !list->eof(); st = list->skip())
    if (same_folder(trim(text_field(*list, "DIRETOR")), current)) return trocasim(s, 1);
  return false;
}

int collect_alerts(Session& s) {
  Vars& v = s.vars();
  std::vector<Value> alerts;
  if (abertura(s, table::Agenda).ok()) {
    if (Area* a = area(s, table::Agenda)) {
      const Date today = s.clock().today();
      const TimeOfDay now = s.clock().now();
      const std::string user = trim(v.c("NOMEAG"));
      const std::string hhmm = strzero(Decimal(now.hour()), 2) + strzero(Decimal(now.minute()), 2);
      for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip()) {
        auto flag = a->get("AVISAG"), date = a->get("DATAG"), who = a->get("NOMEAG"), at = a->get("HORAG"),
             note = a->get("ANOTAG");
        // The scan stops at the first record with an unreadable field, keeping the alerts found so
        // far.
        if (!flag.ok() || !date.ok() || !who.ok() || !at.ok() || !note.ok()) break;
        if (flag->type() != Type::L || !flag->logical() || date->type() != Type::D || date->date() != today)
          continue;
        // Times are compared as text, so "1430" counts as later than "0915"; this orders correctly
        // when HORAG holds four digits. Only the agent's own notes due later today are kept.
        if (trim(who->text()) != user || trim(at->text()) <= hhmm) continue;
        alerts.emplace_back(trim(at->text()));
        alerts.emplace_back(note->text());
      }
    }
    (void)s.part<WorkAreas>().close(table::Agenda);
  }
  // AAGEN holds (time, note) pairs, so the count is half its length.
  const int count = static_cast<int>(alerts.size() / 2);
  v.declare_list("AAGEN", std::move(alerts));
  set(s, "NTEMAGEN", Value(count));
  return count;
}

void tell_damaged_table(Session& s, const Status& st) {
  // The error stream gets the full path, while the box shows the file name alone, or "?" when
  // there is no path.
  const std::string name = TIRA_DIR(st.path().empty() ? std::string("?") : st.path());
  note_for_stderr(s, st.message() + "; check it with: korvex dbf " + st.path() + " --check");
  (void)avisosn(s,
                {"Arquivo " + name + std::string(" danificado: não pode ser lido."_cp), st.message(),
                 "Verifique com: korvex dbf " + name + " --check"}, AskKind::Ok);
}

namespace {

// The tables of catalogue group `folder` (this terminal's files) that exist
// in `dir`, checked; the first damaged one is told.
bool check_tables(Session& s, Folder folder, const std::string& dir, bool every_record) {
  Os& os = s.os();
  const std::string terminal = s.vars().c("NUSU");
  // Catalogue entries of other folders, or with an empty base, are skipped, as are files that do
  // not exist.
  for (int n = 0; n <= kLastTable; ++n) {
    const CatalogEntry* e = catalog_entry(n);
    if (!e || e->folder != folder || e->base.empty()) continue;
    const std::string path = found_or(os, join_path(dir, e->file(terminal) + ".DBF"));
    if (!file_exists(os, path)) continue;
    // Damage only: a table held elsewhere, or one whose memo file is missing
    // (the opening names that itself), is left to the steps that open it.
    if (Status st = table_soundness(os, path, every_record); st.code() == StatusCode::Corruption) {
      tell_damaged_table(s, st);
      return false;
    }
  }
  return true;
}

}  // namespace

bool check_program_tables(Session& s) {
  // A reference table whose replacement a crash cut short is finished first.
  if (Status st = finish_reference_writes(s.os(), folder_path(s, Folder::Program)); !st.ok())
    note_for_stderr(s, st.message());
  return check_tables(s, Folder::Program, folder_path(s, Folder::Program), true);
}

bool check_folder_tables(Session& s) {
  const std::string folder = BAR_FORA(forward_slashes(s.vars().c("ROTADOANO")));
  // Data tables are checked without reading every record; a blank or missing year folder passes
  // here.
  if (trim(folder).empty() || !is_folder(s.os(), folder)) return true;  // the folder question comes later
  return check_tables(s, Folder::Data, folder, false);
}

}  // namespace kx
