#include "store/waits.h"

#include "platform/core/session.h"
#include "platform/os/os.h"
#include "store/notices.h"

namespace kx {

bool busy(const Status& st) { return st.code() == StatusCode::Busy; }
bool busy_or_denied(const Status& st) { return st.code() == StatusCode::Busy || st.code() == StatusCode::Denied; }

bool pause_for_turn(Session& s, std::chrono::milliseconds step) {
  Os& os = s.os();
  const auto start = os.steady_now();
  if (store_notices(s).escape_within(step)) return true;
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(os.steady_now() - start);
  if (spent < step) os.sleep_for(step - spent);
  return false;
}

WaitResult wait_for(Session& s, const WaitPlan& plan, const std::function<Status()>& attempt, const RetryWhen& retry) {
  WaitResult r{attempt()};
  if (r.status.ok() || !retry(r.status)) return r;
  Os& os = s.os();
  Notices& ui = store_notices(s);
  std::optional<std::chrono::milliseconds> limit;
  if (!plan.forever) limit = plan.limit;
  else if (s.has_part<WaitPolicy>()) limit = s.part<WaitPolicy>().longest;
  const auto until = os.steady_now() + limit.value_or(std::chrono::milliseconds(0));
  const bool told = !plan.waiting.empty();
  while (!r.status.ok() && retry(r.status)) {
    if (limit && os.steady_now() >= until) break;
    if (told && !r.waited) plan.kept ? ui.kept(plan.waiting) : ui.bottom(plan.waiting);
    r.waited = true;
    if (pause_for_turn(s, plan.step)) {
      r.escaped = true;
      break;
    }
    r.status = attempt();
  }
  if (told && r.waited && plan.kept) ui.close_kept();
  else if (told && r.waited && r.ok()) ui.bottom("");
  return r;
}

}  // namespace kx
