/*
 * Implements the notice sinks: the recording one logs each notice, answers questions from its
 * queue and can fake Esc on a chosen wait; the stream one writes each notice as a line and tells a
 * repeated wait notice only once. store_notices hands out the installed sink, else the recording
 * one.
 */
#include "store/notices.h"

#include <ostream>

#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/os/os.h"

namespace kx {

using namespace kx::literals;

bool RecordingNotices::ask(const std::vector<std::string>& lines) {
  std::string joined;
  for (const auto& l : lines) joined += (joined.empty() ? "" : "\n") + l;
  log.push_back({"ask", joined});
  // With no queued answer the question is logged twice, as "ask" and then "refused", and gets Não.
  if (answers.empty()) {
    log.push_back({"refused", joined});
    return false;
  }
  const bool a = answers.front();
  answers.pop_front();
  return a;
}

bool RecordingNotices::escape_within(std::chrono::milliseconds wait) {
  ++waits;
  // waits counts every call from 1, so 0 never matches. With escape_at_wait 3, the third call
  // returns true without sleeping.
  if (escape_at_wait != 0 && waits == escape_at_wait) return true;
  os_.sleep_for(wait);
  return false;
}

bool RecordingNotices::saw(std::string_view kind, std::string_view text) const {
  for (const auto& e : log)
    if (e.kind == kind && e.text == text) return true;
  return false;
}

std::vector<std::string> RecordingNotices::texts(std::string_view kind) const {
  std::vector<std::string> out;
  for (const auto& e : log)
    if (e.kind == kind) out.push_back(e.text);
  return out;
}

namespace {

bool is_wait(std::string_view text) { return text.starts_with("Aguardando"); }

}  // namespace

void StreamNotices::line(std::string_view text) {
  // Any line ends the wait being told, so the same wait notice shown afterwards is printed again.
  waiting_.clear();
  err_ << prefix_ << cp850::to_utf8(text) << '\n' << std::flush;
}

bool StreamNotices::new_wait(std::string_view text) {
  // Each lock try repeats its wait text; only the first is printed.
  if (text == waiting_) return false;
  line(text);
  waiting_ = text;
  return true;
}

void StreamNotices::bottom(std::string_view text) {
  // A blank row means the wait ended.
  if (text.empty()) waiting_.clear();
  else if (is_wait(text)) (void)new_wait(text);
  else line(text);
}

void StreamNotices::kept(std::string_view text) {
  if (is_wait(text)) (void)new_wait(text);
  else if (verbose_) line(text);
}

void StreamNotices::message(std::string_view text) { line(text); }

bool StreamNotices::ask(const std::vector<std::string>& lines) {
  std::string joined;
  for (const auto& l : lines) joined += (joined.empty() ? "" : " ") + l;
  if (!answers_.empty()) {
    const bool a = answers_.front();
    answers_.pop_front();
    line(joined + (a ? std::string(" Sim") : std::string(" Não"_cp)));
    return a;
  }
  line(std::string("question refused (answered Não): "_cp) + joined);
  return false;
}

// No Esc reaches a batch command: the whole wait is slept.
bool StreamNotices::escape_within(std::chrono::milliseconds wait) {
  os_.sleep_for(wait);
  return false;
}

StoreNotices::StoreNotices(Session& s) : recording_(s.os()) {}

Notices& store_notices(Session& s) { return s.part<StoreNotices>().get(); }

bool report_status(Session& s, const Status& st) {
  if (!st.ok()) store_notices(s).message(st.message());
  return st.ok();
}

}  // namespace kx
