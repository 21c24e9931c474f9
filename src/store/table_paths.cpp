/*
 * Works out where a session's tables and index files lie. Folders come from session variables, a
 * table's path from its catalogue entry and the terminal number, and index file names from the
 * entry's declarations. creation_turn serialises table creation in a folder through an exclusive
 * lock on one shared file, held for as long as the returned file stays open.
 */
#include "store/table_paths.h"

#include <cctype>

#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"

namespace kx {

// The file whose lock serialises table creation in a folder.
constexpr const char* kCreationLock = "KXCRIA.LCK";

Result<std::unique_ptr<File>> creation_turn(Os& os, const std::string& base) {
  auto turn = os.open(join_path(folder_of(base), kCreationLock), OpenMode::Create);
  if (!turn.ok()) return turn.status();
  // LockWait::Wait blocks until the terminal holding the turn closes its file; every turn locks
  // the same single byte 0.
  if (Status st = (*turn)->lock(0, 1, LockKind::Exclusive, LockWait::Wait); !st.ok()) return st;
  return turn;
}

std::string index_file_path(const std::string& base, const std::string& file) {
  return join_path(folder_of(base), file + ".CDX");
}

std::string found_or(Os& os, const std::string& path) {
  auto f = find_path(os, path);
  return f.ok() ? *f : path;
}

std::string store_var(Session& s, std::string_view name) {
  // An undeclared variable and a non-text one both give the empty string, so callers cannot tell
  // the two apart.
  if (!s.vars().has(name)) return {};
  const Value& v = s.vars().get(name);
  return v.is_text() ? v.text() : std::string();
}

std::string folder_path(Session& s, Folder f) {
  switch (f) {
    case Folder::Data: return BAR_FORA(forward_slashes(store_var(s, "LOCARQ")));
    case Folder::Program: return BAR_FORA(forward_slashes(store_var(s, "ARQDEF")));
    case Folder::Work: return BAR_FORA(forward_slashes(store_var(s, "LOCTRAB")));
    case Folder::None: break;
  }
  return {};
}

std::string table_base_path(Session& s, int number) {
  const CatalogEntry* e = catalog_entry(number);
  // Number 0 is the open-everything step and has no file, so it gives an empty path, just as an
  // unknown number does.
  if (!e || number == 0) return {};
  return join_path(folder_path(s, e->folder), e->file(store_var(s, "NUSU")));
}

std::vector<IndexSpec> index_specs(const CatalogEntry& e, const std::string& base) {
  std::vector<IndexSpec> out;
  for (const IndexDecl& d : e.indexes) {
    auto key = KeyExpr::parse(d.key);
    if (!key.ok()) continue;  // the catalogue's keys are checked by its tests
    out.push_back({*key, d.file.empty() ? std::string() : index_file_path(base, d.file)});
  }
  return out;
}

std::vector<std::string> declared_index_files(const std::string& dbf_path) {
  std::string name = cp850::upper(TIRA_DIR(dbf_path));
  if (auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  // The first catalogue entry whose file name matches decides. A per-terminal entry matches its
  // base followed by exactly two digits: base ABC matches ABC07 but not ABC7 or ABC107.
  for (int n = 0; n <= kLastTable; ++n) {
    const CatalogEntry* e = catalog_entry(n);
    if (!e || e->base.empty()) continue;
    const std::string base = cp850::upper(e->file({}));
    const bool same = e->per_terminal ? name.size() == base.size() + 2 && name.starts_with(base) &&
                                            std::isdigit(static_cast<unsigned char>(name[base.size()])) &&
                                            std::isdigit(static_cast<unsigned char>(name[base.size() + 1]))
                                      : name == base;
    if (!same) continue;
    std::vector<std::string> out;
    // An index with no file of its own goes in the compound file named after the table as given
    // (e.g. ABC07.CDX). A named index keeps its declared name.
    for (const IndexDecl& d : e->indexes) out.push_back((d.file.empty() ? name : d.file) + ".CDX");
    return out;
  }
  return {};
}

}  // namespace kx
