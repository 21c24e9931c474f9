#include "store/waits.h"

#include <algorithm>
#include <memory>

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

namespace {

constexpr std::chrono::milliseconds kMarkedStep{50};

// The turn file of a plan, open for the whole wait; the waiting mark on its
// first byte.  Its failures only cost the fairness, never the wait.
class Turn {
 public:
  Turn(Os& os, const std::string& path) : os_(os) {
    if (path.empty()) return;
    if (auto f = os.open(path, OpenMode::Create); f.ok()) file_ = std::move(*f);
  }
  ~Turn() {
    if (!file_) return;
    if (marked_) (void)file_->unlock(0, 1);  // closing releases it anyway
    (void)file_->close();
  }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;

  // Before the first try: while another terminal's mark is there, it goes
  // first (for at most `yield`).
  void let_waiter_first(std::chrono::milliseconds yield) {
    if (!file_) return;
    const auto until = os_.steady_now() + yield;
    for (;;) {
      const Status probe = file_->lock(0, 1, LockKind::Shared, LockWait::Try);
      if (probe.ok()) {
        (void)file_->unlock(0, 1);  // only looked
        return;
      }
      if (!busy(probe) || os_.steady_now() >= until) return;
      os_.sleep_for(std::chrono::milliseconds(50));
    }
  }
  // While waiting: the mark, when no other waiter holds it; whether held.
  bool mark() {
    if (file_ && !marked_) marked_ = file_->lock(0, 1, LockKind::Exclusive, LockWait::Try).ok();
    return marked_;
  }

 private:
  Os& os_;
  std::unique_ptr<File> file_;
  bool marked_ = false;
};

}  // namespace

WaitResult wait_for(Session& s, const WaitPlan& plan, const std::function<Status()>& attempt, const RetryWhen& retry) {
  Os& os = s.os();
  Turn turn(os, plan.turn_file);
  turn.let_waiter_first(plan.yield);
  WaitResult r{attempt()};
  if (r.status.ok() || !retry(r.status)) return r;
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
    // The terminal holding the mark tries often: the others let it go
    // first, so the hold must not stand free for a whole step.
    const bool marked = turn.mark();
    if (pause_for_turn(s, marked ? std::min(plan.step, kMarkedStep) : plan.step)) {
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
