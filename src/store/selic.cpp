/*
 * Reads every row of the SELIC table into month and rate pairs sorted by month. It opens the table
 * for the read only when the session does not have it open already.
 */
#include "store/selic.h"

#include <algorithm>

#include "platform/core/session.h"
#include "platform/core/text.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"

namespace kx {

Result<std::vector<SelicMonth>> read_selic(Session& s) {
  WorkAreas& wa = s.part<WorkAreas>();
  // The table is closed at the end only when this call opened it, even after a failed read; an
  // area that was already open stays open for its owner.
  const bool was_open = wa.area(table::Selic) != nullptr;
  if (!was_open)
    if (Status st = abertura(s, table::Selic); !st.ok()) return st;
  std::vector<SelicMonth> out;
  Area* a = wa.area(table::Selic);
  Status st;
  if (a) {
    for (st = a->go_top(); st.ok() && !a->eof(); st = a->skip()) {
      auto ym = a->get("ANOMES");
      auto rate = a->get("TJM");
      if (!ym.ok() || !rate.ok()) {
        st = !ym.ok() ? ym.status() : rate.status();
        break;
      }
      out.push_back({trim(ym->text()), rate->number()});
    }
  }
  if (!was_open) (void)wa.close(table::Selic);
  if (!st.ok()) return st;
  // Stable: of a month stored twice the row met first stays first, as a seek finds it.
  std::stable_sort(out.begin(), out.end(), [](const SelicMonth& x, const SelicMonth& y) { return x.anomes < y.anomes; });
  return out;
}

}  // namespace kx
