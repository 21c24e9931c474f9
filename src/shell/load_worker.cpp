// korvex load-worker run: a terminal's work in a loop on a shared folder.
// The save goes through the declaration session's own loading and final
// save; sending, DARFs and the recomputation are the batch commands, run
// as this worker's second terminal (its number + 50) so that they meet the
// other workers as another terminal of the office would.
#include "shell/load_worker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "domain/tax_year.h"
#include "platform/core/cp850.h"
#include "platform/core/date.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/os/os.h"
#include "platform/os/paths.h"
#include "platform/os/system_clock.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "shell/batch_run.h"
#include "shell/declaration.h"
#include "shell/declaration_internal.h"
#include "shell/session_vars.h"
#include "store/declaration_copy.h"
#include "store/notices.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"

namespace kx {

const char* const kLoadWorkerUsage =
    "Usage: korvex load-worker run --worker K --workers N --seconds S --log FILE --to DIR\n"
    "                              [--folder DIR] [--calc-every M] [--date dd/mm/yyyy]\n"
    "       korvex load-worker snapshot FILE [--folder DIR]\n"
    "       korvex load-worker check --snapshot FILE [--folder DIR] LOG ...\n"
    "The office load test's terminal: worker K of N works for S seconds on the contributors\n"
    "whose place in CPF order is K-1 modulo N (terminal K, its commands terminal K+50): opens\n"
    "one, changes two values, saves it as final, sends it into DIR, prints a quota DARF for\n"
    "the date (default: the last weekday of April) into FILE.darf, and every Mth turn (default\n"
    "50, the first included) recomputes its contributors; one line per operation in FILE.\n"
    "snapshot writes the rows of every declaration table per CPF; check checks the folder\n"
    "against it and the logs and prints each operation's count, p50, p99 and failures.\n"
    "Exit status: 0 when every operation and check passed, 1 otherwise, 2 on bad usage.\n";

namespace load_detail {

namespace {

// Tabs, carriage returns and line feeds become spaces, so a message can neither add fields nor
// start a new line in the tab-separated log. The result is then cut to 400 characters, so
// "a\tb\nc" comes back as "a b c".
std::string one_line(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return text.size() > 400 ? text.substr(0, 400) : text;
}

}  // namespace

// Six tab-separated fields: op, ok|fail, milliseconds with one decimal (12.345 gives "12.3"), CPF,
// token, message. Only the message goes through one_line. A tab inside op, CPF or token would give
// parse_log_line more than six fields, and it would reject the line.
std::string log_line(const LoggedOp& op) {
  char ms[32];
  std::snprintf(ms, sizeof ms, "%.1f", op.ms);
  return op.op + '\t' + (op.ok ? "ok" : "fail") + '\t' + ms + '\t' + op.cpf + '\t' + op.token + '\t' +
         one_line(op.message);
}

// Splits on every tab and keeps empty fields, so "save\tok\t3.0\t\t\t" gives six fields with an
// empty CPF, token and message. A line is refused only when the field count is not six or the
// second field is neither "ok" nor "fail". A non-numeric milliseconds field reads as 0 and is not
// refused.
std::optional<LoggedOp> parse_log_line(const std::string& line) {
  std::vector<std::string> f;
  std::size_t from = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', from);
    f.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
    if (tab == std::string::npos) break;
    from = tab + 1;
  }
  if (f.size() != 6 || (f[1] != "ok" && f[1] != "fail")) return std::nullopt;
  LoggedOp op{f[0], f[1] == "ok", std::strtod(f[2].c_str(), nullptr), f[3], f[4], f[5]};
  return op;
}

// Table 9 gives the CPF list, which is sorted, then every row of table 1 is matched to it by
// binary search to set its quota count. A table 1 row whose CPF is not in the list, or whose
// QTD_QUOTA is missing or not numeric, leaves quotas at 0. When a CPF appears twice in table 9,
// only the first of the two sorted entries gets the quotas.
std::vector<Contributor> read_contributors(Os& os, const std::string& folder) {
  using declaration_detail::field_text;
  std::vector<Contributor> out;
  // Opens the table shared and calls `each` on every row not marked deleted. A failed open or
  // close throws with the message converted from CP850. A failing go_top or skip only ends the
  // walk early and throws nothing.
  auto read = [&](const char* file, auto each) {
    auto a = Area::open(os, join_path(folder, file), Share::Shared, {});
    if (!a.ok()) throw std::runtime_error(cp850::to_utf8(a.status().message()));
    for (Status st = (*a)->go_top(); st.ok() && !(*a)->eof(); st = (*a)->skip())
      if (!(*a)->deleted()) each(**a);
    if (Status st = (*a)->close(); !st.ok()) throw std::runtime_error(cp850::to_utf8(st.message()));
  };
  read("IMP0913.DBF", [&](Area& a) { out.push_back({field_text(a, "CPF"), 0}); });
  // The sort must come before the walk of table 1, because lower_bound there relies on CPF order.
  std::sort(out.begin(), out.end(), [](const Contributor& x, const Contributor& y) { return x.cpf < y.cpf; });
  read("IMP0113.DBF", [&](Area& a) {
    const std::string cpf = field_text(a, "CPF");
    auto it = std::lower_bound(out.begin(), out.end(), cpf,
                               [](const Contributor& c, const std::string& k) { return c.cpf < k; });
    auto quotas = a.get("QTD_QUOTA");
    if (it != out.end() && it->cpf == cpf && quotas.ok() && quotas->type() == Type::N)
      it->quotas = static_cast<int>(quotas->number().to_int64());
  });
  return out;
}

}  // namespace load_detail

namespace {

using namespace load_detail;
using namespace declaration_detail;
using Steady = std::chrono::steady_clock;

// Elapsed steady-clock time in fractional milliseconds, so a change of wall clock cannot distort
// the logged figures.
double ms_since(Steady::time_point t0) {
  return std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
}

// No keyboard: a timed wait passes without a key, a wait for a key gets
// Esc; a screen that keeps asking ends the operation (reset per operation).
class EscKeys final : public KeyInput {
 public:
  // A timed wait returns nothing, as if the time ran out with no key. An untimed wait returns Esc.
  // The 201st untimed wait since the last reset throws, and guarded turns that into a failed
  // operation.
  std::optional<InputEvent> next(std::optional<Millis> timeout) override {
    if (timeout) return std::nullopt;
    if (++escapes_ > 200) throw std::runtime_error("waited for keys with no keyboard");
    return InputEvent{key::Esc};
  }
  void flush() override {}
  void reset() { escapes_ = 0; }

 private:
  int escapes_ = 0;
};

// calc_every stays at 50 unless --calc-every is given. number_option only accepts 1 or more, so
// the modulo in Worker::turn never divides by zero.
struct RunOptions {
  int worker = 0, workers = 0, seconds = 0, calc_every = 50;
  std::string log, to, folder, date;
};

// Correct only for 0-99: 7 gives "07" and 57 gives "57". Workers 1-49 and their command terminals
// 51-99 stay within that range.
std::string two_digits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// The last weekday of April of the declaration's year: quota 1 on time.
std::string default_darf_date() {
  // Starts at 30 April and steps back one day while weekday() is 1 or 7. If the 30th has weekday 7
  // and the 29th weekday 6, the date is 29/04.
  Date d = *Date::from_ymd(declaration_year(), 4, 30);
  while (d.weekday() == 1 || d.weekday() == 7) d = d - 1;
  return d.dmy();
}

// Shares the session, the Esc keys and the notes stream with run_worker. The log is opened for
// appending, so runs given the same file add to it. The batch commands are started from the
// executable that /proc/self/exe links to.
class Worker {
 public:
  Worker(Session& s, EscKeys& keys, std::ostringstream& notes, const RunOptions& o)
      : s_(s), keys_(keys), notes_(notes), o_(o), log_(o.log, std::ios::app) {
    exe_ = std::filesystem::read_symlink("/proc/self/exe").string();
  }
  bool log_ok() const { return log_.good(); }

  // own must not be empty, since both picks below divide by its size. Contributors and DARF CPFs
  // are taken in turn modulo their counts. The token is "K", the worker in two digits and the turn
  // modulo 1000000 in six: worker 3 at turn 1234567 gives "K03234567", 9 characters. Export runs
  // only after a successful save. calc runs at turn 0 and every calc_every turns after it.
  void turn(long i, const std::vector<Contributor>& own, const std::vector<std::string>& darf_cpfs) {
    const std::string& cpf = own[static_cast<std::size_t>(i) % own.size()].cpf;
    char token[16];
    std::snprintf(token, sizeof token, "K%02d%06ld", o_.worker, i % 1000000);
    if (open_and_save(cpf, token)) command("export", cpf, {"export", "--folder", o_.folder, "--to", o_.to, cpf});
    if (!darf_cpfs.empty()) {
      const std::string& d = darf_cpfs[static_cast<std::size_t>(i) % darf_cpfs.size()];
      command("darf", d, {"darf", "--folder", o_.folder, "--date", o_.date, "--quota", "1", "--print", "--to",
                          o_.log + ".darf", d});
    }
    if (i % o_.calc_every == 0) {
      std::vector<std::string> args{"calc", "--folder", o_.folder};
      for (const Contributor& c : own) args.push_back(c.cpf);
      command("calc", "", args);
    }
  }

  // What the next start of this terminal does: a save cut short completed.
  void finish() {
    // Written to the log only when it failed or when the session said something during it; guarded
    // always collects the session's text for "finish".
    LoggedOp op{"finish", true, 0, "", "", ""};
    const auto t0 = Steady::now();
    guarded(op, [&] {
      begin_declarations(s_);
      end_declarations(s_);
      return true;
    });
    op.ms = ms_since(t0);
    if (!op.ok || !op.message.empty()) write(op);
  }

 private:
  // Item 11 on `cpf`: loaded (and marked open), the two values changed,
  // the final save; a declaration not saved is left as "Ignore" leaves it.
  bool open_and_save(const std::string& cpf, const std::string& token) {
    // The stamp is taken before loading and handed to salvatudo. "open" and "save" are always
    // logged, "leave" and "close" only when they fail. end_declarations runs whatever happened
    // before it, and the return value alone decides whether turn exports.
    LoggedOp open{"open", false, 0, cpf, "", ""};
    auto t0 = Steady::now();
    const std::int64_t began = stamp(s_);
    guarded(open, [&] {
      // Sets OPCAO_1 to 11 before begin_declarations, so the load happens as item 11's does.
      s_.vars().set("OPCAO_1", Value(11));
      begin_declarations(s_);
      return load_contributor(s_, cpf);
    });
    open.ms = ms_since(t0);
    write(open);
    bool saved = false;
    if (open.ok) {
      LoggedOp save{"save", false, 0, cpf, token, ""};
      t0 = Steady::now();
      guarded(save, [&] {
        // The same token goes into both fields, so check can read back each successful save by its
        // token in tables 9 and 1.
        s_.vars().set(kMasterField, Value(token));
        s_.vars().set(kSummaryField, Value(token));
        return salvatudo(s_, true, began);
      });
      save.ms = ms_since(t0);
      write(save);
      saved = save.ok;
    }
    if (!saved) {
      LoggedOp leave{"leave", false, 0, cpf, "", ""};
      // Clears the open mark left by the load only when no save succeeded, so no contributor stays
      // marked open after a failed turn.
      guarded(leave, [&] { return clear_mark(s_, cpf).ok(); });
      if (!leave.ok) write(leave);
    }
    LoggedOp close{"close", false, 0, cpf, "", ""};
    guarded(close, [&] {
      end_declarations(s_);
      return true;
    });
    if (!close.ok) write(close);
    return saved;
  }

  // Runs `body`; the operation's outcome and what the session told meanwhile.
  template <typename F>
  void guarded(LoggedOp& op, F body) {
    // Resets the Esc count and empties the console log and notes first, so only what this body
    // produced is collected. An exception becomes a failure with an "exception: ..." prefix. The
    // collected text is appended only for failures and for "finish", so a successful operation
    // logs an empty message.
    keys_.reset();
    Console& con = s_.part<Console>();
    con.log().clear();
    notes_.str("");
    try {
      op.ok = body();
    } catch (const std::exception& e) {
      op.ok = false;
      op.message = std::string("exception: ") + e.what() + "; ";
    }
    std::string told = notes_.str();
    for (const MessageEntry& m : con.log())
      for (const std::string& l : m.lines)
        if (!trim(l).empty()) told += trim(l) + " ";
    con.log().clear();
    if (!op.ok || op.op == "finish") op.message += cp850::to_utf8(told);
  }

  // A batch command as this worker's second terminal; ok on exit status 0.
  void command(const std::string& name, const std::string& cpf, const std::vector<std::string>& args) {
    LoggedOp op{name, false, 0, cpf, "", ""};
    // Each command name has its own output file, so the failed, skipped and "korvex " lines read
    // back on failure belong to this kind of command.
    const std::string out = o_.log + "." + name + ".out";
    const auto t0 = Steady::now();
    auto st = s_.os().run(SpawnRequest(exe_, args, "", out));
    op.ms = ms_since(t0);
    // Ok only when the process was spawned, was not killed by a signal and exited with code 0.
    op.ok = st.ok() && !st->signaled && st->code == 0;
    if (!op.ok) {
      op.message = !st.ok() ? cp850::to_utf8(st.status().message())
                   : st->signaled ? "killed by signal " + std::to_string(st->code)
                                  : "exit " + std::to_string(st->code);
      std::ifstream in(out);
      for (std::string l; std::getline(in, l);)
        if (l.starts_with("korvex ") || l.find("\tfailed\t") != std::string::npos ||
            l.find("\tskipped\t") != std::string::npos)
          op.message += "; " + l;
    }
    write(op);
  }

  // Flushed after every line, so a worker stopped part way still leaves every finished operation
  // in its log.
  void write(const LoggedOp& op) {
    log_ << log_line(op) << '\n';
    log_.flush();
  }

  Session& s_;
  EscKeys& keys_;
  std::ostringstream& notes_;
  const RunOptions& o_;
  std::ofstream log_;
  std::string exe_;
};

// TERMINAL is the worker's number while start_batch runs. It becomes the number plus 50 before any
// command is spawned, and the spawned processes inherit it. Contributors are split by CPF order:
// worker K of N takes indices with i % N == K-1, so K=2 of N=4 takes 1, 5, 9 and so on. The work
// areas are closed on every path that reaches the end, including after an exception.
int run_worker(CommandIo& io, RunOptions o) {
  Os& os = posix_os();
  SystemClock clock(os);
  Session s(os, clock);
  declare_program_variables(s);
  std::ostringstream notes;
  s.part<StoreNotices>().install(std::make_unique<StreamNotices>(os, notes, "", std::deque<bool>{}, true));
  EscKeys keys;
  Console& con = s.part<Console>();
  con.attach(keys, nullptr);
  ::setenv("TERMINAL", two_digits(o.worker).c_str(), 1);
  if (o.folder.empty()) o.folder = batch_program_folder(os);
  if (o.date.empty()) o.date = default_darf_date();
  int status = 0;
  try {
    if (auto end = start_batch(s, io, "load-worker", o.folder)) {
      // A start refused says why on the screen only: written out here.
      for (const MessageEntry& m : con.log())
        for (const std::string& l : m.lines)
          if (!trim(l).empty()) io.err << "korvex load-worker: " << cp850::to_utf8(trim(l)) << '\n';
      io.err << cp850::to_utf8(notes.str()) << "korvex load-worker: start refused\n";
      con.detach();
      return *end;
    }
    // The commands run as this worker's second terminal.
    ::setenv("TERMINAL", two_digits(o.worker + 50).c_str(), 1);
    // The contributors read while no other worker holds tables 1 and 9
    // (this setup is no operation of the program: it only retries).
    std::vector<Contributor> all;
    // Up to 601 attempts 100 ms apart, about a minute, while other workers hold the tables. The
    // last runtime_error is then rethrown to the outer handler.
    for (int tries = 0; all.empty(); ++tries) {
      try {
        all = read_contributors(os, o.folder);
      } catch (const std::runtime_error&) {
        if (tries >= 600) throw;
        os.sleep_for(std::chrono::milliseconds(100));
      }
    }
    std::vector<Contributor> own;
    std::vector<std::string> darf_own, darf_any;
    for (std::size_t i = 0; i < all.size(); ++i) {
      // DARFs prefer this worker's own contributors that have at least one quota. When it has
      // none, every such contributor of the folder is used instead.
      if (all[i].quotas >= 1) darf_any.push_back(all[i].cpf);
      if (static_cast<int>(i % static_cast<std::size_t>(o.workers)) != o.worker - 1) continue;
      own.push_back(all[i]);
      if (all[i].quotas >= 1) darf_own.push_back(all[i].cpf);
    }
    // Happens when there are fewer contributors than K: 3 contributors and K=5 leaves this worker
    // with nothing to do.
    if (own.empty()) return command_failed(io, "load-worker", "no contributor of its own");
    Worker w(s, keys, notes, o);
    if (!w.log_ok()) return command_failed(io, "load-worker", "the log cannot be written: " + o.log);
    const auto deadline = Steady::now() + std::chrono::seconds(o.seconds);
    // The deadline is checked only between turns, so the last turn can run past S seconds.
    for (long i = 0; Steady::now() < deadline; ++i) w.turn(i, own, darf_own.empty() ? darf_any : darf_own);
    w.finish();
  } catch (const std::exception& e) {
    status = command_failed(io, "load-worker", e.what());
  }
  con.detach();
  if (s.has_part<WorkAreas>())
    if (Status st = s.part<WorkAreas>().close_all(); !st.ok())
      status = command_failed(io, "load-worker", "closing the tables: " + cp850::to_utf8(st.message()));
  return status;
}

// The whole value must be a decimal number from 1 to 100000, so "0", "12x" and "" are refused with
// a CommandError naming the option through args[i - 1].
int number_option(std::span<const std::string> args, std::size_t& i) {
  const std::string v = option_value(args, i);
  char* end = nullptr;
  const long n = std::strtol(v.c_str(), &end, 10);
  if (v.empty() || *end != '\0' || n < 1 || n > 100000) throw CommandError{args[i - 1] + " takes a positive number"};
  return static_cast<int>(n);
}

}  // namespace

// Every option is parsed whatever the mode, and unknown "--" words are refused. Plain words are
// converted from UTF-8 to CP850 and kept for snapshot and check. use_program_folder(dir) runs
// before the folder default is worked out.
int load_worker_command(CommandIo& io, std::span<const std::string> args) {
  if (args.empty()) throw CommandError{"run, snapshot or check is required"};
  const std::string mode = args[0];
  RunOptions o;
  std::string snapshot, dir;
  std::vector<std::string> rest;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--worker") o.worker = number_option(args, i);
    else if (a == "--workers") o.workers = number_option(args, i);
    else if (a == "--seconds") o.seconds = number_option(args, i);
    else if (a == "--calc-every") o.calc_every = number_option(args, i);
    else if (a == "--log") o.log = option_value(args, i);
    else if (a == "--to") o.to = option_value(args, i);
    else if (a == "--folder") o.folder = option_value(args, i);
    else if (a == "--date") o.date = option_value(args, i);
    else if (a == "--snapshot") snapshot = option_value(args, i);
    else if (a == "--dir") dir = option_value(args, i);
    else if (a.starts_with("--")) throw CommandError{"unknown option " + a};
    else rest.push_back(cp850::from_utf8(a));
  }
  use_program_folder(dir);
  const std::string folder = o.folder.empty() ? batch_program_folder(posix_os()) : o.folder;
  if (mode == "run") {
    // K is capped at 49 so that the command terminal K+50 stays within the two digits two_digits
    // can write.
    if (o.worker < 1 || o.worker > 49 || o.workers < o.worker || o.seconds < 1 || o.log.empty() || o.to.empty())
      throw CommandError{"run needs --worker K (1-49) --workers N (N >= K) --seconds S --log FILE --to DIR"};
    return run_worker(io, o);
  }
  if (mode == "snapshot") {
    if (rest.size() != 1) throw CommandError{"snapshot needs one FILE"};
    return snapshot_command(io, batch_program_folder(posix_os()), folder, rest[0]);
  }
  if (mode == "check") {
    if (snapshot.empty() || rest.empty()) throw CommandError{"check needs --snapshot FILE and the logs"};
    return check_command(io, batch_program_folder(posix_os()), folder, snapshot, rest);
  }
  throw CommandError{"unknown mode " + mode};
}

}  // namespace kx
