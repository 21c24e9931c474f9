#include "store/reference_tables.h"

#include <algorithm>
#include <map>

#include "platform/core/cp850.h"
#include "platform/core/text.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "store/catalog_fields.h"
#include "store/table_paths.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/index_file.h"

namespace kx {
namespace {

std::string dbf_of(Os& os, const std::string& base) { return found_or(os, base + ".DBF"); }

Status fail(const std::string& text) { return Status(StatusCode::Invalid, "", "", 0, text); }

std::vector<std::string> split(std::string_view text, char sep) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == sep) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

std::string file_name(int table) {
  const CatalogEntry* e = catalog_entry(table);
  return e ? e->base : std::string();
}

std::string iso(Date d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
  return buf;
}

// Whether the file is there; an error of the file system is an error, never
// "missing" (a table is only ever created where there surely is none).
Result<bool> present(Os& os, const std::string& path) {
  auto st = os.stat(found_or(os, path));
  if (!st.ok()) return st.status().code() == StatusCode::NotFound ? Result<bool>(false) : Result<bool>(st.status());
  return st->exists;
}

// The bytes of a whole record holding `row`'s values in the columns named
// by `columns` (all when empty); the other fields as `base` has them.
Result<std::string> record_of(Area& area, const TableDecl& decl, const RefRow& row,
                              const std::vector<std::string>& columns, std::string base) {
  const dbf::Header& h = area.table().header();
  for (std::size_t i = 0; i < decl.fields.size() && i < row.size(); ++i) {
    if (!columns.empty() && std::find(columns.begin(), columns.end(), decl.fields[i].name) == columns.end())
      continue;
    auto k = h.find(decl.fields[i].name);
    if (!k) return Status(StatusCode::Corruption, "", "", 0, "field " + decl.fields[i].name + " missing");
    const dbf::FieldDef& f = h.fields[*k];
    auto bytes = dbf::encode_field(f, row[i]);
    if (!bytes.ok()) return bytes.status();
    base.replace(f.offset, static_cast<std::size_t>(f.width), *bytes);
  }
  return base;
}

// The current record of `area`, a value per field of the declared structure.
Result<RefRow> current_row(Area& area, const TableDecl& decl) {
  RefRow row;
  for (const auto& f : decl.fields) {
    auto v = area.get(f.name);
    if (!v.ok()) return v.status();
    row.push_back(std::move(v).value());
  }
  return row;
}

// Every row of the table at `base` (deleted rows left out), a value per
// field of its declared structure.
Result<std::vector<RefRow>> read_rows(Os& os, const std::string& base, int table) {
  const TableDecl* decl = table_decl(table);
  auto a = Area::open(os, dbf_of(os, base), Share::Shared, {});
  if (!a.ok()) return a.status();
  Area& area = **a;
  std::vector<RefRow> rows;
  Status st = area.go_top();
  for (; st.ok() && !area.eof(); st = area.skip()) {
    auto row = current_row(area, *decl);
    if (!row.ok()) {
      st = row.status();
      break;
    }
    rows.push_back(std::move(row).value());
  }
  if (Status c = area.close(); st.ok()) st = c;
  if (!st.ok()) return st;
  return rows;
}

std::vector<std::pair<std::string, Value>> pairs_of(const TableDecl& decl, const RefRow& row) {
  std::vector<std::pair<std::string, Value>> out;
  for (std::size_t i = 0; i < decl.fields.size() && i < row.size(); ++i)
    if (!row[i].is_empty()) out.emplace_back(decl.fields[i].name, row[i]);
  return out;
}

// The index files of the table at `base`, as the catalogue declares them.
std::vector<std::string> index_files(Os& os, const std::string& base, int table) {
  std::vector<std::string> out;
  if (const CatalogEntry* e = catalog_entry(table))
    for (const IndexSpec& ix : index_specs(*e, base))
      out.push_back(ix.path.empty() ? index_path_of(dbf_of(os, base)) : found_or(os, ix.path));
  return out;
}

// Opens the table alone with its indexes, which builds the missing ones.
Status build_indexes(Os& os, const std::string& base, int table) {
  const CatalogEntry* e = catalog_entry(table);
  if (!e || e->indexes.empty()) return Status();
  auto a = Area::open(os, dbf_of(os, base), Share::Exclusive, index_specs(*e, base));
  if (!a.ok()) return a.status();
  return (*a)->close();
}

Status write_origins(Os& os, const std::string& folder, const std::vector<RefOrigin>& list) {
  std::string text;
  for (const RefOrigin& o : list)
    text += o.file + ";" + o.origin + ";" + std::to_string(o.year) + ";" + o.date + "\r\n";
  return replace_file(os, found_or(os, join_path(folder, kOriginsFile)), text);
}

// Records where table `table`'s rows came from (the caller holds the turn).
// A file of origins that cannot be read is not rewritten: the marks of the
// other tables would be lost with it.
Status record_origin(Os& os, const std::string& folder, int table, std::string origin, int year, Date today) {
  auto list = read_origins(os, folder);
  if (!list.ok()) return list.status();
  const std::string file = file_name(table);
  std::erase_if(*list, [&](const RefOrigin& o) { return cp850::upper(o.file) == cp850::upper(file); });
  std::replace(origin.begin(), origin.end(), ';', ',');  // the separator of the file
  list->push_back({file, std::move(origin), year, iso(today)});
  std::sort(list->begin(), list->end(), [](const RefOrigin& a, const RefOrigin& b) { return a.file < b.file; });
  return write_origins(os, folder, *list);
}

const RefOrigin* origin_of(const std::vector<RefOrigin>& list, int table) {
  const std::string file = cp850::upper(file_name(table));
  for (const RefOrigin& o : list)
    if (cp850::upper(o.file) == file) return &o;
  return nullptr;
}

bool has_memo(const TableDecl& decl) {
  return std::any_of(decl.fields.begin(), decl.fields.end(), [](const dbf::FieldDef& f) { return f.type == 'M'; });
}

// Replaces the table at `base` with `rows`, recording `origin` first: held
// alone meanwhile (Busy, naming it, when another terminal has it open),
// indexes built again.  The caller holds the creation turn.
Status replace_table(Os& os, const std::string& folder, const std::string& base, int table,
                     const std::vector<RefRow>& rows, const std::string& origin, int year, Date today) {
  const std::string name = file_name(table);
  std::unique_ptr<Area> held;
  auto there = present(os, base + ".DBF");
  if (!there.ok()) return there.status();
  if (*there) {
    auto a = Area::open(os, dbf_of(os, base), Share::Exclusive, {});
    if (a.ok()) {
      held = std::move(a).value();
    } else if (a.status().code() == StatusCode::Busy) {
      return Status(StatusCode::Busy, "", "", 0, name + " is open on another terminal; close it there and try again");
    } else if (a.status().code() != StatusCode::Corruption && a.status().code() != StatusCode::NotFound) {
      return a.status();
    }
    // A damaged table, or one without its memo file, opens nowhere: it is
    // replaced as it is, which is what mends it.
  }
  // The origin first: a table whose swap was cut short is never taken for
  // the delivered one by a later refresh.
  if (Status st = record_origin(os, folder, table, origin, year, today); !st.ok()) return st;
  // The old index files describe the old rows: gone before the new table
  // is in place, so nobody opens the new rows through them.
  for (const std::string& ix : index_files(os, base, table))
    if (file_exists(os, ix))
      if (Status st = delete_file(os, ix); !st.ok()) return st;
  Status st = write_reference_table(os, base, table, rows, true);
  if (held) {
    if (Status c = held->close(); st.ok()) st = c;
  }
  // A terminal that opened the new table first builds its indexes itself.
  if (st.ok())
    if (Status b = build_indexes(os, base, table); !b.ok() && b.code() != StatusCode::Busy) st = b;
  return st;
}

// Ends what an interrupted write left at `base` (the caller holds the
// turn).  A table with a memo file is put in place memo first: when only
// the scratch table is left, its memo file is already in place and the
// table, synced before either move, follows it.  Anything else left is an
// unfinished scratch copy and goes.
Status finish_scratch(Os& os, const std::string& base, int table) {
  const std::string scratch = base + "~";
  auto dbf = present(os, scratch + ".DBF");
  if (!dbf.ok()) return dbf.status();
  auto dbt = present(os, scratch + ".DBT");
  if (!dbt.ok()) return dbt.status();
  if (*dbf && !*dbt && has_memo(*table_decl(table))) {
    Status st = os.rename(found_or(os, scratch + ".DBF"), found_or(os, base + ".DBF"));
    if (st.ok()) st = os.sync_dir(folder_of(base).empty() ? "." : folder_of(base));
    return st;
  }
  for (const char* ext : {".DBF", ".DBT", ".CDX"})
    if (file_exists(os, scratch + ext)) (void)os.unlink(found_or(os, scratch + ext));
  return Status();
}

}  // namespace

std::string reference_base(const std::string& folder, int table) { return join_path(folder, file_name(table)); }

Status write_reference_table(Os& os, const std::string& base, int table, const std::vector<RefRow>& rows,
                             bool replace) {
  const TableDecl* decl = table_decl(table);
  if (!decl) return fail("table " + std::to_string(table) + " has no structure");
  const std::string scratch = base + "~";
  if (Status st = finish_scratch(os, base, table); !st.ok()) return st;
  if (!replace) {
    // A table put in place by an interrupted write is there now.
    auto there = present(os, base + ".DBF");
    if (!there.ok()) return there.status();
    if (*there) return Status();
  }
  {
    auto a = Area::create(os, scratch + ".DBF", decl->fields, Share::Exclusive);
    if (!a.ok()) return a.status();
    Area& area = **a;
    Status st;
    for (const RefRow& row : rows) {
      if (st = area.append_blank(); !st.ok()) break;
      if (auto p = pairs_of(*decl, row); !p.empty())
        if (st = area.replace(p); !st.ok()) break;
    }
    if (Status c = area.close(); st.ok()) st = c;
    if (!st.ok()) {
      for (const char* ext : {".DBF", ".DBT"}) (void)os.unlink(scratch + ext);
      return st;
    }
  }
  const bool memo = has_memo(*decl);
  Status st = sync_file(os, scratch + ".DBF", SyncKind::All);
  if (st.ok() && memo) st = sync_file(os, scratch + ".DBT", SyncKind::All);
  if (st.ok() && !replace) {
    // Another terminal's table came first (or the file system cannot say):
    // it stays.
    auto there = present(os, base + ".DBF");
    if (!there.ok() || *there) {
      for (const char* ext : {".DBF", ".DBT"}) (void)os.unlink(scratch + ext);
      return there.ok() ? Status() : there.status();
    }
  }
  // The memo file goes first: a table is never in place without it.
  if (st.ok() && memo) st = os.rename(scratch + ".DBT", found_or(os, base + ".DBT"));
  if (st.ok()) st = os.rename(scratch + ".DBF", found_or(os, base + ".DBF"));
  if (st.ok()) st = os.sync_dir(folder_of(base).empty() ? "." : folder_of(base));
  if (!st.ok() && file_exists(os, scratch + ".DBT"))  // nothing moved yet
    for (const char* ext : {".DBF", ".DBT"}) (void)os.unlink(scratch + ext);
  return st;
}

Status create_shipped_table(Os& os, const std::string& base, int table, Date today) {
  const RefRows* rows = shipped_rows(table);
  const std::string folder = folder_of(base).empty() ? "." : folder_of(base);
  if (!rows) return Status(StatusCode::NotFound, "create", base + ".DBF", 0, "no rows delivered for it");
  auto turn = creation_turn(os, base);
  if (!turn.ok()) return turn.status();
  auto there = present(os, base + ".DBF");
  if (!there.ok()) return there.status();
  if (*there) return finish_scratch(os, base, table);
  if (Status st = write_reference_table(os, base, table, rows->rows, false); !st.ok()) return st;
  // The table is in place; a missing mark only makes `ref list` say
  // "unrecorded".
  (void)record_origin(os, folder, table, "delivered", rows->year, today);
  return Status();
}

Status finish_reference_writes(Os& os, const std::string& folder) {
  for (const ShippedSource& src : shipped_sources()) {
    const std::string base = reference_base(folder, src.table);
    if (!file_exists(os, base + "~.DBF") && !file_exists(os, base + "~.DBT")) continue;
    auto turn = creation_turn(os, base);
    if (!turn.ok()) return turn.status();
    if (Status st = finish_scratch(os, base, src.table); !st.ok()) return st;
  }
  return Status();
}

Result<int> complete_check_messages(Os& os, const std::string& folder) {
  const RefRows* shipped = shipped_rows(table::CheckMessages);
  const std::string base = reference_base(folder, table::CheckMessages);
  if (!shipped || !file_exists(os, base + ".DBF")) return 0;
  // Under the turn, so that two terminals starting together add each code once.
  auto turn = creation_turn(os, base);
  if (!turn.ok()) return turn.status();
  const CatalogEntry* e = catalog_entry(table::CheckMessages);
  auto a = Area::open(os, dbf_of(os, base), Share::Shared, index_specs(*e, base));
  if (!a.ok()) return a.status().code() == StatusCode::Busy ? Result<int>(0) : Result<int>(a.status());
  Area& area = **a;
  std::map<std::string, bool> have;
  const TableDecl* decl = table_decl(table::CheckMessages);
  Status st = area.set_order(0);
  for (st = st.ok() ? area.go_top() : st; st.ok() && !area.eof(); st = area.skip()) {
    auto code = area.get("CODERR");
    if (!code.ok()) {
      st = code.status();
      break;
    }
    have[code->number().int_part().to_string()] = true;
  }
  int added = 0;
  const std::string blank = dbf::blank_record(area.table().header());
  for (const RefRow& r : shipped->rows) {
    if (!st.ok()) break;
    if (have.contains(row_key(table::CheckMessages, r))) continue;
    auto rec = record_of(area, *decl, r, {}, blank);
    if (!rec.ok()) {
      st = rec.status();
      break;
    }
    auto n = area.append_record(*rec);
    if (!n.ok()) st = n.status();
    else ++added;
  }
  if (Status c = area.close(); st.ok()) st = c;
  if (!st.ok()) return st;
  return added;
}

Result<std::vector<RefOrigin>> read_origins(Os& os, const std::string& folder) {
  std::vector<RefOrigin> out;
  auto text = read_file(os, found_or(os, join_path(folder, kOriginsFile)));
  if (!text.ok()) {
    if (text.status().code() == StatusCode::NotFound) return out;
    return text.status();
  }
  for (const std::string& line : split(*text, '\n')) {
    std::string l = rtrim(line);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    // FILE;origin;year;date: the origin is what lies between the first and
    // the last two separators.
    const std::size_t first = l.find(';'), last = l.rfind(';');
    const std::size_t middle = last == std::string::npos || last == 0 ? std::string::npos : l.rfind(';', last - 1);
    if (first == std::string::npos || middle == std::string::npos || middle <= first) continue;
    out.push_back({l.substr(0, first), l.substr(first + 1, middle - first - 1),
                   std::atoi(l.substr(middle + 1, last - middle - 1).c_str()), l.substr(last + 1)});
  }
  return out;
}

namespace {
// For what is only shown: an unreadable file of origins shows no origin.
std::vector<RefOrigin> origins_or_none(Os& os, const std::string& folder) {
  auto o = read_origins(os, folder);
  return o.ok() ? std::move(o).value() : std::vector<RefOrigin>{};
}
}  // namespace

std::vector<RefListing> list_reference_tables(Os& os, const std::string& folder) {
  std::vector<RefListing> out;
  const std::vector<RefOrigin> origins = origins_or_none(os, folder);
  for (int n = 41; n <= table::Last; ++n) {
    const TableDecl* decl = table_decl(n);
    if (!decl || decl->supply == Supply::Program) continue;
    RefListing l;
    l.table = n;
    l.file = file_name(n) + ".DBF";
    const std::string base = reference_base(folder, n);
    if (file_exists(os, base + ".DBF"))
      if (auto rows = read_rows(os, base, n); rows.ok()) l.rows = static_cast<std::uint32_t>(rows->size());
    if (const RefOrigin* o = origin_of(origins, n)) {
      l.origin = cp850::to_utf8(o->origin);
      l.year = o->year;
    } else if (!l.rows) {
      l.origin = "missing";
    } else {
      l.origin = "unrecorded";
    }
    if (!l.rows && file_exists(os, base + ".DBF")) l.origin = "unreadable";
    out.push_back(std::move(l));
  }
  return out;
}

int reference_table_named(std::string_view name) {
  const std::string want = cp850::upper(trim(name));
  for (int n = 41; n <= table::Last; ++n) {
    const TableDecl* decl = table_decl(n);
    if (!decl || decl->supply == Supply::Program) continue;
    if (cp850::upper(file_name(n)) == want || std::to_string(n) == want) return n;
  }
  return 0;
}

namespace {

// Merges `rows` into the kept table at `base` by key: new keys appended,
// rows that differ in the columns the file gave reported (and those columns
// overwritten when asked).  The caller holds the creation turn.
Status merge_rows(Os& os, const std::string& base, int table, const RefRows& file, bool overwrite,
                  std::vector<std::string>& report) {
  const TableDecl* decl = table_decl(table);
  const CatalogEntry* e = catalog_entry(table);
  auto a = Area::open(os, dbf_of(os, base), Share::Shared, index_specs(*e, base));
  if (!a.ok()) return a.status();
  Area& area = **a;
  auto given = [&](std::size_t i) {
    return file.columns.empty() ||
           std::find(file.columns.begin(), file.columns.end(), decl->fields[i].name) != file.columns.end();
  };
  // The table's rows by key, with their record numbers.
  std::map<std::string, std::pair<std::uint32_t, RefRow>> have;
  Status st = area.set_order(0);
  for (st = st.ok() ? area.go_top() : st; st.ok() && !area.eof(); st = area.skip()) {
    auto row = current_row(area, *decl);
    if (!row.ok()) {
      st = row.status();
      break;
    }
    std::string key = row_key(table, *row);
    have.emplace(std::move(key), std::make_pair(area.recno(), std::move(row).value()));
  }
  int added = 0, differing = 0, changed = 0;
  const std::string blank = dbf::blank_record(area.table().header());
  for (const RefRow& row : file.rows) {
    if (!st.ok()) break;
    const std::string key = row_key(table, row);
    auto it = have.find(key);
    if (it == have.end()) {
      // One write: the row never exists half-made.
      auto rec = record_of(area, *decl, row, {}, blank);
      if (!rec.ok()) {
        st = rec.status();
        break;
      }
      auto n = area.append_record(*rec);
      if (!n.ok()) {
        st = n.status();
        break;
      }
      ++added;
      continue;
    }
    const RefRow& old = it->second.second;
    bool same = true;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (!given(i)) continue;
      const Value& x = row[i];
      const Value& y = old[i];
      if (!(x.is_text() && y.is_text() ? rtrim(x.text()) == rtrim(y.text()) : x == y)) same = false;
    }
    if (same) continue;
    ++differing;
    report.push_back("  " + cp850::to_utf8(key) + (overwrite ? ": replaced by the file's row" : ": differs, kept"));
    if (!overwrite) continue;
    if (st = area.go_to(it->second.first); !st.ok()) break;
    if (st = area.lock_record(); !st.ok()) break;
    std::vector<std::pair<std::string, Value>> values;
    for (std::size_t i = 0; i < decl->fields.size(); ++i)
      if (given(i)) values.emplace_back(decl->fields[i].name, row[i]);
    st = area.replace(values);
    if (Status u = area.unlock(); st.ok()) st = u;
    if (st.ok()) ++changed;
  }
  if (Status c = area.close(); st.ok()) st = c;
  report.push_back(file_name(table) + ": " + std::to_string(added) + " new row(s), " + std::to_string(differing) +
                   " differing" +
                   (overwrite ? ", " + std::to_string(changed) + " replaced" : std::string(" (kept; --overwrite replaces them)")));
  return st;
}

}  // namespace

Status refresh_reference(Os& os, const std::string& folder, int only, const RefOptions& options, Date today,
                         std::vector<std::string>& report) {
  Status result;
  for (const ShippedSource& src : shipped_sources()) {
    const int n = src.table;
    if (only != 0 && n != only) continue;
    const TableDecl* decl = table_decl(n);
    const RefRows* rows = shipped_rows(n);
    const std::string base = reference_base(folder, n);
    const std::string name = file_name(n);
    if (!rows || decl->supply == Supply::Imported) {
      if (only != 0) report.push_back(name + ": comes only by `korvex ref import " + name + "`");
      continue;
    }
    auto there = present(os, base + ".DBF");
    if (!there.ok()) {
      report.push_back(name + ": " + cp850::to_utf8(there.status().message()));
      if (result.ok()) result = there.status();
      continue;
    }
    if (!*there) {
      Status st = create_shipped_table(os, base, n, today);
      report.push_back(name + (st.ok() ? ": created" : ": " + cp850::to_utf8(st.message())));
      if (result.ok()) result = st;
      continue;
    }
    if (decl->supply == Supply::Kept) {
      // The office's rows: never rewritten; what it lacks of ours is listed.
      auto have = read_rows(os, base, n);
      if (!have.ok()) {
        report.push_back(name + ": " + cp850::to_utf8(have.status().message()));
        if (result.ok()) result = have.status();
        continue;
      }
      std::map<std::string, bool> keys;
      for (const RefRow& r : *have) keys[row_key(n, r)] = true;
      std::vector<std::string> lacking;
      for (const RefRow& r : rows->rows)
        if (!keys.contains(row_key(n, r))) lacking.push_back(cp850::to_utf8(row_key(n, r)));
      if (lacking.empty()) {
        report.push_back(name + ": kept (the office's rows)");
      } else {
        std::string list;
        for (const auto& k : lacking) list += (list.empty() ? "" : ", ") + k;
        report.push_back(name + ": kept (the office's rows); it lacks the delivered rows " + list);
      }
      continue;
    }
    auto turn = creation_turn(os, base);
    if (!turn.ok()) return turn.status();
    auto origins = read_origins(os, folder);
    if (!origins.ok()) return origins.status();
    if (const RefOrigin* o = origin_of(*origins, n); o && o->imported() && !options.force) {
      report.push_back(name + ": kept (" + cp850::to_utf8(o->origin) + " on " + o->date +
                       "; --force rewrites it from the delivered list)");
      continue;
    }
    Status st = replace_table(os, folder, base, n, rows->rows, "delivered", rows->year, today);
    report.push_back(name + (st.ok() ? ": rewritten with " + std::to_string(rows->rows.size()) + " row(s)"
                                     : ": " + cp850::to_utf8(st.message())));
    if (result.ok()) result = st;
  }
  return result;
}

Status import_reference(Os& os, const std::string& folder, int table, std::string_view csv_utf8,
                        const std::string& source_name, const RefOptions& options, Date today,
                        std::vector<std::string>& report) {
  const TableDecl* decl = table_decl(table);
  if (!decl || decl->supply == Supply::Program || table == table::HelpTexts)
    return fail("no import for table " + std::to_string(table));
  auto decoded = decode_reference_csv(table, csv_utf8, TitleLine::Optional);
  if (!decoded.ok()) return decoded.status();
  std::vector<RefRow>& rows = decoded->rows;
  const std::string base = reference_base(folder, table);
  const std::string name = file_name(table);
  if (table == table::Municipalities) {
    // The states come first, named "SP - São Paulo" with a blank state.
    std::vector<RefRow> states;
    for (const State& s : brazilian_states())
      states.push_back({Value(std::string(s.code) + " - " + cp850::from_utf8(s.name)), Value(""), Value("")});
    rows.insert(rows.begin(), states.begin(), states.end());
  }
  auto turn = creation_turn(os, base);
  if (!turn.ok()) return turn.status();
  auto there = present(os, base + ".DBF");
  if (!there.ok()) return there.status();
  if (decl->supply == Supply::Kept && *there) return merge_rows(os, base, table, *decoded, options.overwrite, report);
  const std::string origin = decl->supply == Supply::Kept ? "delivered" : "imported:" + TIRA_DIR(source_name);
  Status st = replace_table(os, folder, base, table, rows, origin, decoded->year, today);
  if (st.ok()) report.push_back(name + ": " + std::to_string(rows.size()) + " row(s) imported");
  return st;
}

Result<std::string> export_reference(Os& os, const std::string& folder, int table, bool shipped) {
  const TableDecl* decl = table_decl(table);
  if (!decl || decl->supply == Supply::Program || table == table::HelpTexts)
    return fail("no export for table " + std::to_string(table));
  RefRows out;
  out.table = table;
  if (shipped) {
    const RefRows* rows = shipped_rows(table);
    if (!rows) return Status(StatusCode::NotFound, "", "", 0, file_name(table) + " has no delivered rows");
    out = *rows;
  } else {
    const std::string base = reference_base(folder, table);
    if (!file_exists(os, base + ".DBF"))
      return Status(StatusCode::NotFound, "", "", 0, std::string("Arquivo ") + file_name(table) + std::string(" não localizado!"_cp));
    auto rows = read_rows(os, base, table);
    if (!rows.ok()) return rows.status();
    out.rows = std::move(rows).value();
    if (table == table::Municipalities)  // the states are the program's own
      std::erase_if(out.rows, [](const RefRow& r) { return trim(r[2].text()).empty(); });
    const std::vector<RefOrigin> origins = origins_or_none(os, folder);
    if (const RefOrigin* o = origin_of(origins, table)) out.year = o->year;
    if (const RefRows* s = shipped_rows(table)) out.title = s->title;
  }
  if (out.title.empty()) out.title = "Table " + file_name(table);
  return encode_reference_csv(table, out);
}

}  // namespace kx
