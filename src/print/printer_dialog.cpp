// Item 45: the printer model (from the model list) and the output of the
// terminal (local or network, port, print file, queue), written into the
// terminal's set-up row; F9 prints a test page on what is set.
#include <algorithm>

#include "entry/lists.h"
#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/var_reads.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_field.h"
#include "platform/ui/ui_hotkeys.h"
#include "platform/ui/windows.h"
#include "print/printer.h"
#include "print/selection.h"
#include "store/field_values.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/terminal_rows.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

using namespace kx::literals;

// The printer models (list 33 over table 41): "S" marks the one in use.
const ListDecl& model_list() {
  // The declaration is built once, on the first call, and kept in the static; own_frame,
  // record_order and help are set on it before it is frozen.
  static const ListDecl d = [] {
    ListDecl x{33, 0, table::PrinterModels, 0, 0, 0, 5, 1, 18, 78, 9, 0,
               {{"Ativa", "CONFIM", 5, "@!", "", ""},
                {"Nome Impressora", "NOMEIMP", 15, "@!", "", ""},
                {"  Reduzido  ", "SEQ1", 12, "@S12", "", ""},
                {"   Normal   ", "SEQ0", 12, "@S12", "", ""},
                {"Avanço Prop."_cp, "SEQ2", 12, "@S12", "", ""},
                {"Expandido", "SEQ3", 12, "@S12", "", ""}}};
    x.own_frame = true;
    x.record_order = true;
    x.help = 8;
    return x;
  }();
  return d;
}

// Opens the model table through abertura only when no work area holds it yet, and leaves it open.
// The result is whatever area is there afterwards, so it is null when the opening failed and
// callers must check it.
Area* model_table(Session& s) {
  WorkAreas& wa = s.part<WorkAreas>();
  if (!wa.area(table::PrinterModels)) (void)abertura(s, table::PrinterModels);
  return wa.area(table::PrinterModels);
}

// The models marked "S" now, in record order.
std::vector<std::uint32_t> marked_models(Session& s) {
  // Deleted records are skipped. The record numbers kept here let take_marked_model tell the marks
  // the user added in the list from those already there.
  std::vector<std::uint32_t> out;
  if (Area* models = model_table(s))
    for (Status st = models->go_top(); st.ok() && !models->eof(); st = models->skip())
      if (!models->deleted() && text_field(*models, "CONFIM") == "S") out.push_back(models->recno());
  return out;
}

// ESC_IMP: the model marked in the list wins (the first of those marked
// there; none marked there: the first marked) and every other mark goes;
// none marked: the first model is marked.  Its name and sequences are
// written into the terminal's row and the strings built again.  False when
// the model table could not be changed (told).
bool take_marked_model(Session& s, const std::vector<std::uint32_t>& marked_before) {
  WorkAreas& wa = s.part<WorkAreas>();
  Area* models = model_table(s);
  if (!models) return false;
  // chosen is the first record marked now that was not marked before, first is the first live
  // record, and first_marked is the first marked now. Example: before {3}, now 3 and 7 marked
  // gives chosen 7. Now only 3 marked leaves chosen 0, then first_marked 3. Nothing marked gives
  // the first record.
  std::uint32_t chosen = 0, first = 0, first_marked = 0;
  for (Status st = models->go_top(); st.ok() && !models->eof(); st = models->skip()) {
    if (models->deleted()) continue;
    if (!first) first = models->recno();
    if (text_field(*models, "CONFIM") != "S") continue;
    if (!first_marked) first_marked = models->recno();
    const bool new_mark =
        std::find(marked_before.begin(), marked_before.end(), models->recno()) == marked_before.end();
    if (!chosen && new_mark) chosen = models->recno();
  }
  // Without one live model there is nothing to copy into the set-up row.
  if (!first) {
    mens(s, msg::kFramedBox, "Nenhuma impressora cadastrada");
    return false;
  }
  if (!chosen) chosen = first_marked ? first_marked : first;
  std::string name, seq[4];
  // The second pass captures the chosen model's name and SEQ0-SEQ3. It rewrites CONFIM only where
  // a record's mark disagrees with being the chosen one, and each record is locked and released
  // around its own write.
  for (Status st = models->go_top(); st.ok() && !models->eof(); st = models->skip()) {
    if (models->deleted()) continue;
    const bool mine = models->recno() == chosen;
    if (mine) {
      name = text_field(*models, "NOMEIMP");
      for (int i = 0; i < 4; ++i) seq[i] = text_field(*models, "SEQ" + std::to_string(i));
    }
    const bool marked = text_field(*models, "CONFIM") == "S";
    if (marked == mine) continue;
    // A lock that cannot be had stops here with false, and the marks already rewritten stay as
    // written.
    if (!rec_lock_in(s, models, 5).ok()) return false;
    const Status w = models->replace({{"CONFIM", Value(mine ? "S" : " ")}});
    (void)models->unlock();
    if (!w.ok()) return report_status(s, w), false;
  }
  // The terminal's set-up row is created when missing before the model is copied into it; cria_seq
  // then rebuilds the session's strings from that row.
  if (!ensure_terminal_row(s, table::PrinterSetup).ok()) return false;
  Area* setup = wa.area(table::PrinterSetup);
  if (!setup || !rec_lock_in(s, setup, 5).ok()) return false;
  const Status w = setup->replace({{"NOMEIMP", Value(name)},
                                   {"SEQ0", Value(seq[0])},
                                   {"SEQ1", Value(seq[1])},
                                   {"SEQ2", Value(seq[2])},
                                   {"SEQ3", Value(seq[3])}});
  (void)setup->unlock();
  if (!w.ok()) return report_status(s, w), false;
  return cria_seq(s);
}

// MUDA_PORTA's values written into the terminal's row under its lock.
bool store_route(Session& s) {
  // The values come from the session variables that the output fields edit. The set-up table is
  // closed afterwards, whether the write worked or not.
  if (!ensure_terminal_row(s, table::PrinterSetup).ok()) return false;
  Area* setup = s.part<WorkAreas>().area(table::PrinterSetup);
  if (!setup || !rec_lock_in(s, setup, 5).ok()) return false;
  const Status w = setup->replace({{"LOCIMPR", Value(var_text(s, "LOCIMPR"))},
                                   {"NROLPT", Value(var_int(s, "NROLPT"))},
                                   {"NROCOM", Value(var_int(s, "NROCOM"))},
                                   {"SAIDAPR", Value(var_text(s, "SAIDAPR"))},
                                   {"NOMEREDE", Value(var_text(s, "NOMEREDE"))}});
  (void)setup->unlock();
  (void)s.part<WorkAreas>().close(table::PrinterSetup);
  if (!w.ok()) return report_status(s, w), false;
  return true;
}

// F9: the test page on the output set now.
void print_test_page(Session& s) {
  // When prep_imp fails it has already told why, and nothing is sent. The page is built from the
  // job's strings and its nao_dos flag, and finish_output from 1 closes it as at the end of a run.
  if (!prep_imp(s)) return;
  PrintJob& job = print_job(s);
  const std::string page = test_page(job.strings, job.nao_dos);
  (void)job.out->raw(page);
  (void)finish_output(s, 1);
}

// Any value but "R" reads as local. Both texts are eight characters, so either one fully
// overwrites the other at the same place.
std::string place_text(const std::string& local) { return local == "R" ? "na Rede " : "no Local"; }

}  // namespace

// cria_seq runs first so that NOMEIMP and the route variables are in the session before the boxes
// show them.
MenuOutcome confimp(Session& s) {
  (void)cria_seq(s);
  Console& con = console_of(s);
  Windows& win = s.part<Windows>();
  // MUDA_TIPIMP: the model's line; leaving it opens the model list.
  open_box(s, 8, 5, 15, 7, 64);
  win.write_at(8, 1, 2, "Modelo da impressora: " + var_text(s, "NOMEIMP"));
  store_notices(s).bottom("Enter escolhe o modelo da impressora  Esc mantém o atual"_cp);
  // Any key but Esc opens the model list; Esc keeps the model as it is.
  const int k = con.wait_key();
  win.close(8);
  if (k != key::Esc) {
    store_notices(s).bottom(S("Selecione a impressora com [S] - Verique a sequência no manual de sua impressora"_cp));
    // The table is closed afterwards only when this screen opened it. The marks taken before
    // editing decide which model take_marked_model keeps.
    const bool was_open = s.part<WorkAreas>().area(table::PrinterModels) != nullptr;
    const std::vector<std::uint32_t> before = marked_models(s);
    (void)edita(s, model_list());
    (void)take_marked_model(s, before);
    if (!was_open) (void)s.part<WorkAreas>().close(table::PrinterModels);
  }
  // MUDA_PORTA: the output.
  Vars& v = s.vars();
  open_box(s, 9, 8, 12, 17, 67);
  win.write_at(9, 0, 22, " Impressora ");
  win.write_at(9, 1, 2, "Impressora " + var_text(s, "NOMEIMP"));
  win.write_at(9, 2, 2, "Local ou Rede (L/R)");
  win.write_at(9, 3, 2, "LPT  ou COM");
  win.write_at(9, 3, 16, "LPT");
  win.write_at(9, 3, 24, "COM");
  win.write_at(9, 4, 2, "Nome do Arquivo");
  win.write_at(9, 4, 28, ".TXT");
  win.write_at(9, 5, 2, S("Nome da Impressora Padrão"_cp));
  win.write_at(9, 7, 2, S("F9 imprime uma página de teste   Esc grava e sai"_cp));
  const WindowSlot* w = win.slot(9);
  // Every field and the place text are placed relative to window 9's corner on the screen.
  const int top = w->top, left = w->left;
  Screen& scr = con.screen();
  const Attr say = colour_var(s, "COR_TEL1");
  // LOCIMPR is reduced to "R" or "L" before the field edits it: anything but R, after
  // upper-casing, becomes L.
  v.set("LOCIMPR", Value(cp850::upper(var_text(s, "LOCIMPR")) == "R" ? "R" : "L"));
  auto show_place = [&] { scr.write(top + 2, left + 25, place_text(var_text(s, "LOCIMPR")), say); };
  show_place();
  std::vector<GetField> fields;
  fields.push_back(var_field(v, "LOCIMPR", top + 2, left + 22, "@!"));
  // Only R or L passes, and the place text is redrawn at once from the typed value.
  fields.back().valid = [&](const Value& x) {
    const std::string t = trim(x.text());
    if (t != "R" && t != "L") {
      store_notices(s).bottom("Digite R de Rede ou L de Local");
      return ValidResult::refuse();
    }
    scr.write(top + 2, left + 25, place_text(t), say);
    return ValidResult::accept();
  };
  fields.push_back(var_field(v, "NROLPT", top + 3, left + 20, "9"));
  // LPT and COM exclude each other: a port number above 0 here sets COM to 0, and the fields are
  // redrawn so the cleared value shows.
  fields.back().valid = [&](const Value& x) {
    if (x.number() > Decimal(0)) v.set("NROCOM", Value(0));
    draw_fields(con, fields, say);
    return ValidResult::accept();
  };
  fields.push_back(var_field(v, "NROCOM", top + 3, left + 28, "9"));
  fields.back().valid = [&](const Value& x) {
    // COM numbers above 4 are refused; a number from 1 to 4 clears LPT, the same way as in the LPT
    // field.
    if (x.number() > Decimal(4)) {
      store_notices(s).bottom(S("O maior número de porta serial possível é 4"_cp));
      return ValidResult::refuse();
    }
    if (x.number() > Decimal(0)) v.set("NROLPT", Value(0));
    draw_fields(con, fields, say);
    return ValidResult::accept();
  };
  // The name is padded to 8 so the field is that wide; NOMEREDE is padded to 60 and scrolls in 26
  // columns.
  v.set("SAIDAPR", Value(padr(var_text(s, "SAIDAPR"), 8)));
  fields.push_back(var_field(v, "SAIDAPR", top + 4, left + 20, "@!"));
  // The file name can be edited only while both port numbers are 0, that is, when the output goes
  // to a file.
  fields.back().when = [&] { return var_int(s, "NROLPT") == 0 && var_int(s, "NROCOM") == 0; };
  fields.back().valid = [&](const Value& x) {
    if (!valid_print_name(x.text())) {
      store_notices(s).bottom(S("Nome de arquivo inválido"_cp));
      return ValidResult::refuse();
    }
    return ValidResult::accept();
  };
  v.set("NOMEREDE", Value(padr(var_text(s, "NOMEREDE"), 60)));
  fields.push_back(var_field(v, "NOMEREDE", top + 5, left + 28, "@S26"));
  HotKeys& hot = s.part<HotKeys>();
  auto keys = hot.push("printer-setup");
  // F9 saves the whole screen and stores the route first, so prep_imp opens the values being
  // edited. Then it prints the page and restores the screen.
  keys.bind(key::f(9), [&](HotKeyContext&) {
    const SavedArea under = scr.save(Rect{0, 0, 24, 79});
    (void)store_route(s);
    print_test_page(s);
    scr.restore(under);
  });
  ReadOptions opts;
  opts.edit_colour = colour_var(s, "COR_GET");
  opts.shown_colour = say;
  opts.hot_keys = &hot;
  store_notices(s).bottom(S("Esc grava as opções e sai"_cp));
  draw_fields(con, fields, say);
  // Reading starts again after any exit key but Esc, so Esc is the only way out.
  for (;;) {
    const ReadResult r = read_fields(con, fields, opts);
    if (r.last_key == key::Esc) break;
  }
  // The padding is trimmed off. A file name that does not pass becomes blank, which
  // valid_print_name allows as the default name.
  for (auto name : {"LOCIMPR", "SAIDAPR", "NOMEREDE"}) v.set(name, Value(trim(var_text(s, name))));
  if (!valid_print_name(var_text(s, "SAIDAPR"))) v.set("SAIDAPR", Value(""));
  (void)store_route(s);
  win.close(9);
  store_notices(s).bottom("");
  return MenuOutcome::Done;
}

}  // namespace kx
