/*
 * Loads, derives and saves the terminal's colour variables. criacor first sets every variable to
 * its default, then overlays the values from this terminal's row of the colour table that pass
 * validation, and then builds the specifications. gravacor writes all the variables back under a
 * record lock. build_colour_specs joins the string colours into the compound specifications. Both
 * table functions close the table's area on every path.
 */
#include "shell/colours.h"

#include <string>

#include "platform/term/colour.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "store/lock_waits.h"
#include "store/terminal_rows.h"
#include "store/xbase/work_areas.h"
#include "store/tables.h"

namespace kx {

bool criacor(Session& s) {
  Vars& v = s.vars();
  // The defaults are set first, so a field that is missing, of another type or out of range keeps
  // its default.
  for (const auto& c : kAttrColours) v.set(c.name, Value(c.value));
  for (const auto& c : kStringColours) v.set(c.name, Value(std::string(c.value)));
  bool ok = ensure_terminal_row(s, table::Colours).ok();
  WorkAreas& areas = s.part<WorkAreas>();
  if (Area* a = ok ? areas.area(table::Colours) : nullptr) {
    for (const auto& c : kAttrColours) {
      auto f = a->get(c.name);
      if (!f.ok() || f->type() != Type::N) continue;
      const Decimal& n = f->number();
      // Only whole numbers from 0 to 127 are taken: 14 passes, while 128 or 14.5 keep the default.
      if (n >= Decimal(0) && n <= Decimal(127) && n == Decimal(n.to_int64()))
        v.set(c.name, Value(static_cast<int>(n.to_int64())));
    }
    for (const auto& c : kStringColours) {
      auto f = a->get(c.name);
      if (!f.ok() || !f->is_text()) continue;
      const std::string text = trim(f->text());
      if (!text.empty() && parse_colour(text)) v.set(c.name, Value(text));
    }
  }
  (void)areas.close(table::Colours);
  build_colour_specs(s);
  return ok;
}

void build_colour_specs(Session& s) {
  Vars& v = s.vars();
  const std::string say = v.c("COR_SAY"), get = v.c("COR_GET");
  // Each specification has five parts: the given colour, the input colour, two fixed N/N and the
  // message colour. With COR_SAY "W/B" and COR_GET "N/W", CORNORM is "W/B,N/W,N/N,N/N,W/B".
  auto norm = [&](const std::string& standard) { return standard + "," + get + ",N/N,N/N," + say; };
  v.set("CORNORM", Value(norm(say)));
  v.set("CORLIMP", Value(norm(v.c("COR_1_CLI"))));
  v.set("CORSELE", Value(norm(v.c("COR_CLI_HE"))));
  v.set("INVISIVEL", Value("W/W,W/W,N/N,N/N,W/W"));
  v.set("CORATEN", Value("R/W*"));
  const std::string fill = v.c("COR_ENCH_C"), second = v.c("COR_2_CLI");
  v.set("CORMENU", Value(v.c("COR_1_CLI") + "," + v.c("COR_ESC_CL") + "," + fill + "," + fill + "," + second +
                         "," + second));
}

bool gravacor(Session& s) {
  if (!ensure_terminal_row(s, table::Colours).ok()) return false;
  WorkAreas& areas = s.part<WorkAreas>();
  Area* a = areas.area(table::Colours);
  // The record is unlocked only after a lock that succeeded; a failed lock writes nothing.
  bool ok = a && rec_lock_in(s, a, 5).ok();
  if (ok) {
    const Vars& v = s.vars();
    std::vector<std::pair<std::string, Value>> values;
    for (const auto& c : kAttrColours) values.emplace_back(std::string(c.name), v.get(c.name));
    for (const auto& c : kStringColours) values.emplace_back(std::string(c.name), v.get(c.name));
    ok = a->replace(values).ok();
    (void)a->unlock();
  }
  (void)areas.close(table::Colours);
  return ok;
}

int ferid_for(int escol) {
  // The background is bits 4 to 6: 30 gives background 1 and so 28, while 79 gives background 4
  // and so 79.
  const int background = (escol / 16) % 8;
  return background == 4 ? 15 + 16 * 4 : 12 + 16 * background;
}

}  // namespace kx
