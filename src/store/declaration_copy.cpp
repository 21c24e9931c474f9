#include "store/declaration_copy.h"

#include <algorithm>
#include <chrono>

#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/os/counting_os.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "store/catalog_fields.h"
#include "store/field_values.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/waits.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/index_file.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

using namespace std::chrono_literals;

std::string wait_load() { return "Aguardando outro Terminal carregar dados..."; }
std::string wait_save() { return "Aguardando outro Terminal salvar dados..."; }

// A file of the table that is not there has nothing to sync.
Status sync_path(Os& os, const std::string& path) {
  Status st = sync_file(os, found_or(os, path));
  return st.code() == StatusCode::NotFound ? Status() : st;
}

// The table's files (table, memo, index files) put on the device.
Status sync_table(Os& os, const std::string& base, int n) {
  std::vector<std::string> paths{base + ".DBF", base + ".DBT"};
  if (const CatalogEntry* e = catalog_entry(n))
    for (const IndexSpec& ix : index_specs(*e, base))
      paths.push_back(ix.path.empty() ? index_path_of(found_or(os, base + ".DBF")) : ix.path);
  for (const std::string& p : paths)
    if (Status st = sync_path(os, p); !st.ok()) return st;
  return Status();
}

// The record numbers of the contributor's rows of `a` (deleted rows hidden),
// in the table's first order.
Result<std::vector<std::uint32_t>> rows_of(Area& a, int n, const std::string& cpf, const std::string& atv) {
  std::vector<std::uint32_t> out;
  if (Status st = a.set_order(a.order_count() > 0 ? 1 : 0); !st.ok()) return st;
  Status st = a.order_count() > 0 ? a.seek(Value(cpf)) : a.go_top();
  for (; st.ok() && !a.eof(); st = a.skip()) {
    const std::string row_cpf = text_field(a, "CPF");
    if (row_cpf != cpf) {
      if (a.order_count() > 0) break;  // past the contributor in CPF order
      continue;
    }
    if (per_activity(n) && text_field(a, "ATV_BRASIL") != atv) continue;
    out.push_back(a.recno());
  }
  if (!st.ok()) return st;
  return out;
}

// Appends `from`'s current record into `to`: the bytes as they are when both
// have one layout, field by field otherwise.
Status append_copy(Area& from, Area& to) {
  if (from.table().header().fields == to.table().header().fields) {
    auto n = to.append_record(from.record());
    return n.ok() ? Status() : n.status();
  }
  if (Status st = to.append_blank(); !st.ok()) return st;
  std::vector<std::pair<std::string, Value>> values;
  for (const auto& f : to.table().header().fields) {
    if (!from.field_index(f.name)) continue;
    auto v = from.get(f.name);
    if (!v.ok()) return v.status();
    values.emplace_back(f.name, std::move(v).value());
  }
  Status st = to.replace(values);
  if (!st.ok()) (void)to.delete_record();  // never a blank row left behind
  if (Status u = to.unlock(); st.ok()) st = u;
  return st;
}

// A new, empty work copy of table n (its earlier files and index removed).
// The Os work copies are made through: the same files, without waiting for
// the device.  A copy-out is not durable until it is complete anyway (the
// session record says "loading" until then), and a save syncs the copies
// before it says "saving".
struct ScratchOs {
  explicit ScratchOs(Session& s) : os(s.os()) { os.skip_syncs(true); }
  CountingOs os;
};

// A new work copy with its key, made and filled without syncs; the session
// opens it afterwards (its index is already there).
Result<std::unique_ptr<Area>> new_work_copy(Session& s, int n) {
  Os& os = s.os();
  const int w = table::work_copy(n);
  const std::string base = table_base_path(s, w);
  for (const std::string& p : {base + ".DBF", base + ".DBT", base + ".CDX"})
    if (file_exists(os, p))
      if (Status st = delete_file(os, found_or(os, p)); !st.ok()) return st;
  return Area::create(s.part<ScratchOs>().os, base + ".DBF", table_decl(n)->fields, Share::Exclusive,
                      index_specs(*catalog_entry(w), base));
}

// The work copy's rows of `cpf`, in the order the folder keeps them.
Result<std::vector<std::uint32_t>> work_rows(Area& w, int n, const std::string& cpf, const std::string& atv) {
  std::vector<std::pair<std::string, std::uint32_t>> rows;
  Status st = w.go_top();
  for (; st.ok() && !w.eof(); st = w.skip()) {
    if (text_field(w, "CPF") != cpf) continue;  // only the contributor's rows are ever written
    if (per_activity(n) && text_field(w, "ATV_BRASIL") != atv) continue;  // what was deleted, no more
    std::string order;
    if (n == table::Incomes) {
      auto d = w.get("DT_LC");
      order = d.ok() && d->type() == Type::D ? d->date().stored() : std::string();
    } else if (n == table::Payments) {
      auto c = w.get("I6_3");
      char buf[16];
      std::snprintf(buf, sizeof buf, "%06lld", c.ok() ? static_cast<long long>(c->number().to_int64()) : 0LL);
      order = buf;
    }
    rows.emplace_back(order, w.recno());
  }
  if (!st.ok()) return st;
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::uint32_t> out;
  for (const auto& r : rows) out.push_back(r.second);
  return out;
}

// Assets and debts take the numbers 10, 20, 30 ... in line order.
Status renumber(Area& w, std::string_view field) {
  // In line order (the copy's own key), whatever order a list left active.
  const std::size_t active = w.order();
  if (Status st = w.set_order(w.order_count() > 0 ? 1 : 0); !st.ok()) return st;
  std::vector<std::uint32_t> order;
  Status st = w.go_top();
  for (; st.ok() && !w.eof(); st = w.skip()) order.push_back(w.recno());
  (void)w.set_order(active);
  if (!st.ok()) return st;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (st = w.go_to(order[i]); !st.ok()) return st;
    if (st = w.replace(field, Value(new_line_number(static_cast<long>(i + 1)))); !st.ok()) return st;
  }
  return w.go_top();
}

std::string terminal(Session& s) { return store_var(s, "NUSU"); }

// The save journal of terminal `nn` in the folder of declarations: written
// and synced under the hold of table 1 before a save's first folder write,
// removed after its last.  A redo runs only while its own journal is there;
// a later save of the same contributor removes it (the later save wins).
std::string journal_path(Session& s, const std::string& nn) {
  return join_path(folder_path(s, Folder::Data), "KXSAVE" + nn + ".TXT");
}

// A completed save's journal removed for good.
Status remove_journal(Session& s, const std::string& journal) {
  if (Status st = delete_file(s.os(), journal); !st.ok()) return st;
  return s.os().sync_dir(folder_path(s, Folder::Data).empty() ? "." : folder_path(s, Folder::Data));
}

// The journals of the folder naming `cpf` (any terminal).
std::vector<std::string> journals_of(Session& s, const std::string& cpf) {
  std::vector<std::string> out;
  const std::string dir = folder_path(s, Folder::Data);
  auto names = list_matching(s.os(), dir.empty() ? "." : dir, "KXSAVE??.TXT");
  if (!names.ok()) return out;
  for (const std::string& name : *names) {
    auto text = read_file(s.os(), join_path(dir, name));
    if (text.ok() && text->find(cpf) != std::string::npos) out.push_back(join_path(dir, name));
  }
  return out;
}

}  // namespace

bool terminal_running(Session& s, const std::string& nn) {
  const CatalogEntry* e = catalog_entry(table::FolderList);
  const std::string path = join_path(folder_path(s, Folder::Program), e->file(nn)) + ".DBF";
  if (!file_exists(s.os(), path)) return false;
  auto probe = Table::open(s.os(), found_or(s.os(), path), Share::Shared);
  if (probe.ok()) {
    (void)(*probe)->close();
    return false;
  }
  return probe.status().code() == StatusCode::Busy;
}

namespace {

// Writes table 9's row of `cpf` from work copy 29's row, in place under its
// record lock (or appended); NUSUAT as `marker` says.
enum class Marker { KeepOthersElseOurs, Keep, ClearOurs };
Status write_master(Session& s, Area* master, const std::string& cpf, Area* copy, Marker marker) {
  const std::string us = terminal(s);
  if (!seek_or_append(s, master, Value(cpf), "CPF", 5).ok())
    return Status(StatusCode::Busy, "save", master->table().path(), 0, "the contributor's row could not be locked");
  std::vector<std::pair<std::string, Value>> values;
  const std::string now = text_field(*master, "NUSUAT");
  if (copy) {
    for (const auto& f : master->table().header().fields) {
      if (f.name == "NUSUAT" || !copy->field_index(f.name)) continue;
      auto v = copy->get(f.name);
      if (!v.ok()) {
        (void)master->unlock();
        return v.status();
      }
      values.emplace_back(f.name, std::move(v).value());
    }
    values.emplace_back("CPF", Value(cpf));  // a copy never changes the key
  }
  switch (marker) {
    case Marker::KeepOthersElseOurs:
      if (now.empty() || now == us || !terminal_running(s, now)) values.emplace_back("NUSUAT", Value(us));
      break;
    case Marker::ClearOurs:
      if (now == us) values.emplace_back("NUSUAT", Value(""));
      break;
    case Marker::Keep:
      break;
  }
  Status st = values.empty() ? Status() : master->replace(values);
  if (Status u = master->unlock(); st.ok()) st = u;
  return st;
}

// Deletes the contributor's rows of folder table `t` and appends the work
// copy's (the caller holds `t` alone).
Status replace_rows(Session& s, Area& t, int n, Area& w, const std::string& cpf, const std::string& atv) {
  auto old = rows_of(t, n, cpf, atv);
  if (!old.ok()) return old.status();
  for (std::uint32_t r : *old) {
    if (Status st = t.go_to(r); !st.ok()) return st;
    if (Status st = t.delete_record(); !st.ok()) return st;
  }
  auto rows = work_rows(w, n, cpf, atv);
  if (!rows.ok()) return rows.status();
  for (std::uint32_t r : *rows) {
    if (Status st = w.go_to(r); !st.ok()) return st;
    if (Status st = append_copy(w, t); !st.ok()) return st;
  }
  (void)s;
  return t.flush();
}

}  // namespace

std::string_view to_string(SessionState st) {
  switch (st) {
    case SessionState::Loading: return "loading";
    case SessionState::Open: return "open";
    case SessionState::Saving: return "saving";
    case SessionState::Closed: return "closed";
  }
  return "closed";
}

std::string session_record_path(Session& s) {
  return join_path(folder_path(s, Folder::Work), "TMP_SES" + terminal(s) + ".TXT");
}

Result<std::optional<SessionRecord>> read_session_record(Session& s) {
  auto text = read_file(s.os(), found_or(s.os(), session_record_path(s)));
  if (!text.ok()) {
    if (text.status().code() == StatusCode::NotFound) return std::optional<SessionRecord>();
    return text.status();
  }
  std::vector<std::string> lines(1);
  for (char c : *text) {
    if (c == '\n') lines.emplace_back();
    else if (c != '\r') lines.back() += c;
  }
  if (lines.size() < 4)
    return Status(StatusCode::Corruption, "read", session_record_path(s), 0, "session record cut short");
  SessionRecord r;
  if (lines[0] == "loading") r.state = SessionState::Loading;
  else if (lines[0] == "open") r.state = SessionState::Open;
  else if (lines[0] == "saving") r.state = SessionState::Saving;
  else if (lines[0] == "closed") r.state = SessionState::Closed;
  else return Status(StatusCode::Corruption, "read", session_record_path(s), 0, "unknown session state " + lines[0]);
  r.cpf = lines[1];
  r.folder = lines[2];
  r.atv = lines[3];
  return std::optional<SessionRecord>(r);
}

Status write_session_record(Session& s, const SessionRecord& r) {
  const std::string text =
      std::string(to_string(r.state)) + "\r\n" + r.cpf + "\r\n" + r.folder + "\r\n" + r.atv + "\r\n";
  return replace_file(s.os(), found_or(s.os(), session_record_path(s)), text);
}

const std::vector<int>& session_tables() {
  static const std::vector<int> tables = [] {
    std::vector<int> t;
    for (int n = table::FirstDeclaration; n <= table::LastDeclaration; ++n)
      if (n != table::CashBook) t.push_back(n);
    return t;
  }();
  return tables;
}

bool per_activity(int n) { return n >= table::RuralResult && n <= table::RuralCashBook; }

Result<std::unique_ptr<Area>> hold_folder_table(Session& s, int n, std::string_view waiting) {
  Os& os = s.os();
  const CatalogEntry* e = catalog_entry(n);
  const std::string base = table_base_path(s, n);
  if (!file_exists(os, base + ".DBF"))
    if (Status st = cria(s, n, base); !st.ok()) return st;
  Result<std::unique_ptr<Area>> held = Status(StatusCode::Busy, "open", base + ".DBF");
  WaitPlan plan;
  plan.forever = true;
  plan.step = 1000ms;
  plan.waiting = std::string(waiting);
  plan.kept = true;
  // Table 1 is held for every load and save of the folder: turns are fair.
  if (n == table::Summary) plan.turn_file = join_path(folder_of(base).empty() ? "." : folder_of(base), "KXVEZ.LCK");
  (void)wait_for(s, plan, [&] {
    held = Area::open(os, found_or(os, base + ".DBF"), n == table::Contributors ? Share::Shared : Share::Exclusive,
                      index_specs(*e, base));
    return held.ok() ? Status() : held.status();
  });  // `held` holds the outcome
  return held;
}

namespace {
// Folder table `n` for a copy-out or write-back: table 1 is the gate the
// caller already holds; any other is held now, in `held`.
Result<Area*> folder_table(Session& s, int n, Area& gate, std::unique_ptr<Area>& held, std::string_view waiting) {
  if (n == table::Summary) return &gate;
  auto h = hold_folder_table(s, n, waiting);
  if (!h.ok()) return h.status();
  held = std::move(h).value();
  return held.get();
}
}  // namespace

void close_work_copies(Session& s) {
  WorkAreas& wa = s.part<WorkAreas>();
  for (int n : session_tables()) (void)wa.close(table::work_copy(n));
}

Status open_work_copies(Session& s) {
  for (int n : session_tables()) {
    const int w = table::work_copy(n);
    OpenSpec spec = catalog_spec(*catalog_entry(w), table_base_path(s, w), true);
    if (Status st = abrearq(s, spec); !st.ok()) return st;
  }
  return Status();
}

namespace {
// A new work copy of table n holding the contributor's rows of `from`, closed.
Status copy_into_new(Session& s, int n, Area& from, const std::string& cpf, const std::string& atv) {
  auto rows = rows_of(from, n, cpf, atv);
  if (!rows.ok()) return rows.status();
  auto copy = new_work_copy(s, n);
  if (!copy.ok()) return copy.status();
  for (std::uint32_t row : *rows) {
    if (Status st = from.go_to(row); !st.ok()) return st;
    if (Status st = append_copy(from, **copy); !st.ok()) return st;
  }
  return (*copy)->close();
}
}  // namespace

Status copy_out(Session& s, const std::string& cpf, const std::string& atv,
                const std::function<void(int)>& progress) {
  auto rec = read_session_record(s);
  // A record that cannot be read says nothing: loading goes on and writes it anew.
  if (!rec.ok() && rec.status().code() != StatusCode::Corruption) return rec.status();
  if (rec.ok() && *rec && (*rec)->state == SessionState::Saving)
    return Status(StatusCode::Busy, "load", session_record_path(s), 0,
                  std::string("a gravação do CPF "_cp) + (*rec)->cpf +
                      std::string(" não terminou: recupere-a com F4 e salve"_cp));
  auto gate = hold_folder_table(s, table::Summary, wait_load());
  if (!gate.ok()) return gate.status();
  // Another terminal's save of this contributor that did not finish: the
  // folder holds half of it until that terminal completes it.
  for (const std::string& j : journals_of(s, cpf))
    if (TIRA_DIR(j) != TIRA_DIR(journal_path(s, terminal(s))))
      return Status(StatusCode::Busy, "load", cpf, 0,
                    std::string("a gravação desse contribuinte ficou incompleta no terminal "_cp) +
                        TIRA_DIR(j).substr(6, 2) + std::string(": inicie o programa naquele terminal para concluí-la"_cp));
  close_work_copies(s);
  SessionRecord r{SessionState::Loading, cpf, store_var(s, "LOCARQ"), atv};
  if (Status st = write_session_record(s, r); !st.ok()) return st;
  int copied = 0;
  for (int n : session_tables()) {
    std::unique_ptr<Area> held;
    auto table_area = folder_table(s, n, **gate, held, wait_load());
    if (!table_area.ok()) return table_area.status();
    Area* from = *table_area;
    if (Status st = copy_into_new(s, n, *from, cpf, atv); !st.ok()) return st;
    if (held)
      if (Status st = held->close(); !st.ok()) return st;
    if (progress) progress(++copied);
  }
  if (Status st = (*gate)->close(); !st.ok()) return st;
  if (Status st = open_work_copies(s); !st.ok()) return st;
  r.state = SessionState::Open;
  return write_session_record(s, r);
}

Status write_back(Session& s, const std::string& cpf, const std::string& atv, const WriteBack& how) {
  if (trim(cpf).empty()) return Status(StatusCode::Invalid, "save", "", 0, "no contributor (blank CPF)");
  Os& os = s.os();
  WorkAreas& wa = s.part<WorkAreas>();
  auto copy = [&](int n) { return wa.area(table::work_copy(n)); };
  for (int n : session_tables())
    if (!copy(n)) return Status(StatusCode::Invalid, "save", "", 0, "work copy of table " + std::to_string(n) + " not open");
  if (Status st = renumber(*copy(table::Assets), "I7_0"); !st.ok()) return st;
  if (Status st = renumber(*copy(table::Debts), "I8_0"); !st.ok()) return st;
  // The work copies on the device before the record says "saving": from
  // then on they are what a redo writes.
  for (int n : session_tables()) {
    if (Status st = copy(n)->flush(); !st.ok()) return st;
    if (Status st = sync_table(os, table_base_path(s, table::work_copy(n)), table::work_copy(n)); !st.ok()) return st;
  }
  if (how.only != 0) {
    // One table alone never takes the place of a whole save not finished.
    auto rec = read_session_record(s);
    if (rec.ok() && *rec && (*rec)->state == SessionState::Saving)
      return Status(StatusCode::Busy, "save", cpf, 0,
                    std::string("a gravação anterior não terminou: salve a declaração inteira"_cp));
  }
  SessionRecord r{SessionState::Saving, cpf, store_var(s, "LOCARQ"), atv};
  if (Status st = write_session_record(s, r); !st.ok()) return st;

  auto gate = hold_folder_table(s, table::Summary, wait_save());
  if (!gate.ok()) return gate.status();
  // A redo only while its own journal is there: a save of this contributor
  // made since by any terminal has removed it, and that later save stands.
  const std::string journal = journal_path(s, terminal(s));
  if (how.redo) {
    auto there = read_file(os, found_or(os, journal));
    if (!there.ok() || there->find(cpf) == std::string::npos)
      return Status(StatusCode::Busy, "save", cpf, 0, "superseded");
  }
  // This save's journal first; then a whole save supersedes the unfinished
  // ones of this contributor (one table written alone does not).
  if (Status st = replace_file(os, journal, terminal(s) + "\r\n" + cpf + "\r\n"); !st.ok()) return st;
  if (how.only == 0)
    for (const std::string& stale : journals_of(s, cpf))
      if (TIRA_DIR(stale) != TIRA_DIR(journal))
        if (Status st = delete_file(os, stale); !st.ok()) return st;
  // The master row first: a save that cannot write it stops before the rest.
  if (how.only == 0) {
    auto master = hold_folder_table(s, table::Contributors, wait_save());
    if (!master.ok()) return master.status();
    Area* w = copy(table::Contributors);
    if (Status st = w->go_top(); !st.ok()) return st;
    Status st = write_master(s, master->get(), cpf, w->eof() ? nullptr : w, Marker::KeepOthersElseOurs);
    if (Status c = (*master)->close(); st.ok()) st = c;
    if (!st.ok()) return st;
    if (st = sync_table(os, table_base_path(s, table::Contributors), table::Contributors); !st.ok()) return st;
  }
  for (int n : session_tables()) {
    if (n == table::Contributors) continue;
    if (how.only != 0 && n != how.only) continue;
    if (how.only == 0 && per_activity(n) && !how.rural) continue;
    // Rural copies being reloaded (no activity recorded) are not written:
    // the folder holds what they held.
    if (per_activity(n) && atv.empty()) continue;
    std::unique_ptr<Area> held;
    auto table_area = folder_table(s, n, **gate, held, wait_save());
    if (!table_area.ok()) return table_area.status();
    Area* to = *table_area;
    store_notices(s).bottom("Salvando IMP" + nn(n));
    Status st = replace_rows(s, *to, n, *copy(n), cpf, atv);
    if (held)
      if (Status c = held->close(); st.ok()) st = c;
    if (st.ok()) st = sync_table(os, table_base_path(s, n), n);
    if (!st.ok()) return st;
  }
  store_notices(s).bottom("");
  // The last steps, in an order a start reads whatever stops them: the
  // record leaves "saving" once every row is on the device and before the
  // journal goes, so a journal found beside a record that is not "saving"
  // names a save that completed (and is removed), and a record "saving"
  // without its journal a save that wrote nothing or was superseded since.
  Status st = (*gate)->flush();
  if (st.ok()) st = sync_table(os, table_base_path(s, table::Summary), table::Summary);
  r.state = how.final && how.only == 0 ? SessionState::Closed : SessionState::Open;
  if (st.ok()) st = write_session_record(s, r);
  if (st.ok()) st = remove_journal(s, journal);
  if (Status c = (*gate)->close(); st.ok()) st = c;
  if (!st.ok()) return st;
  // The marker last: nobody copies a half-written contributor unwarned.  (A
  // crash just before leaves this terminal's own mark; its next start,
  // finding the record "closed", clears it.)
  if (how.final && how.only == 0) {
    auto master = hold_folder_table(s, table::Contributors, wait_save());
    if (!master.ok()) return master.status();
    st = write_master(s, master->get(), cpf, nullptr, Marker::ClearOurs);
    if (Status c = (*master)->close(); st.ok()) st = c;
    // The save itself is complete: a mark left behind is this terminal's
    // own, which it knows, and `korvex markers` shows.
    if (!st.ok()) {
      store_notices(s).bottom(st.message());
      st = Status();
    }
  }
  return st;
}

namespace {
Status set_mark(Session& s, const std::string& cpf, Marker marker) {
  auto master = hold_folder_table(s, table::Contributors, wait_load());
  if (!master.ok()) return master.status();
  Status st = (*master)->seek(Value(cpf));
  if (st.ok() && (*master)->found()) st = write_master(s, master->get(), cpf, nullptr, marker);
  if (Status c = (*master)->close(); st.ok()) st = c;
  return st;
}
}  // namespace

Status mark_open(Session& s, const std::string& cpf) { return set_mark(s, cpf, Marker::KeepOthersElseOurs); }
Status clear_mark(Session& s, const std::string& cpf) { return set_mark(s, cpf, Marker::ClearOurs); }

Result<OpenMark> open_mark(Session& s, const std::string& cpf) {
  auto master = hold_folder_table(s, table::Contributors, wait_load());
  if (!master.ok()) return master.status();
  OpenMark m;
  Status st = (*master)->seek(Value(cpf));
  if (st.ok() && (*master)->found()) m.terminal = text_field(**master, "NUSUAT");
  if (Status c = (*master)->close(); st.ok()) st = c;
  if (!st.ok()) return st;
  if (!m.terminal.empty()) m.running = m.terminal == terminal(s) || terminal_running(s, m.terminal);
  return m;
}

Result<OpenMark> claim_mark(Session& s, const std::string& cpf) {
  auto master = hold_folder_table(s, table::Contributors, wait_load());
  if (!master.ok()) return master.status();
  Area& m = **master;
  OpenMark prior;
  Status st = m.set_order(1);
  if (st.ok()) st = m.seek(Value(cpf));
  if (st.ok() && m.found()) {
    if (!rec_lock_in(s, &m, 5).ok()) {
      st = Status(StatusCode::Busy, "lock", m.table().path(), 0, "the contributor's row could not be locked");
    } else {
      // Read and written under the one lock: of two terminals opening the
      // contributor together, the second sees the first's mark.
      prior.terminal = text_field(m, "NUSUAT");
      const std::string us = terminal(s);
      prior.running = !prior.terminal.empty() && prior.terminal != us && terminal_running(s, prior.terminal);
      if (!prior.running) st = m.replace("NUSUAT", Value(us));
      if (Status u = m.unlock(); st.ok()) st = u;
    }
  }
  if (Status c = m.close(); st.ok()) st = c;
  if (!st.ok()) return st;
  return prior;
}

Status restore_mark(Session& s, const std::string& cpf, const OpenMark& prior) {
  auto master = hold_folder_table(s, table::Contributors, wait_load());
  if (!master.ok()) return master.status();
  Area& m = **master;
  Status st = m.set_order(1);
  if (st.ok()) st = m.seek(Value(cpf));
  if (st.ok() && m.found()) {
    if (!rec_lock_in(s, &m, 5).ok()) {
      st = Status(StatusCode::Busy, "lock", m.table().path(), 0, "the contributor's row could not be locked");
    } else {
      if (text_field(m, "NUSUAT") == terminal(s)) st = m.replace("NUSUAT", Value(prior.terminal));
      if (Status u = m.unlock(); st.ok()) st = u;
    }
  }
  if (Status c = m.close(); st.ok()) st = c;
  return st;
}

Result<std::vector<MarkedContributor>> list_marks(Session& s) {
  if (!file_exists(s.os(), table_base_path(s, table::Contributors) + ".DBF"))
    return Status(StatusCode::NotFound, "open", table_base_path(s, table::Contributors) + ".DBF", 0,
                  "no contributor master in this folder");
  auto master = hold_folder_table(s, table::Contributors, wait_load());
  if (!master.ok()) return master.status();
  Area& m = **master;
  std::vector<MarkedContributor> out;
  Status st = m.set_order(0);
  for (st = st.ok() ? m.go_top() : st; st.ok() && !m.eof(); st = m.skip()) {
    const std::string nusu = text_field(m, "NUSUAT");
    if (nusu.empty()) continue;
    out.push_back({text_field(m, "CPF"), text_field(m, "NOMECONTR"), nusu, false, false});
  }
  if (Status c = m.close(); st.ok()) st = c;
  if (!st.ok()) return st;
  for (MarkedContributor& c : out) {
    c.running = terminal_running(s, c.terminal);
    auto text = read_file(s.os(), found_or(s.os(), journal_path(s, c.terminal)));
    c.pending = text.ok() && text->find(c.cpf) != std::string::npos;
  }
  return out;
}

Result<std::vector<std::string>> clear_stale_marks(Session& s) {
  auto marks = list_marks(s);
  if (!marks.ok()) return marks.status();
  std::vector<std::string> cleared;
  auto master = hold_folder_table(s, table::Contributors, wait_load());
  if (!master.ok()) return master.status();
  Area& m = **master;
  Status st;
  for (const MarkedContributor& c : *marks) {
    if (c.running || c.pending) continue;
    if (st = m.set_order(1); !st.ok()) break;
    if (st = m.seek(Value(c.cpf)); !st.ok()) break;
    if (!m.found() || !rec_lock_in(s, &m, 5).ok()) continue;
    // Still the same terminal's mark, now that the row is locked.
    if (text_field(m, "NUSUAT") == c.terminal) {
      st = m.replace("NUSUAT", Value(""));
      if (st.ok()) cleared.push_back(c.cpf);
    }
    if (Status u = m.unlock(); st.ok()) st = u;
    if (!st.ok()) break;
  }
  if (Status c = m.close(); st.ok()) st = c;
  if (!st.ok()) return st;
  return cleared;
}

namespace {
// What a save or load of this terminal that was cut short after its last
// folder write, or before its first, left in the folder the record names:
// the journal of a completed save, and this terminal's mark on the
// contributor when no copies of it wait for F4 (a final save completed, a
// load never finished).
Status tidy_after_session(Session& s, const SessionRecord& r) {
  Status st;
  if (const std::string journal = journal_path(s, terminal(s)); file_exists(s.os(), journal))
    st = remove_journal(s, found_or(s.os(), journal));
  const bool copies_wait = r.state == SessionState::Open || r.state == SessionState::Saving;
  if (st.ok() && !copies_wait && !trim(r.cpf).empty() &&
      file_exists(s.os(), table_base_path(s, table::Contributors) + ".DBF"))
    st = set_mark(s, r.cpf, Marker::ClearOurs);
  return st;
}
}  // namespace

Status complete_pending_save(Session& s, void (*announce)(Session&, const std::string& cpf)) {
  auto rec = read_session_record(s);
  if (!rec.ok()) return rec.status().code() == StatusCode::Corruption ? Status() : rec.status();
  if (!*rec) return Status();
  SessionRecord r = **rec;
  const std::string kept_folder = store_var(s, "LOCARQ");
  s.vars().set("LOCARQ", Value(r.folder));
  if (r.state != SessionState::Saving) {
    Status st = tidy_after_session(s, r);
    s.vars().set("LOCARQ", Value(kept_folder));
    return st;
  }
  Status st;
  // Nothing is created for a redo: the folder, its tables 1 and 9 and every
  // work copy must be there (an unmounted share is not an empty folder).
  for (const std::string& needed :
       {table_base_path(s, table::Summary) + ".DBF", table_base_path(s, table::Contributors) + ".DBF"})
    if (st.ok() && !file_exists(s.os(), needed))
      st = Status(StatusCode::NotFound, "save", needed, 0, "the folder of the interrupted save is not reachable");
  for (int n : session_tables())
    if (st.ok() && !file_exists(s.os(), table_base_path(s, table::work_copy(n)) + ".DBF"))
      st = Status(StatusCode::NotFound, "save", table_base_path(s, table::work_copy(n)) + ".DBF", 0,
                  "a work copy of the interrupted save is missing");
  if (st.ok()) {
    if (announce) announce(s, r.cpf);
    st = open_work_copies(s);
    if (st.ok()) st = write_back(s, r.cpf, r.atv, WriteBack{.final = true, .rural = true, .redo = true});
    close_work_copies(s);
    if (st.code() == StatusCode::Busy && st.message().find("superseded") != std::string::npos) {
      // Saved since by another terminal: the copies wait for F4.
      r.state = SessionState::Open;
      (void)write_session_record(s, r);
    }
  }
  s.vars().set("LOCARQ", Value(kept_folder));
  return st;
}

}  // namespace kx

namespace kx {

std::string loaded_activity(Session& s) {
  auto rec = read_session_record(s);
  const std::string cpf = trim(store_var(s, "CPF"));
  if (rec.ok() && *rec && (*rec)->cpf == cpf) return (*rec)->atv;
  const std::string var = trim(store_var(s, "ATV_BRASIL"));
  return var.empty() ? "S" : var;
}

Status rural_tables_free(Session& s, std::string_view waiting) {
  auto gate = hold_folder_table(s, table::Summary, waiting);
  if (!gate.ok()) return gate.status();
  std::vector<std::unique_ptr<Area>> held;
  for (int n = table::RuralResult; n <= table::RuralCashBook; ++n) {
    auto a = hold_folder_table(s, n, waiting);
    if (!a.ok()) return a.status();
    held.push_back(std::move(a).value());
  }
  for (auto& a : held)
    if (Status st = a->close(); !st.ok()) return st;
  return (*gate)->close();
}

Status reload_rural(Session& s, const std::string& cpf, const std::string& atv, std::string_view waiting) {
  auto rec = read_session_record(s);
  if (!rec.ok()) return rec.status();
  if (!*rec || (*rec)->cpf != cpf || (*rec)->state != SessionState::Open)
    return Status(StatusCode::Invalid, "reload", cpf, 0, "no open session of this contributor");
  SessionRecord r = **rec;
  // All or nothing: table 1 (no save meets half a reload) and the five
  // rural tables are held before any copy is touched.
  auto gate = hold_folder_table(s, table::Summary, waiting);
  if (!gate.ok()) return gate.status();
  std::vector<std::pair<int, std::unique_ptr<Area>>> held;
  for (int n = table::RuralResult; n <= table::RuralCashBook; ++n) {
    auto a = hold_folder_table(s, n, waiting);
    if (!a.ok()) return a.status();
    held.emplace_back(n, std::move(a).value());
  }
  // While the copies are remade they belong to no activity: a crash now
  // leaves the folder's rural rows as they are.
  r.atv.clear();
  if (Status st = write_session_record(s, r); !st.ok()) return st;
  WorkAreas& wa = s.part<WorkAreas>();
  for (auto& [n, from] : held) {
    (void)wa.close(table::work_copy(n));
    if (Status st = copy_into_new(s, n, *from, cpf, atv); !st.ok()) return st;
    const int w = table::work_copy(n);
    // On the device before the session record names their activity.
    if (Status st = sync_table(s.os(), table_base_path(s, w), w); !st.ok()) return st;
    if (Status st = abrearq(s, catalog_spec(*catalog_entry(w), table_base_path(s, w), true)); !st.ok()) return st;
  }
  for (auto& [n, a] : held)
    if (Status st = a->close(); !st.ok()) return st;
  if (Status st = (*gate)->close(); !st.ok()) return st;
  r.atv = atv;
  return write_session_record(s, r);
}

}  // namespace kx
