/*
 * Rewrites an older declaration table whose marker field is missing or of another type into the
 * current declared structure. corrige checks the marker under a shared open, then again under an
 * exclusive one. It copies the live rows into a scratch table, deletes the index files, swaps the
 * scratch file in, and rebuilds every index before letting the table go. correcao first completes
 * interrupted restores, then runs corrige for every table that has a marker.
 */
#include "store/upgrade.h"
#include "store/restore_swap.h"

#include "platform/core/decimal.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/core/session.h"
#include "store/catalog_fields.h"
#include "store/xbase/index_file.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/xbase/table_ops.h"

namespace kx {
namespace {

// Linear search of the marker list; null for a table without a marker, which corrige treats as
// Current.
const UpgradeMarker* marker_of(int number) {
  for (const UpgradeMarker& m : upgrade_markers())
    if (m.table == number) return &m;
  return nullptr;
}

// The marker counts only when the field exists with the declared type, so a same-named field of
// another type still triggers the rewrite.
bool has_marker(const Table& t, const UpgradeMarker& m) {
  auto i = t.header().find(m.field);
  return i && t.fields()[*i].type == m.type;
}

// Copies every live row of `old` into the new empty table `into`.
Status copy_rows_into(Table& old, Area& into, int number) {
  // Deleted rows are skipped, so the new table is numbered densely: old rows 1 to 5 with row 3
  // deleted become rows 1 to 4. Old fields missing from the new structure are dropped, and new
  // fields keep the blank value from append_blank.
  const auto& from = old.fields();
  const auto& to = into.table().fields();
  const bool move_line_12 = number == 1;
  for (std::uint32_t r = 1; r <= old.count(); ++r) {
    auto rec = old.read(r);
    if (!rec.ok()) return rec.status();
    if (!rec->empty() && (*rec)[0] == dbf::kDeleted) continue;
    std::vector<std::pair<std::string, Value>> values;
    for (std::size_t i = 0; i < from.size(); ++i) {
      auto target = into.table().header().find(from[i].name);
      if (!target) continue;
      auto v = old.value(*rec, i);
      if (!v.ok()) return v.status();
      // A value that cannot be converted stops the whole copy, and the message names the record
      // number.
      auto conv = convert_for(to[*target], *v);
      if (!conv.ok())
        return Status(StatusCode::Invalid, "upgrade", old.path(), 0,
                      "record " + std::to_string(r) + ": " + conv.status().message());
      values.emplace_back(from[i].name, std::move(conv).value());
    }
    // For table 1, the numeric I3_12 replaces any copied I3_23 and I3_12 becomes zero: I3_12=150
    // and I3_23=40 give I3_23=150 and I3_12=0. A non-numeric I3_12 moves as 0.
    if (move_line_12) {
      Decimal line12(0);
      for (auto& [name, v] : values)
        if (name == "I3_12" && v.type() == Type::N) line12 = v.number();
      for (auto it = values.begin(); it != values.end();)
        it = (it->first == "I3_12" || it->first == "I3_23") ? values.erase(it) : it + 1;
      values.emplace_back("I3_23", Value(line12));
      values.emplace_back("I3_12", Value(Decimal(0)));
    }
    if (Status s = into.append_blank(); !s.ok()) return s;
    if (Status s = into.replace(values); !s.ok()) return s;
  }
  return into.flush();
}

}  // namespace

Upgrade corrige(Session& s, int number, const std::string& folder) {
  Os& os = s.os();
  Notices& ui = store_notices(s);
  const UpgradeMarker* m = marker_of(number);
  const TableDecl* decl = table_decl(number);
  const CatalogEntry* entry = catalog_entry(number);
  // A table with no marker, declaration or catalog entry, or whose file is not in the folder, is
  // reported as Current and left alone.
  if (!m || !decl || !entry) return Upgrade::Current;
  const std::string base = join_path(folder, entry->file({}));
  const std::string dbf = base + ".DBF";
  if (!file_exists(os, dbf)) return Upgrade::Current;

  // 1. A shared look at the marker.
  {
    // The usual, already-current case is settled without asking for exclusive access; Busy becomes
    // InUse so the upgrade waits for the next run.
    auto t = Table::open(os, dbf, Share::Shared);
    if (!t.ok()) return t.status().code() == StatusCode::Busy ? Upgrade::InUse : Upgrade::Failed;
    if (has_marker(**t, *m)) return Upgrade::Current;
  }
  // 2. The table alone.
  auto old = Table::open(os, dbf, Share::Exclusive);
  if (!old.ok()) return old.status().code() == StatusCode::Busy ? Upgrade::InUse : Upgrade::Failed;
  Table& t = **old;
  // Checked again because another terminal may have upgraded the table between the shared and the
  // exclusive open.
  if (has_marker(t, *m)) return Upgrade::Current;

  auto fail = [&](const Status& st) {
    ui.message("Problemas ao corrigir " + TIRA_DIR(base) + ": " + st.message());
    return Upgrade::Failed;
  };
  // 3. The rows into the scratch table.
  const std::string scratch = join_path(folder, "ACERTO" + nn(number) + ".DBF");
  {
    // The scratch file is deleted on any copy or close failure, leaving the old table untouched;
    // the close status only counts when the copy succeeded.
    auto into = Area::create(os, scratch, decl->fields, Share::Exclusive);
    if (!into.ok()) return fail(into.status());
    Status st = copy_rows_into(t, **into, number);
    if (Status c = (*into)->close(); st.ok()) st = c;
    if (!st.ok()) {
      (void)delete_file(os, scratch);
      return fail(st);
    }
  }
  // 4. The old index files go, the scratch table replaces the old one, and
  // the indexes are built while the table is still held alone.
  const std::vector<IndexSpec> specs = index_specs(*entry, base);
  std::vector<std::string> index_paths;
  for (const IndexSpec& spec : specs) {
    std::string p = spec.path.empty() ? index_path_of(t.path()) : spec.path;
    index_paths.push_back(found_or(os, p));
  }
  // The index files are removed before the swap, so a crash after it leaves the new rows without
  // indexes rather than with entries for the old rows.
  for (const auto& p : index_paths)
    if (file_exists(os, p))
      if (Status st = delete_file(os, p); !st.ok()) return fail(st);
  if (Status st = t.swap_in(found_or(os, scratch)); !st.ok()) return fail(st);
  // The keys are bound to the table's header as it stands after the swap, and every index is built
  // while the exclusive hold lasts.
  for (std::size_t i = 0; i < specs.size(); ++i) {
    auto key = BoundKey::bind(specs[i].key, t.header());
    if (!key.ok()) return fail(key.status());
    auto ix = IndexFile::build(os, index_paths[i], *key, t);
    if (!ix.ok()) return fail(ix.status());
    if (Status st = (*ix)->close(); !st.ok()) return fail(st);
  }
  if (Status st = t.close(); !st.ok()) return fail(st);
  ui.bottom("");
  return Upgrade::Upgraded;
}

Status correcao(Session& s, const std::string& folder) {
  Status failed;
  // A restore a crash interrupted is completed before anything reads the folder.
  if (Status st = finish_interrupted_restores(s.os(), folder); !st.ok()) {
    store_notices(s).message(st.message());
    return st;  // nothing is upgraded in a folder half restored
  }
  // Every marker table is tried even after one fails. InUse is not counted as a failure, and only
  // the first failure is returned.
  for (const UpgradeMarker& m : upgrade_markers())
    if (corrige(s, m.table, folder) == Upgrade::Failed && failed.ok())
      failed = Status(StatusCode::IoError, "upgrade", join_path(folder, catalog_entry(m.table)->file({})));
  return failed;
}

}  // namespace kx
