// Item 21: the terminal's work folder read, checked and stored.
#include "shell/work_folder.h"

#include <vector>

#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/os/paths.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_field.h"
#include "shell/startup.h"
#include "store/declaration_copy.h"
#include "store/folders.h"
#include "store/notices.h"

namespace kx {

using namespace kx::literals;

bool work_folder_may_change(Session& s) {
  auto rec = read_session_record(s);
  // With no readable record, or none stored, there is nothing to protect, so the change is allowed
  // without asking.
  if (!rec.ok() || !*rec) return true;
  // An unfinished save blocks the change outright: the box only offers Ok, and its answer is
  // ignored.
  if ((*rec)->state == SessionState::Saving) {
    (void)avisosn(s, {S("A última gravação deste terminal não terminou:"_cp),
                      S("a área de trabalho fica como está."_cp)}, AskKind::Ok);
    return false;
  }
  // Every state other than Saving and Open lets the folder change without a question.
  if ((*rec)->state != SessionState::Open) return true;
  // Only the answer "S" allows the change; any other answer keeps the folder.
  return avisosn(s, {S("A área de trabalho atual guarda a última sessão deste terminal (F4)."_cp),
                     S("Na nova pasta o F4 não a recupera. Muda assim mesmo?"_cp)}, AskKind::YesNo)
             .text() == "S";
}

MenuOutcome work_folder(Session& s) {
  Vars& v = s.vars();
  Console& con = s.part<Console>();
  const Rect box{10, 0, 15, 79};
  // Rows 10-15 are saved before the box is drawn and restored after the loop, whichever way the
  // loop ends.
  const SavedArea under = con.screen().save(box);
  const Attr colour = colour_var(s, "COR_SAY");
  con.screen().fill(box, ' ', colour);
  con.screen().frame(box, colour);
  con.screen().write(box.top, 3, S(" Pasta para guardar dados temporários "_cp), colour);
  // Cut to 76 characters, so starting at column 2 it ends at column 77, inside the frame at
  // columns 0 and 79.
  con.screen().write(11, 2, trim(v.c("DIRTRAB")).substr(0, 76), colour);
  // The entry starts as 80 blanks rather than the current folder, so pressing Enter without typing
  // trims to empty and keeps the folder.
  std::string typed(80, ' ');
  std::vector<GetField> fields(1);
  fields[0].name = "DIRTRAB";
  fields[0].row = 13;
  fields[0].col = 2;
  fields[0].picture = "@S76";
  fields[0].get = [&typed] { return Value(typed); };
  fields[0].set = [&typed](const Value& x) { typed = x.text(); };
  ReadOptions opts;
  opts.edit_colour = colour_var(s, "COR_GET");
  opts.shown_colour = colour;
  for (;;) {
    if (read_fields(con, fields, opts).last_key == key::Esc) break;  // the folder stays
    std::string folder = trim(typed);
    if (folder.empty()) break;  // kept
    // For example, "D:" becomes "D:\". Answers of one or three characters, such as "D:\", go on
    // without the cri_ndir check.
    if (folder.size() == 2 && folder[1] == ':') folder += "\\";
    else if (folder.size() > 3 && !cri_ndir(s, folder, " KORVEX").ok()) continue;
    // Typing the folder already in DIRTRAB changes and stores nothing.
    if (same_folder(folder, v.c("DIRTRAB"))) break;
    if (!work_folder_may_change(s)) break;
    v.set("DIRTRAB", Value(folder));
    v.set("LOCTRAB", Value(BAR_DIR(folder)));
    (void)store_configuration(s, {"DIRTRAB"});
    break;
  }
  con.screen().restore(under);
  // Done is returned whether the folder changed or not.
  return MenuOutcome::Done;
}

}  // namespace kx
