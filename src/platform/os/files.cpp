/*
 * Case-insensitive file operations over an Os, for folders whose names differ only in case from
 * the ones the program asks for. find_in_folder and find_path resolve each level to the name
 * actually on disk, and most helpers call them before acting, while new names are created as
 * given. replace_with writes a temporary file beside the target and renames it over, which
 * replace_file and copy_file build on. Failures come back as the Status of the Os call, or as
 * ENOENT or EEXIST naming the path.
 */
#include "platform/os/files.h"

#include <cerrno>
#include <functional>

#include "platform/core/cp850.h"

namespace kx {
namespace {

std::vector<std::string_view> split_path(std::string_view path) {
  // Empty parts are dropped: "/a//b/" gives "a" and "b". The views point into the caller's string.
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const auto part = path.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

// An empty folder, as from a bare file name, means the current one.
std::string dir_or_current(std::string_view dir) { return dir.empty() ? "." : std::string(dir); }

// The path as it exists (in any case), or as given when there is none yet.
std::string existing_or_given(Os& os, std::string_view path) {
  auto found = find_path(os, path);
  return found.ok() ? *found : std::string(path);
}

// The path itself when it exists, else its folder: the place whose disk counts.
Result<std::string> nearest_existing(Os& os, std::string_view path) {
  std::string p = existing_or_given(os, path);
  auto info = os.stat(p);
  if (!info.ok()) return info.status();
  if (info->exists) return p;
  // Goes up one level only, without checking that the folder exists.
  return dir_or_current(folder_of(p));
}

}  // namespace

// Fills a new temporary file beside `path`, then puts it in place of `path`.
Status replace_with(Os& os, std::string_view path, const std::function<Status(File&)>& fill) {
  const std::string target = existing_or_given(os, path);
  const std::string dir = folder_of(target);
  // The existing target's name in its on-disk case, so a file found as "imp.dbf" is replaced under
  // that name.
  const std::string name = TIRA_DIR(target);
  if (name.empty()) return Status(StatusCode::Invalid, "replace", target);

  std::string temp;
  std::unique_ptr<File> file;
  // Temporary names run ".~NAME.1", ".~NAME.2" and so on; only Exists moves to the next, and the
  // 100th refusal is returned.
  for (int n = 1; !file; ++n) {
    temp = join_path(dir, ".~" + name + "." + std::to_string(n));
    auto opened = os.open(temp, OpenMode::CreateExclusive);
    if (opened.ok()) {
      file = std::move(opened).value();
    } else if (opened.status().code() != StatusCode::Exists || n == 100) {
      return opened.status();
    }
  }

  Status s = fill(*file);
  // The file replaced keeps its permissions.
  if (auto was = os.stat(target); s.ok() && was.ok() && was->exists && was->mode != 0) s = file->set_mode(was->mode);
  if (s.ok()) s = file->sync(SyncKind::Data);
  // Close is always attempted, but its error replaces s only when everything before succeeded.
  Status closed = file->close();
  if (s.ok()) s = closed;
  // The rename comes after sync and close, so the new name only ever points at complete, synced
  // data.
  if (s.ok()) s = os.rename(temp, target);
  if (!s.ok()) {
    (void)os.unlink(temp);  // best effort: the failure to report is `s`
    return s;
  }
  // Syncs the folder so the rename itself survives a crash; an empty folder means the current one.
  return os.sync_dir(dir_or_current(dir));
}

namespace {

}  // namespace

Result<std::string> find_in_folder(Os& os, std::string_view dir, std::string_view name) {
  const std::string exact = join_path(dir, name);
  // The exact name is tried first, so the folder is listed only when it is missing as written.
  auto info = os.stat(exact);
  if (!info.ok()) return info.status();
  if (info->exists) return exact;
  auto names = os.list(dir_or_current(dir));
  if (!names.ok()) {
    // A missing folder is reported as the file not found, naming dir/name.
    if (names.status().code() == StatusCode::NotFound) return Status::from_errno(ENOENT, "find", exact);
    return names.status();
  }
  const std::string wanted = cp850::upper(name);
  // Returns the first entry in the order os.list gives whose CP850 upper-case form equals the
  // wanted one.
  for (const auto& n : *names)
    if (cp850::upper(n) == wanted) return join_path(dir, n);
  return Status::from_errno(ENOENT, "find", exact);
}

Result<std::string> find_path(Os& os, std::string_view path) {
  const std::string whole(path);
  if (whole.empty()) return Status(StatusCode::Invalid, "find", whole);
  auto info = os.stat(whole);
  if (!info.ok()) return info.status();
  if (info->exists) return whole;
  // Slow path: each level is matched in turn from "/" or "", so "korvel/dados/IMP.DBF" can resolve
  // to "KORVEL/Dados/imp.dbf".
  std::string current = path.starts_with('/') ? "/" : "";
  for (auto part : split_path(path)) {
    auto found = find_in_folder(os, current, part);
    if (!found.ok()) {
      // NotFound at any level names the whole path, not the level that is missing.
      if (found.status().code() == StatusCode::NotFound) return Status::from_errno(ENOENT, "find", whole);
      return found.status();
    }
    current = std::move(found).value();
  }
  return current;
}

Result<std::vector<std::string>> list_matching(Os& os, std::string_view dir, std::string_view pattern,
                                               Entries entries) {
  const std::string folder = dir_or_current(existing_or_given(os, dir));
  auto names = os.list(folder);
  if (!names.ok()) return names.status();
  std::vector<std::string> out;
  for (auto& n : *names) {
    // Matching uses the names as listed; a stat happens only when entries must be told apart.
    if (!wildcard_match(pattern, n)) continue;
    if (entries != Entries::Both) {
      auto info = os.stat(join_path(folder, n));
      if (!info.ok()) return info.status();
      // Entries that vanish between list and stat are skipped.
      if (!info->exists || info->is_dir != (entries == Entries::Folders)) continue;
    }
    out.push_back(std::move(n));
  }
  return out;
}

namespace {
bool exists_as(Os& os, std::string_view path, bool dir) {
  auto found = find_path(os, path);
  // Any failure, including stat errors, counts as not existing.
  if (!found.ok()) return false;
  auto info = os.stat(*found);
  return info.ok() && info->exists && info->is_dir == dir;
}
}  // namespace

bool file_exists(Os& os, std::string_view path) { return exists_as(os, path, false); }
bool folder_exists(Os& os, std::string_view path) { return exists_as(os, path, true); }

Status make_folders(Os& os, std::string_view path) {
  std::string current = path.starts_with('/') ? "/" : "";
  for (auto part : split_path(path)) {
    auto found = find_in_folder(os, current, part);
    // An existing level is reused in its on-disk case; a missing one is created with the case
    // given.
    std::string next = found.ok() ? *found : join_path(current, part);
    if (!found.ok()) {
      if (found.status().code() != StatusCode::NotFound) return found.status();
      Status s = os.mkdir(next);
      // Exists from mkdir is tolerated because the stat below still checks what is there.
      if (!s.ok() && s.code() != StatusCode::Exists) return s;  // Exists: made meanwhile
    }
    auto info = os.stat(next);
    if (!info.ok()) return info.status();
    // A level that turns out to be a file gives EEXIST; one still missing gives ENOENT.
    if (!info->is_dir) return Status::from_errno(info->exists ? EEXIST : ENOENT, "mkdir", next);
    current = std::move(next);
  }
  return {};
}

Result<std::string> read_file(Os& os, std::string_view path) {
  auto found = find_path(os, path);
  if (!found.ok()) return found.status();
  auto file = os.open(*found, OpenMode::Read);
  if (!file.ok()) return file.status();
  auto size = (*file)->size();
  if (!size.ok()) return size.status();
  // Reads exactly the size taken before reading; bytes appended afterwards are not included.
  std::string data(*size, '\0');
  if (Status s = (*file)->read_exact(0, data.data(), data.size()); !s.ok()) return s;
  return data;
}

Status replace_file(Os& os, std::string_view path, std::string_view contents) {
  return replace_with(os, path, [&](File& f) { return f.write_at(0, contents); });
}

Status copy_file(Os& os, std::string_view from, std::string_view to) {
  auto source = find_path(os, from);
  if (!source.ok()) return source.status();
  auto in = os.open(*source, OpenMode::Read);
  if (!in.ok()) return in.status();
  // The source is opened before replace_with starts, so a missing source leaves the target
  // untouched.
  File& src = **in;
  return replace_with(os, to, [&](File& out) {
    // Copies in 64 KiB chunks at matching offsets; the loop ends at the first read returning zero
    // bytes.
    std::string buf(64 * 1024, '\0');
    for (std::uint64_t offset = 0;;) {
      auto got = src.read_at(offset, buf.data(), buf.size());
      if (!got.ok()) return got.status();
      if (*got == 0) return Status{};
      if (Status s = out.write_at(offset, std::string_view(buf).substr(0, *got)); !s.ok()) return s;
      offset += *got;
    }
  });
}

Status delete_file(Os& os, std::string_view path) {
  auto found = find_path(os, path);
  if (!found.ok()) return found.status();
  return os.unlink(*found);
}

Status remove_folder(Os& os, const std::string& dir) {
  auto names = os.list(dir);
  // A folder already gone is success, which also covers entries removed while recursing.
  if (!names.ok()) return names.status().code() == StatusCode::NotFound ? Status() : names.status();
  for (const std::string& name : *names) {
    const std::string path = join_path(dir, name);
    auto info = os.stat(path);
    // When stat fails the entry is treated as a file and unlinked; NotFound from either is
    // ignored.
    Status st = info.ok() && info->is_dir ? remove_folder(os, path) : os.unlink(path);
    if (!st.ok() && st.code() != StatusCode::NotFound) return st;
  }
  return os.rmdir(dir);
}

Status sync_file(Os& os, const std::string& path, SyncKind kind) {
  auto f = os.open(path, OpenMode::Read);
  if (!f.ok()) return f.status();
  Status st = (*f)->sync(kind);
  // Close always runs; its error is reported only when the sync succeeded.
  if (Status c = (*f)->close(); st.ok()) st = c;
  return st;
}

Status rename_file(Os& os, std::string_view from, std::string_view to) {
  auto source = find_path(os, from);
  if (!source.ok()) return source.status();
  auto target = find_path(os, to);
  // When `to` finds the same entry as `from` the rename goes on, so "imp.dbf" to "IMP.DBF" changes
  // only the case.
  if (target.ok() && *target != *source)  // a change of case only is allowed
    return Status::from_errno(EEXIST, "rename", *target);
  // `to` is passed as given, so the new name takes the case asked for.
  return os.rename(*source, std::string(to));
}

Result<std::uint64_t> free_disk_space(Os& os, std::string_view path) {
  auto where = nearest_existing(os, path);
  if (!where.ok()) return where.status();
  return os.free_space(*where);
}

Result<bool> is_network_drive(Os& os, std::string_view path) {
  auto where = nearest_existing(os, path);
  if (!where.ok()) return where.status();
  auto type = os.fs_type(*where);
  if (!type.ok()) return type.status();
  return type->network;
}

}  // namespace kx
