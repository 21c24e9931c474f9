// The main-menu items the shell owns: the checks made before some items,
// and the actions of the exit items, the colour screen, the reindexing and
// the settings of automatic sending and of the archiver.
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/os/os.h"
#include "platform/os/paths.h"
#include "platform/printing/print_job.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_field.h"
#include "platform/ui/windows.h"
#include "shell/colour_screen.h"
#include "shell/prompts.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "shell/work_folder.h"
#include "store/opening.h"
#include "store/reorg.h"
#include "store/tables.h"
#include "store/terminal_rows.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

using namespace kx::literals;

int number(Session& s, std::string_view name) { return static_cast<int>(s.vars().n(name).to_int64()); }

bool ask_yes(Session& s, const std::vector<std::string>& lines) { return avisosn(s, lines, AskKind::YesNo).text() == "S"; }

// The description of a status code in table 66, sought as two digits, then
// as a number ("" when unknown or the table is missing); nothing when the
// code is not there.
std::optional<std::string> status_description(Session& s, int code) {
  std::optional<std::string> out;
  WorkAreas& wa = s.part<WorkAreas>();
  if (abertura(s, table::Statuses).ok()) {
    if (Area* a = wa.area(table::Statuses))
      if ((a->seek(Value(strzero(Decimal(code), 2))).ok() && a->found()) ||
          (a->seek(Value(code)).ok() && a->found())) {
        auto d = a->get("DESCRICAO");
        out = d.ok() ? trim(d->text()) : std::string();
      }
    (void)wa.close(table::Statuses);
  }
  return out;
}

// Items 64 and 65 (and 63) need the authority program's folder first.
bool authority_folder_set(Session& s) {
  if (!trim(s.vars().c("LOCIRPF")).empty()) return true;
  mens(s, msg::kFramedBox, "Preencha abaixo em Pasta do IRPF a pasta do programa da receita");
  return false;
}

MenuOutcome leave(Session& s, int id) { return rotsaida(s, id) ? MenuOutcome::Exit : MenuOutcome::Stopped; }

MenuOutcome colours(Session& s) {
  modcor(s, true);
  return MenuOutcome::Done;
}

MenuOutcome reindex(Session& s) {
  (void)reindexa(s);
  // The reindexing closed every table: the settings tables open again.
  (void)abertura(s, table::Office);
  (void)ensure_terminal_row(s, table::Configuration);  // a failure is told where it happens
  return MenuOutcome::Done;
}

MenuOutcome update_check(Session& s) {
  const bool yes = ask_yes(s, {S("Deseja fazer essa verificação sempre na entrada?"_cp)});
  s.vars().set("VER_ATUAL", Value(yes ? "S" : "N"));
  // The update check itself has no behaviour.
  return MenuOutcome::Done;
}

MenuOutcome auto_send(Session& s) {
  const bool yes = ask_yes(s, {S("Deseja que a partir de agora todas as declarações sejam transferidas"_cp),
                               S(" para o programa da receita ao salvar a declaração?"_cp)});
  s.vars().set("OPTTRAN", Value(yes ? 1 : 0));
  return MenuOutcome::Done;
}

MenuOutcome send_with_status(Session& s) {
  Vars& v = s.vars();
  // The status is typed in place, at row 7, column 72.
  std::vector<GetField> fields{var_field(v, "SOESTE", 7, 72, "@EZ 99", NumberShape{2, 0})};
  ReadOptions opts;
  opts.edit_colour = colour_var(s, "COR_GET");
  opts.shown_colour = colour_var(s, "COR_1_CLI");
  opts.notice_colour = colour_var(s, "COR_CLI_HE");
  // The bare field is typed over the background: what it covered (the
  // field and the bottom row of its notices) comes back once it is left.
  Screen& scr = console_of(s).screen();
  const SavedArea field_area = scr.save(Rect{7, 72, 7, 73});
  const SavedArea notice_row = scr.save(Rect{24, 0, 24, Screen::kCols - 1});
  const int last = read_fields(console_of(s), fields, opts).last_key;
  scr.restore(notice_row);
  scr.restore(field_area);
  if (last == key::Esc) return MenuOutcome::Done;
  const int code = number(s, "SOESTE");
  const std::string desc = status_description(s, code).value_or("");
  const bool yes = ask_yes(s, {S("  A partir de agora somente as declarações com o "_cp),
                               "Estatus " + strzero(Decimal(code), 2) + " " + desc + S(" serão transferidas para"_cp),
                               S(" o programa da receita ao sair da declaração?"_cp)});
  if (yes) v.set("OPTTRAN", Value(2));
  return MenuOutcome::Done;
}

MenuOutcome status_after_sending(Session& s) {
  Vars& v = s.vars();
  const Value a = avisosn(s, S("Após o envio deseja que o Estatus passe para transmitidas?"_cp), AskKind::YesNoNumber);
  v.set("ENV_STAT", Value(static_cast<int>(a.number().to_int64())));
  if (a.number() == Decimal(1)) {
    const auto code = ask_number(
        s, S("Informe o código do Estatus de declaração transferida! "_cp), number(s, "OPC_TRAN"), 10,
        std::string("C"), "@z 99",
        [&s](const Value& x) { return status_description(s, static_cast<int>(x.number().to_int64())).has_value(); });
    if (code) v.set("OPC_TRAN", Value(*code));
  }
  return MenuOutcome::Done;
}

MenuOutcome archiver(Session& s) {
  Vars& v = s.vars();
  const bool seven = v.c("PROGCOMP") == "S";
  const std::string current = seven ? "7zip" : "ICE", other = seven ? "ICE" : "7zip";
  if (ask_yes(s, {"Para compactar esta configurado para utilizar", "o programa " + current + ". Troca para o " + other + " ?"}))
    v.set("PROGCOMP", Value(seven ? "N" : "S"));
  return MenuOutcome::Done;
}

MenuOutcome processor(Session& s) {
  Vars& v = s.vars();
  if (v.c("PROGCOMP") == "N") {
    mens(s, msg::kFramedBox, "O programa ICE não funciona em 64 bits. Troque para o 7Z"_cp);
    return MenuOutcome::Stopped;
  }
  const bool b32 = v.c("PROCESSA") == "S";
  const std::string current = b32 ? "32" : "64", other = b32 ? "64" : "32";
  if (ask_yes(s, {"O programa para compactar esta configurado para ser ",
                  "usado em processador de " + current + " bits. Troca para " + other + " bits?"}))
    v.set("PROCESSA", Value(b32 ? "N" : "S"));
  return MenuOutcome::Done;
}

}  // namespace

bool check_print_file(Session& s) {
  const std::string path = found_or(s.os(), join_path(BAR_FORA(s.vars().c("LOCTRAB")), nao_dos_file(s.vars().c("NUSU"))));
  auto st = s.os().stat(path);
  if (st.ok() && st->exists) return true;
  mens(s, msg::kFramedBox, "Gere antes o arquivo NAO DOS usando no item acima");
  return false;
}

namespace {

// The authority program's folder set, then a warning before sending.
bool ready_to_send(Session& s, std::vector<std::string> warning) {
  if (!authority_folder_set(s)) return false;
  (void)avisosn(s, warning, AskKind::Ok);
  return true;
}

}  // namespace

bool check_send_one(Session& s) {
  return ready_to_send(s, {S("Evite o envio da declaração com o IRPF da Receita aberto."_cp),
                           "O programa aceita, mas pode causar problemas"});
}

bool check_send_many(Session& s) {
  return ready_to_send(s, {S("Evite enviar declarações com o IRPF da Receita aberto"_cp),
                           "O programa aceita, mas podem causar problemas"});
}

bool check_authority_folder_note(Session& s) {
  MensArgs m;
  m.style = msg::kNotice;
  m.text = S("Pasta vazia não transfere p/a Receita. ALT P preenche com o Padrão"_cp);
  m.left = std::string("C");
  mens(s, m);
  return true;
}

// Items 73/74: the drive letter; false when the answer was empty (XDRIVE
// becomes "A").
bool check_backup_drive(Session& s) {
  Vars& v = s.vars();
  v.set("XDRIVE", Value(left(v.c("XDRIVE") + " ", 1)));
  MensArgs m;
  m.style = msg::kFramedPrompt;
  m.text = "Informe a letra do Drive";
  m.top = 3;
  m.left = 25;
  m.letters = "XDRIVE";
  m.picture = "@!";
  const std::string letter = trim(mens(s, m).text());
  if (letter.empty()) {
    v.set("XDRIVE", Value("A"));
    return false;
  }
  v.set("XDRIVE", Value(cp850::upper(letter)));
  return true;
}

void register_shell_menu_actions(Session& s) {
  MenuActions& r = s.part<MenuActions>();
  r.add(kMainMenu, 18, [](Session& x) { return leave(x, 18); });
  r.add(kMainMenu, 91, [](Session& x) { return leave(x, 91); });
  r.add(kMainMenu, 21, work_folder);
  r.add(kMainMenu, 24, colours);
  r.add(kMainMenu, 29, reindex);
  r.add(kMainMenu, 35, update_check);
  r.add(kMainMenu, 61, auto_send);
  r.add(kMainMenu, 62, send_with_status);
  r.add(kMainMenu, 66, status_after_sending);
  r.add(kMainMenu, 77, archiver);
  r.add(kMainMenu, 78, processor);
}

}  // namespace kx
