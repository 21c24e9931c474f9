// korvex calc: the declarations of a folder recomputed as a final save does, the summaries stored and listed.
#include "tax/calc_command.h"

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>

#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/os/files.h"
#include "platform/os/os.h"
#include "platform/os/paths.h"
#include "platform/os/system_clock.h"
#include "shell/identifiers.h"
#include "shell/session_vars.h"
#include "store/catalog_fields.h"
#include "store/declaration_copy.h"
#include "store/folders.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"
#include "tax/calc.h"
#include "domain/computation.h"

namespace kx::tax {

const char* const kCalcUsage =
    "Usage: korvex calc [--folder DIR] [--dir PROGRAM] [--dry-run] [CPF ...]\n"
    "Recomputes the declarations of the folder DIR (default: the terminal's current folder)\n"
    "as a final save does, and stores the summary in tables 1 and 9. Without a CPF every\n"
    "contributor, in CPF order. One line per contributor on standard output:\n"
    "CPF, model, total tax due, balance (negative: refund), quotas x value, and whether\n"
    "the stored result was \"igual\" or \"alterado\" (\"protegida\": its status locks it against\n"
    "changes, so it is never written). --dry-run writes nothing. A contributor open on a\n"
    "terminal, changed meanwhile or unknown is skipped (exit status 1).\n"
    "PROGRAM is the program folder (else KVHOME, else the current folder).\n";

namespace {

using Fields = std::vector<std::pair<std::string, Value>>;

// Waits for tables and rows held elsewhere without a box, up to a limit.
class DeadlineNotices final : public kx::Notices {
 public:
  DeadlineNotices(Os& os, int seconds) : os_(os), left_(std::chrono::seconds(seconds)) {}
  void bottom(std::string_view) override {}
  void kept(std::string_view) override {}
  void close_kept() override {}
  void message(std::string_view) override {}
  bool ask(const std::vector<std::string>&) override { return false; }
  bool escape_within(std::chrono::milliseconds wait) override {
    if (left_ <= std::chrono::milliseconds(0)) return true;
    os_.sleep_for(wait);
    left_ -= wait;
    return false;
  }
  void reset(int seconds) { left_ = std::chrono::seconds(seconds); }

 private:
  Os& os_;
  std::chrono::milliseconds left_;
};

Value field(Area& a, std::string_view name) {
  auto v = a.get(name);
  return v.ok() ? std::move(v).value() : Value();
}

// The figures a row of table 9 or 1 holds (table 1 read last wins, as loading does).
void read_figures(Figures& f, Area& a) {
  for (int i = 0; i < static_cast<int>(Num::Count); ++i) {
    const Num n = static_cast<Num>(i);
    if (a.field_index(name_of(n))) {
      const Value v = field(a, name_of(n));
      if (v.type() == Type::N) f[n] = v.number();
    }
  }
  for (int i = 0; i < static_cast<int>(Txt::Count); ++i) {
    const Txt t = static_cast<Txt>(i);
    if (a.field_index(name_of(t))) {
      const Value v = field(a, name_of(t));
      if (v.is_text()) f[t] = rtrim(v.text());
    }
  }
  for (int i = 0; i < static_cast<int>(Dat::Count); ++i) {
    const Dat d = static_cast<Dat>(i);
    if (a.field_index(name_of(d))) {
      const Value v = field(a, name_of(d));
      if (v.type() == Type::D) f[d] = v.date();
    }
  }
}

// The values of the figures named as fields of table `n`.
Fields field_values(int n, const Figures& f) {
  static const auto names = [] {
    std::map<int, std::set<std::string>> m;
    for (int t : {table::Summary, table::Contributors})
      for (const auto& fd : table_decl(t)->fields) m[t].insert(fd.name);
    return m;
  }();
  const std::set<std::string>& known = names.at(n);
  Fields out;
  auto add = [&](std::string_view name, Value v) {
    if (known.count(std::string(name))) out.emplace_back(std::string(name), std::move(v));
  };
  for (int i = 0; i < static_cast<int>(Num::Count); ++i) add(name_of(static_cast<Num>(i)), Value(f[static_cast<Num>(i)]));
  for (int i = 0; i < static_cast<int>(Txt::Count); ++i) add(name_of(static_cast<Txt>(i)), Value(f[static_cast<Txt>(i)]));
  return out;
}

// What a final save stores of the figures into a row of table `n`.
Fields stored_fields(int n, const Figures& f) {
  Fields out = field_values(n, f);
  if (n == table::Contributors) {
    for (auto& [name, value] : out) {
      // The master keeps the withholding of holder and dependents together.
      if (name == "I13_27") value = Value(f[line(27)] + f[line(28)]);
      // Kept within their fields.
      if (name == "INDGAS") value = Value(std::clamp(f[Num::INDGAS], Decimal::of(-9999, 2), Decimal(999)));
      if (name == "SALDO") value = Value(std::max(f[Num::SALDO], Decimal::of(-9999999999, 2)));
    }
    out.emplace_back("NRQUOTA", Value(f[Num::QTD_QUOTA]));
    out.emplace_back("DFQUOTA", Value(f[line(37)]));
  }
  return out;
}

bool same(const Value& a, const Value& b) {
  if (a.type() == Type::N && b.type() == Type::N) return a.number() == b.number();
  if (a.is_text() && b.is_text()) return rtrim(a.text()) == rtrim(b.text());
  return a == b;
}

std::string plain(const Decimal& d) { return d.with_scale(2).to_string(); }

struct Contributor {
  std::string cpf;
  std::string summary_record, master_record;  // as read, to see a change meanwhile
  Figures f;
  Rows rows;
  Fields was_summary, was_master;  // the values on disk of the fields written
  std::vector<std::vector<std::string>> notices;
  bool was_same = false;
  bool locked = false;  // its status locks it against changes: shown, never written
  Fields summary, master;
};

// Holds folder table `table` as a save does; a table that is not there is
// not created (nothing is written on its account): NotFound.
Result<std::unique_ptr<Area>> hold(Session& s, DeadlineNotices& n, int table, int seconds) {
  if (!file_exists(s.os(), table_base_path(s, table) + ".DBF") &&
      !file_exists(s.os(), found_or(s.os(), table_base_path(s, table) + ".DBF")))
    return Status(StatusCode::NotFound, "calc", table_base_path(s, table) + ".DBF", 0, "no such table");
  n.reset(seconds);
  auto a = hold_folder_table(s, table, "");
  if (a.ok() && (*a)->order_count() > 0) (void)(*a)->set_order(1);
  return a;
}

bool seek_cpf(Area& a, const std::string& cpf) {
  return a.seek(Value(cpf)).ok() && a.found() && !a.eof() && rtrim(field(a, "CPF").text()) == cpf;
}

// The status that locks a declaration against changes (the office's STATRAVA); 0 for none.
int locking_status(Session& s) {
  int locking = 0;
  if (abertura(s, table::Office).ok())
    if (Area* office = s.part<WorkAreas>().area(table::Office); office && office->go_top().ok() && !office->eof()) {
      const Value st = field(*office, "STATRAVA");
      if (st.type() == Type::N) locking = static_cast<int>(st.number().to_int64());
    }
  (void)s.part<WorkAreas>().close(table::Office);
  return locking;
}

// Whether every value of `now` equals the one of the same field in `was`.
bool same_fields(const Fields& now, const Fields& was) {
  std::map<std::string, const Value*> disk;
  for (const auto& [name, value] : was) disk[name] = &value;
  bool all = true;
  for (const auto& [name, value] : now)
    if (auto d = disk.find(name); d == disk.end() || !same(*d->second, value)) all = false;
  return all;
}

// One recalculation: the contributors read under the hold on table 1, computed in memory, written under the
// hold again, and reported.
struct Recalc {
  Session& s;
  DeadlineNotices& notices;
  const CalcOptions& options;
  std::ostream& err;
  int locking = 0;  // the office's locking status (0: none)
  int skipped = 0;
  std::vector<Contributor> people{};
  std::map<std::string, std::size_t> by_cpf{};
  std::set<std::string> not_written{};

  void skip(const std::string& cpf, std::string_view why) {
    err << cpf << ": skipped: " << why << '\n';
    ++skipped;
  }
  Result<std::unique_ptr<Area>> hold_table(int table) { return hold(s, notices, table, options.lock_seconds); }

  Status read();
  void take(Area& m, Area& summary, const std::string& cpf);
  Status read_details();
  void compute_all(Date today);
  Status write();
  bool write_one(Contributor& c, Area& m, Area& summary);
  void report(std::ostream& out) const;
};

// Reading: the rows of every contributor, under the hold on table 1.
Status Recalc::read() {
  auto master = hold_table(table::Contributors);
  if (!master.ok()) return master.status();
  Area& m = **master;
  std::vector<std::string> wanted;
  if (options.cpfs.empty()) {
    for (Status st = m.go_top(); st.ok() && !m.eof(); st = m.skip()) wanted.push_back(rtrim(field(m, "CPF").text()));
  } else {
    for (const std::string& c : options.cpfs) wanted.push_back(c);
  }
  auto gate = hold_table(table::Summary);
  if (!gate.ok()) return gate.status();
  Area& summary = **gate;
  for (const std::string& cpf : wanted) take(m, summary, cpf);
  if (Status st = read_details(); !st.ok()) return st;
  (void)summary.close();
  (void)m.close();
  return Status();
}

// The contributor's figures from table 1 and the summary, with the values stored there to compare.
void Recalc::take(Area& m, Area& summary, const std::string& cpf) {
  if (by_cpf.count(cpf)) return;
  if (!seek_cpf(m, cpf)) {
    skip(cpf, "unknown CPF");
    return;
  }
  if (const std::string t = rtrim(field(m, "NUSUAT").text()); !t.empty()) {
    skip(cpf, "open on terminal " + t);
    return;
  }
  if (!seek_cpf(summary, cpf)) {
    skip(cpf, "no row in the declaration summary (IMP0113)");
    return;
  }
  Contributor c;
  c.cpf = cpf;
  const Value status = field(m, "ESTATUS");
  c.locked = locking != 0 && status.type() == Type::N && status.number() == Decimal(locking);
  Figures disk_master, disk_summary;
  read_figures(disk_master, m);
  read_figures(disk_summary, summary);
  c.was_master = field_values(table::Contributors, disk_master);
  c.was_master.emplace_back("NRQUOTA", field(m, "NRQUOTA"));
  c.was_master.emplace_back("DFQUOTA", field(m, "DFQUOTA"));
  c.was_summary = field_values(table::Summary, disk_summary);
  read_figures(c.f, m);
  read_figures(c.f, summary);
  c.summary_record = summary.record();
  c.master_record = m.record();
  by_cpf[cpf] = people.size();
  people.push_back(std::move(c));
}

// The detail rows, each table read once.
Status Recalc::read_details() {
  for (int n : {table::Incomes, table::Dependents, table::Payments}) {
    auto t = hold_table(n);
    if (!t.ok() && t.status().code() == StatusCode::NotFound) continue;  // no rows of that kind
    if (!t.ok()) return t.status();
    Area& a = **t;
    (void)a.set_order(0);
    for (Status st = a.go_top(); st.ok() && !a.eof(); st = a.skip()) {
      auto it = by_cpf.find(rtrim(field(a, "CPF").text()));
      if (it == by_cpf.end()) continue;
      Rows& r = people[it->second].rows;
      if (n == table::Incomes) r.incomes.push_back(income_row(a));
      else if (n == table::Dependents) r.persons.push_back(person_row(a));
      else r.payments.push_back(payment_row(a));
    }
    (void)a.close();
  }
  return Status();
}

// Computing, in memory.
void Recalc::compute_all(Date today) {
  for (Contributor& c : people) {
    const Outcome o = compute(c.f, c.rows, today);
    c.notices = o.notices.messages;
    c.summary = stored_fields(table::Summary, c.f);
    c.master = stored_fields(table::Contributors, c.f);
    // The same as stored when every value a save writes equals the one there.
    c.was_same = same_fields(c.summary, c.was_summary) && same_fields(c.master, c.was_master);
    c.was_summary.clear();
    c.was_master.clear();
  }
}

// Writing, under the hold on table 1 again.
Status Recalc::write() {
  auto master = hold_table(table::Contributors);
  if (!master.ok()) return master.status();
  auto gate = hold_table(table::Summary);
  if (!gate.ok()) return gate.status();
  Area& m = **master;
  Area& summary = **gate;
  for (Contributor& c : people)
    if (!write_one(c, m, summary)) not_written.insert(c.cpf);
  (void)summary.close();
  (void)m.close();
  return Status();
}

// Stores the contributor's computed fields unless another terminal has it or saved it meanwhile; false when it
// was skipped (told on the error stream).  A declaration locked against changes is left as it is.
bool Recalc::write_one(Contributor& c, Area& m, Area& summary) {
  if (!seek_cpf(m, c.cpf)) {
    skip(c.cpf, "unknown CPF");
    return false;
  }
  if (c.locked) return true;  // locked against changes: shown, never written
  notices.reset(options.lock_seconds);
  if (!rec_lock_in(s, &m, options.lock_seconds).ok()) {
    skip(c.cpf, "its master row is locked by another terminal");
    return false;
  }
  (void)m.reread();
  bool ok = true;
  if (const std::string t = rtrim(field(m, "NUSUAT").text()); !t.empty()) {
    skip(c.cpf, "open on terminal " + t);
    ok = false;
  } else if (m.record() != c.master_record || !seek_cpf(summary, c.cpf) || summary.record() != c.summary_record) {
    // A terminal saved it meanwhile: its values stand.
    skip(c.cpf, "changed meanwhile");
    ok = false;
  }
  if (ok) {
    Status w = summary.lock_record();
    if (w.ok()) w = summary.replace(c.summary);
    (void)summary.unlock();
    if (w.ok()) w = m.replace(c.master);
    if (!w.ok()) {
      skip(c.cpf, cp850::to_utf8(w.message()));
      ok = false;
    }
  }
  (void)m.unlock();
  return ok;
}

// One line per contributor written (or left locked), its notices before it on the error stream.
void Recalc::report(std::ostream& out) const {
  for (const Contributor& c : people) {
    if (not_written.count(c.cpf)) continue;  // skipped: told on the error stream
    for (const auto& lines : c.notices) {
      err << c.cpf << ":";
      for (const std::string& l : lines) err << ' ' << cp850::to_utf8(rtrim(l));
      err << '\n';
    }
    const Figures& f = c.f;
    std::string quotas;
    if (f[line(36)].sign() > 0 && f[line(36)] < minimum_payable()) quotas = "não pagar";
    else quotas = std::to_string(f.quotas()) + "x" + plain(f[line(37)]);
    out << c.cpf << '\t' << (f.simplified() ? "simplificado" : "completo") << '\t' << plain(f[line(26)]) << '\t'
        << plain(f[Num::IMPPGRE]) << '\t' << quotas << '\t' << (c.locked ? "protegida" : c.was_same ? "igual" : "alterado") << '\n';
  }
}

}  // namespace

Result<int> recalculate(Os& os, Clock& clock, const CalcOptions& options, std::ostream& out, std::ostream& err) {
  Session s(os, clock);
  declare_program_variables(s);
  Vars& v = s.vars();
  v.set("NUSU", Value("00"));
  v.set("ARQDEF", Value(BAR_DIR(BAR_FORA(options.program))));
  v.set("LOCARQ", Value(BAR_DIR(BAR_FORA(options.folder))));
  v.set("LOCTRAB", Value(BAR_DIR(BAR_FORA(options.program))));
  auto owned = std::make_unique<DeadlineNotices>(os, options.lock_seconds);
  DeadlineNotices& notices = *owned;
  s.part<StoreNotices>().install(std::move(owned));
  s.part<WorkAreas>().set_hide_deleted(true);

  Recalc run{s, notices, options, err, locking_status(s)};
  if (Status st = run.read(); !st.ok()) return st;
  run.compute_all(clock.today());
  if (options.after_reading) options.after_reading();
  if (!options.dry_run && !run.people.empty())
    if (Status st = run.write(); !st.ok()) return st;
  run.report(out);
  return run.skipped > 0 ? 1 : 0;
}

Status recompute_folder(Os& os, Clock& clock, const std::string& program, const std::string& folder) {
  std::ostringstream out, err;
  CalcOptions o;
  o.program = program;
  o.folder = folder;
  auto r = recalculate(os, clock, o, out, err);
  if (!r.ok()) return r.status();
  if (*r != 0) return Status(StatusCode::Busy, "calc", folder, 0, err.str());
  return Status();
}

int calc_command(CommandIo& io, std::span<const std::string> args) {
  CalcOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--dry-run") o.dry_run = true;
    else if (a == "--folder" || a == "--dir") {
      if (i + 1 >= args.size()) throw CommandError{a + " takes a folder"};
      (a == "--folder" ? o.folder : o.program) = cp850::from_utf8(args[++i]);
    } else if (a.starts_with("--")) throw CommandError{"unknown option " + a};
    else {
      if (a.size() != 11 || a.find_first_not_of("0123456789") != std::string::npos)
        throw CommandError{"not a CPF (11 digits): " + a};
      o.cpfs.push_back(a);
    }
  }
  Os& os = posix_os();
  if (o.program.empty()) {
    auto home = os.env("KVHOME");
    auto cwd = os.current_dir();
    o.program = home && !home->empty() ? *home : cwd.ok() ? *cwd : std::string(".");
  }
  if (!is_program_folder(os, BAR_FORA(o.program))) {
    using namespace kx::literals;
    io.err << "korvex calc: " << cp850::to_utf8(S("pasta do programa não encontrada: use --dir ou KVHOME"_cp)) << '\n';
    return 2;
  }
  SystemClock clock(os);
  if (o.folder.empty()) {
    // The terminal's current folder, from its configuration row.
    Session s(os, clock);
    declare_program_variables(s);
    // The terminal is TERMINAL's; without it, the only terminal configured.
    const auto env = os.env("TERMINAL");
    std::string terminal = env ? trim(*env) : "";
    if (terminal.size() == 1) terminal = "0" + terminal;
    s.vars().set("ARQDEF", Value(BAR_DIR(BAR_FORA(o.program))));
    std::vector<std::pair<std::string, std::string>> rows;  // terminal, folder
    if (file_exists(os, join_path(BAR_FORA(o.program), "CONFIG.DBF")) && abertura(s, table::Configuration).ok())
      if (Area* c = s.part<WorkAreas>().area(table::Configuration))
        for (Status st = c->go_top(); st.ok() && !c->eof(); st = c->skip())
          rows.emplace_back(rtrim(field(*c, "NRO_TERM").text()), rtrim(field(*c, "ROTADOANO").text()));
    (void)s.part<WorkAreas>().close_all();
    bool has_row = false;
    for (const auto& [nro, folder] : rows)
      if (terminal.empty() ? rows.size() == 1 : nro == terminal) {
        o.folder = folder;
        has_row = true;
      }
    // A terminal with no row yet: the program folder's own data, as its first start would take.
    if (!has_row && (!terminal.empty() || rows.empty())) o.folder = BAR_FORA(o.program);
    if (o.folder.empty()) {
      io.err << "korvex calc: no current folder known for "
             << (terminal.empty() ? std::string("the terminal (set TERMINAL)") : "terminal " + terminal)
             << ": give --folder\n";
      return 2;
    }
  }
  const std::string master = join_path(BAR_FORA(o.folder), declaration_base(table::Contributors) + ".DBF");
  if (!folder_exists(os, BAR_FORA(o.folder)) || !file_exists(os, master)) {
    io.err << "korvex calc: no declarations in " << cp850::to_utf8(o.folder) << '\n';
    return 2;
  }
  auto r = recalculate(os, clock, o, io.out, io.err);
  if (!r.ok()) {
    io.err << "korvex calc: " << cp850::to_utf8(r.status().message()) << '\n';
    return 2;
  }
  return *r;
}

}  // namespace kx::tax
