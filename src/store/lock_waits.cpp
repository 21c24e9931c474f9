#include "store/lock_waits.h"

#include <functional>
#include <string>

#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "store/xbase/area.h"
#include "store/notices.h"
#include "store/waits.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

struct WaitTexts {
  std::string waiting;
  std::string_view given_up;
};

// One attempt, then one every half second while `seconds` last (0 and
// `forever`: until obtained or Esc).  Giving up is told on the bottom row; a
// failure other than a held lock is told as it is.  The last try's Status.
Status with_waits(Session& s, const std::function<Status()>& attempt, double seconds, bool forever,
                const WaitTexts& texts) {
  WaitPlan plan;
  plan.limit = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  plan.forever = forever;
  plan.waiting = texts.waiting;
  const WaitResult r = wait_for(s, plan, attempt);
  if (r.ok()) return r.status;
  Notices& ui = store_notices(s);
  if (!busy(r.status)) ui.message(r.status.message());
  ui.bottom(texts.given_up);
  return r.status;
}

Area* current(Session& s) { return s.part<WorkAreas>().current(); }

}  // namespace

Status rec_lock(Session& s, double seconds) { return rec_lock_in(s, current(s), seconds); }
Status fil_lock(Session& s, double seconds) { return fil_lock_in(s, current(s), seconds); }
Status add_rec(Session& s, double seconds) { return add_rec_in(s, current(s), seconds); }

Status rec_lock_in(Session& s, Area* a, double seconds) {
  if (!a) return Status(StatusCode::NotFound, "open", "tabela");
  return with_waits(s, [&] { return a->lock_record(); }, seconds, false,
                    {std::string("Aguardando registro ficar disponível no arquivo "_cp) + a->alias(),
                     "ATENÇAO! Registro não ficou disponível. Dado não será gravado."_cp});
}

Status fil_lock_in(Session& s, Area* a, double seconds) {
  if (!a) return Status(StatusCode::NotFound, "open", "tabela");
  return with_waits(s, [&] { return a->lock_table(); }, seconds, seconds <= 0,
                    {std::string("Aguardando arquivo ficar disponível"_cp),
                     "ATENÇAO! Registro não ficou disponível. Dado não será gravado."_cp});
}

Status add_rec_in(Session& s, Area* a, double seconds) {
  if (!a) return Status(StatusCode::NotFound, "open", "tabela");
  return with_waits(s, [&] { return a->append_blank(); }, seconds, seconds <= 0,
                    {std::string("Aguardando registro ficar disponível"_cp),
                     "ATENÇÃO! Registro não ficou disponível. Dado não será gravado."_cp});
}

Result<KeyedRow> seek_or_append(Session& s, Area* a, const Value& key, std::string_view key_field, double seconds) {
  const auto locked = [&](KeyedRow how) -> Result<KeyedRow> {
    if (Status st = rec_lock_in(s, a, seconds); !st.ok()) return st;
    return how;
  };
  if (!a) return Status(StatusCode::NotFound, "open", "tabela");
  // A seek that failed says nothing about the row: never append on it.
  if (Status st = a->seek(key); !st.ok()) return st;
  if (a->found()) return locked(KeyedRow::Found);
  if (Status st = fil_lock_in(s, a, seconds); !st.ok()) return st;
  // Under the table lock nobody else can add the row.
  Status st = a->seek(key);
  if (st.ok() && a->found()) {
    (void)a->unlock();  // only the table lock goes: the row is locked next
    return locked(KeyedRow::Found);
  }
  std::optional<std::uint32_t> row;
  if (st.ok()) st = a->append_blank();
  if (st.ok()) {
    row = a->recno();
    st = a->replace(key_field, key);
    // A row without its key would be found by nobody: marked deleted.
    if (!st.ok()) (void)a->delete_record();  // the replace's failure is the one told
  }
  (void)a->unlock();  // the failure, if any, is told below
  if (!st.ok()) {
    store_notices(s).message(st.message());
    return st;
  }
  if (Status g = a->go_to(*row); !g.ok()) return g;
  return locked(KeyedRow::Appended);
}

}  // namespace kx
