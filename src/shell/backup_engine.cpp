// Backups of the declaration tables: archives written, checked and restored, and tables copied between folders.
#include "shell/backup_engine.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "platform/archive/zip.h"
#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "store/catalog_fields.h"
#include "store/folders.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/restore_swap.h"
#include "store/tables.h"
#include "store/xbase/dbf_format.h"
#include "store/xbase/table.h"
#include "store/xbase/work_areas.h"

namespace kx {

std::string archive_name() { return "IMPZIP" + std::string(year_suffix()) + ".zip"; }

using namespace kx::literals;

namespace {

constexpr std::size_t kPiece = 1 << 16;
constexpr std::uint64_t kLargestTable = std::uint64_t{1} << 32;  // a DBF counts its bytes in 32 bits

std::string terminal(Session& s) { return store_var(s, "NUSU"); }

Status failed(StatusCode code, const std::string& path, std::string text) {
  return Status(code, "", path, 0, std::move(text));
}

// Opens a table as `share` (shared ones also under the table lock), asking
// `held` while another terminal has it.
Result<std::unique_ptr<Table>> hold_table(Os& os, const std::string& path, Share share, const HeldFn& held) {
  const std::string name = cp850::upper(TIRA_DIR(path));
  for (;;) {
    auto t = Table::open(os, path, share);
    Status st = t.ok() ? Status() : t.status();
    if (st.ok() && share == Share::Shared) {
      st = (*t)->lock_table();
      if (st.ok()) return t;
      (void)(*t)->close();
    } else if (st.ok()) {
      return t;
    }
    if (st.code() != StatusCode::Busy) return st;
    if (!held || !held(name))
      return failed(StatusCode::Busy, path, "O arquivo " + name + S(" está sendo usado em algum terminal"_cp));
    os.sleep_for(std::chrono::milliseconds(200));
  }
}

// The rows a table's bytes hold, from the first bytes read (the header)
// and its size: Corruption when the header does not decode or counts more
// rows than the bytes hold.
Result<std::uint32_t> table_rows(std::string_view head, std::uint64_t size, const std::string& name) {
  auto prolog = dbf::decode_prolog(head, name);
  if (!prolog.ok()) return prolog.status();
  if (head.size() < prolog->header_size)
    return failed(StatusCode::Corruption, name, S("cabeçalho incompleto"_cp));
  auto h = dbf::decode_header(head.substr(0, prolog->header_size), name);
  if (!h.ok()) return h.status();
  if (std::uint64_t{h->header_size} + std::uint64_t{h->count} * h->record_size > size)
    return failed(StatusCode::Corruption, name, S("o cabeçalho conta mais linhas que o arquivo tem"_cp));
  return h->count;
}

// Collects the first bytes of a member (enough for any DBF header).
struct HeadKeeper {
  std::string head;
  void take(std::string_view piece) {
    constexpr std::size_t kHead = 32 + 255 * 32 + 1;
    if (head.size() < kHead) head.append(piece.substr(0, std::min(piece.size(), kHead - head.size())));
  }
};

bool escapes(std::string_view name) {
  if (name.empty()) return true;
  if (name[0] == '/' || name[0] == '\\') return true;
  if (name.size() >= 2 && name[1] == ':') return true;
  std::string parts(name);
  std::replace(parts.begin(), parts.end(), '\\', '/');
  for (std::size_t at = 0; at <= parts.size();) {
    std::size_t end = parts.find('/', at);
    if (end == std::string::npos) end = parts.size();
    if (parts.substr(at, end - at) == "..") return true;
    at = end + 1;
  }
  return false;
}

struct PlannedTable {
  int number = 0;
  std::string entry;  // the name as stored
  std::uint64_t limit = kLargestTable;
};

struct Plan {
  std::vector<PlannedTable> tables;
  std::vector<std::string> skipped;
};

Result<std::unique_ptr<File>> open_archive(Os& os, const std::string& archive) {
  return os.open(archive, OpenMode::Read);
}

// First pass: the entries judged before anything is written.  A link, a
// device, a name leaving the folder or a table named twice refuses the
// whole archive; other names are passed over.
Result<Plan> plan_archive(Os& os, const std::string& archive) {
  auto file = open_archive(os, archive);
  if (!file.ok()) return file.status();
  auto reader = zip::Reader::open(**file);
  if (!reader.ok()) return reader.status();
  Plan plan;
  std::set<int> seen;
  for (;;) {
    auto e = (*reader)->next();
    if (!e.ok()) return e.status();
    if (!*e) break;
    const zip::Entry& entry = **e;
    if (entry.kind == zip::EntryKind::Link || entry.kind == zip::EntryKind::Other)
      return failed(StatusCode::Corruption, archive, S("o arquivo compactado tem um vínculo ou dispositivo: "_cp) + entry.name);
    if (escapes(entry.name))
      return failed(StatusCode::Corruption, archive, S("o arquivo compactado tem um nome fora da pasta: "_cp) + entry.name);
    const int n = entry.kind == zip::EntryKind::File && entry.name.find_first_of("/\\") == std::string::npos
                      ? declaration_number(entry.name)
                      : 0;
    if (n == 0) {
      plan.skipped.push_back(entry.name);
      continue;
    }
    if (!seen.insert(n).second)
      return failed(StatusCode::Corruption, archive, S("o arquivo compactado tem duas vezes a tabela "_cp) + declaration_file(n));
    plan.tables.push_back({n, entry.name, entry.size ? *entry.size : kLargestTable});
  }
  if (!seen.count(table::Contributors))
    return failed(StatusCode::Corruption, archive, S("o arquivo compactado não tem "_cp) + declaration_file(table::Contributors));
  return plan;
}

// Second pass: the planned tables read, each through the sink `open_sink`
// gives it (or only checked when it gives none), its header checked.
using OpenSink = std::function<Result<zip::SinkFn>(const PlannedTable& t)>;
using CloseSink = std::function<Status(const PlannedTable& t)>;

Result<std::vector<TableCopy>> read_planned(Os& os, const std::string& archive, const Plan& plan,
                                            const OpenSink& open_sink, const CloseSink& close_sink,
                                            const ProgressFn& progress) {
  auto file = open_archive(os, archive);
  if (!file.ok()) return file.status();
  auto reader = zip::Reader::open(**file);
  if (!reader.ok()) return reader.status();
  std::map<std::string, const PlannedTable*> by_entry;
  for (const PlannedTable& t : plan.tables) by_entry[t.entry] = &t;
  std::vector<TableCopy> out;
  for (;;) {
    auto e = (*reader)->next();
    if (!e.ok()) return e.status();
    if (!*e) break;
    auto it = by_entry.find((*e)->name);
    if (it == by_entry.end() || (*e)->kind != zip::EntryKind::File) continue;
    const PlannedTable& t = *it->second;
    const std::string name = declaration_file(t.number);
    if (progress) progress(name);
    zip::SinkFn inner;
    if (open_sink) {
      auto sink = open_sink(t);
      if (!sink.ok()) return sink.status();
      inner = std::move(sink).value();
    }
    HeadKeeper head;
    auto read = (*reader)->read(t.limit, [&](std::string_view piece) -> Status {
      head.take(piece);
      return inner ? inner(piece) : Status();
    });
    if (close_sink)
      if (Status st = close_sink(t); read.ok() && !st.ok()) return st;
    if (!read.ok()) return read.status();
    auto rows = table_rows(head.head, read->size, name);
    if (!rows.ok()) return rows.status();
    out.push_back({t.number, name, read->size, read->crc, *rows});
    by_entry.erase(it);
  }
  if (!by_entry.empty())
    return failed(StatusCode::Corruption, archive, S("tabela listada e não lida: "_cp) + by_entry.begin()->first);
  return out;
}

// Extracts the planned tables into `into` (canonical names), each synced.
Result<std::vector<TableCopy>> extract(Os& os, const std::string& archive, const Plan& plan, const std::string& into,
                                       const ProgressFn& progress) {
  std::unique_ptr<File> out;
  std::uint64_t at = 0;
  auto open_sink = [&](const PlannedTable& t) -> Result<zip::SinkFn> {
    auto f = os.open(join_path(into, declaration_file(t.number)), OpenMode::CreateExclusive);
    if (!f.ok()) return f.status();
    out = std::move(f).value();
    at = 0;
    return zip::SinkFn([&](std::string_view piece) -> Status {
      Status st = out->write_at(at, piece);
      at += piece.size();
      return st;
    });
  };
  auto close_sink = [&](const PlannedTable&) -> Status {
    Status st = out->sync(SyncKind::Data);
    if (Status c = out->close(); st.ok()) st = c;
    out.reset();
    return st;
  };
  return read_planned(os, archive, plan, open_sink, close_sink, progress);
}

// Blanks NUSUAT in every row of a contributor master held alone.
Status clear_open_marks(Table& t) {
  const auto field = t.header().find("NUSUAT");
  if (!field) return {};
  for (std::uint32_t r = 1; r <= t.count(); ++r) {
    auto rec = t.read(r);
    if (!rec.ok()) return rec.status();
    auto who = t.value(*rec, *field);
    if (!who.ok()) return who.status();
    if (trim(who->text()).empty()) continue;
    if (Status st = t.put(*rec, *field, Value("")); !st.ok()) return st;
    if (Status st = t.write(r, *rec); !st.ok()) return st;
  }
  return t.flush();
}

// The table files of `dest` held alone for a swap, table 9 checked for
// contributors open on running terminals; then the swap and the rebuild.
Result<RestoreReport> swap_into(Session& s, RestoreScratch& scratch, std::vector<TableCopy> tables,
                                std::vector<std::string> skipped, const HeldFn& held) {
  Os& os = s.os();
  const std::string& dest = scratch.folder();
  std::vector<std::unique_ptr<Table>> holds;
  std::vector<int> present, in, out;
  Table* contributors = nullptr;
  for (auto& [n, path] : declaration_tables(s, dest)) {
    auto t = hold_table(os, path, Share::Exclusive, held);
    if (!t.ok()) return t.status();
    if (n == table::Contributors) contributors = t->get();
    holds.push_back(std::move(t).value());
    present.push_back(n);
  }
  if (contributors) {
    const auto running = running_terminals(s);
    const auto field = contributors->header().find("NUSUAT");
    const auto cpf_field = contributors->header().find("CPF");
    for (std::uint32_t r = 1; field && cpf_field && r <= contributors->count(); ++r) {
      auto rec = contributors->read(r);
      if (!rec.ok()) return rec.status();
      if ((*rec)[0] == dbf::kDeleted) continue;
      auto who = contributors->value(*rec, *field);
      if (!who.ok()) return who.status();
      const std::string nusu = trim(who->text());
      if (nusu.empty() || std::find(running.begin(), running.end(), nusu) == running.end()) continue;
      auto cpf = contributors->value(*rec, *cpf_field);
      return failed(StatusCode::Busy, contributors->path(),
                    "o contribuinte " + (cpf.ok() ? trim(cpf->text()) : std::string()) +
                        S(" está aberto no terminal "_cp) + nusu);
    }
  }
  for (const TableCopy& t : tables) {
    in.push_back(t.number);
    auto fresh = Table::open(os, join_path(scratch.path(), t.name), Share::Exclusive);
    if (!fresh.ok()) return fresh.status();
    // Marks of contributors open on a terminal when the copy was made hold
    // nothing now.
    if (t.number == table::Contributors) {
      if (Status st = clear_open_marks(**fresh); !st.ok()) return st;
      if (Status st = sync_file(os, (*fresh)->path()); !st.ok()) return st;
    }
    holds.push_back(std::move(fresh).value());
  }
  for (int n : present)
    if (std::find(in.begin(), in.end(), n) == in.end()) out.push_back(n);
  if (Status st = scratch.swap_in(in, out); !st.ok()) return st;
  for (auto& h : holds) (void)h->close();
  holds.clear();
  // The folder is restored: what fails from here on is told, and the next
  // opening does it again.
  Notices& ui = store_notices(s);
  if (Status st = scratch.remove(); !st.ok()) ui.message(st.message());

  // The opening creates the tables set aside without replacement and
  // builds every index anew.
  WorkAreas& wa = s.part<WorkAreas>();
  for (int n = table::FirstDeclaration; n <= table::LastDeclaration; ++n) {
    const CatalogEntry& e = *catalog_entry(n);
    (void)wa.close(n);
    Status st = abrearq(s, catalog_spec(e, join_path(dest, e.file({})), true));
    (void)wa.close(n);
    if (!st.ok()) ui.message(st.message());
  }
  return RestoreReport{std::move(tables), std::move(skipped)};
}

// Copies the rows not deleted of the held table `t` (its file at `path`) into `scratch`: the header with the
// live count, the rows, the end mark; the contributors lose their open marks.  Sets the copy's rows and size.
Status copy_live_rows(Os& os, Table& t, const std::string& path, const std::string& scratch, TableCopy& copy) {
  const dbf::Header& h = t.header();
  auto raw = os.open(path, OpenMode::Read);
  if (!raw.ok()) return raw.status();
  std::string head(h.header_size, '\0');
  if (Status r = (*raw)->read_exact(0, head.data(), head.size()); !r.ok()) return r;
  auto f = os.open(scratch, OpenMode::Create);
  if (!f.ok()) return f.status();
  if (Status r = (*f)->truncate(0); !r.ok()) return r;
  std::uint64_t at = head.size();
  std::uint32_t live = 0;
  const std::uint32_t count = t.count();
  constexpr std::uint32_t kBatch = 256;
  std::string pending;
  for (std::uint32_t r = 1; r <= count; r += kBatch) {
    auto many = t.read_many(r, std::min(kBatch, count - r + 1));
    if (!many.ok()) return many.status();
    for (std::size_t off = 0; off + h.record_size <= many->size(); off += h.record_size) {
      if ((*many)[off] == dbf::kDeleted) continue;
      pending.append(*many, off, h.record_size);
      ++live;
    }
    if (Status r2 = (*f)->write_at(at, pending); !r2.ok()) return r2;
    at += pending.size();
    pending.clear();
  }
  if (Status r = (*f)->write_at(at, std::string_view("\x1a", 1)); !r.ok()) return r;
  for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<char>((live >> (8 * i)) & 0xff);
  if (Status r = (*f)->write_at(0, head); !r.ok()) return r;
  if (Status r = (*f)->close(); !r.ok()) return r;
  copy.rows = live;
  copy.size = at + 1;
  if (copy.number == table::Contributors) {
    // Marks of contributors open on a terminal stay with the source.
    auto copied = Table::open(os, scratch, Share::Exclusive);
    if (!copied.ok()) return copied.status();
    Status c = clear_open_marks(**copied);
    if (Status cl = (*copied)->close(); c.ok()) c = cl;
    if (!c.ok()) return c;
  }
  return sync_file(os, scratch);
}

}  // namespace

std::vector<std::pair<int, std::string>> declaration_tables(Session& s, const std::string& folder) {
  std::vector<std::pair<int, std::string>> out;
  auto names = list_matching(s.os(), folder, declaration_pattern());
  if (!names.ok()) return out;
  std::set<int> seen;
  for (const std::string& name : *names)
    if (int n = declaration_number(name); n != 0 && seen.insert(n).second) out.push_back({n, join_path(folder, name)});
  std::sort(out.begin(), out.end());
  return out;
}

Result<std::vector<TableCopy>> make_verified_archive(Session& s, const std::string& source,
                                                     const std::string& archive, const HeldFn& held,
                                                     const ProgressFn& progress) {
  Os& os = s.os();
  // A restore a crash cut short is completed before the folder is read.
  if (Status st = finish_interrupted_restores(os, source); !st.ok()) return st;
  const auto tables = declaration_tables(s, source);
  if (tables.empty())
    return failed(StatusCode::NotFound, join_path(source, declaration_file(table::Contributors)),
                  S("tabela não encontrada"_cp));
  const std::string temp = join_path(folder_of(archive), "KXZIP" + terminal(s) + ".TMP");
  const std::string check_dir = join_path(BAR_FORA(store_var(s, "LOCTRAB")), "KXVERI" + terminal(s));
  // The temporary archive is locked while it exists, so two runs with one
  // terminal number never remove each other's files.
  // (Locked far above its data, as every lock between terminals.)
  constexpr std::uint64_t kLockAt = std::uint64_t{1} << 62;
  auto out = os.open(temp, OpenMode::Create);
  if (!out.ok()) return out.status();
  if (Status st = (*out)->lock(kLockAt, 1, LockKind::Exclusive, LockWait::Try); !st.ok())
    return failed(StatusCode::Busy, temp, S("outra cópia deste terminal está em andamento"_cp));
  // The name must still be the file locked: another run may have renamed it
  // over the archive between our opening and our lock.
  {
    auto mine = (*out)->info();
    auto there = os.stat(temp);
    if (!mine.ok() || !there.ok() || !there->exists || mine->inode != there->inode || mine->device != there->device)
      return failed(StatusCode::Busy, temp, S("outra cópia deste terminal está em andamento"_cp));
  }
  auto cleanup = [&] {
    (void)os.unlink(temp);
    (void)remove_folder(os, check_dir);
  };
  (void)remove_folder(os, check_dir);  // what a crash of this terminal left

  std::vector<TableCopy> taken;
  Status st = [&]() -> Status {
    if (Status t0 = (*out)->truncate(0); !t0.ok()) return t0;
    auto writer = zip::Writer::open(**out);
    if (!writer.ok()) return writer.status();
    std::unique_ptr<Table> first;  // table 1, held to the last table read
    for (const auto& [n, path] : tables) {
      const std::string name = declaration_file(n);
      if (progress) progress(name);
      auto held_table = hold_table(os, path, Share::Shared, held);
      if (!held_table.ok()) return held_table.status();
      // A restore that swapped in between (and was cut short) is not archived half done.
      if (taken.empty() && restore_pending(os, source))
        return failed(StatusCode::Busy, source, S("uma recuperação de dados desta pasta não terminou"_cp));
      auto raw = os.open(path, OpenMode::Read);
      if (!raw.ok()) return raw.status();
      auto size = (*raw)->size();
      if (!size.ok()) return size.status();
      auto info = os.stat(path);
      const std::int64_t mtime = info.ok() ? info->mtime : 0;
      HeadKeeper head;
      auto added = (*writer)->add(name, mtime, *size,
                                  [&](std::uint64_t off, void* buf, std::size_t len) -> Result<std::size_t> {
                                    auto got = (*raw)->read_at(off, buf, len);
                                    if (got.ok()) head.take(std::string_view(static_cast<char*>(buf), *got));
                                    return got;
                                  });
      if (!added.ok()) return added.status();
      auto rows = table_rows(head.head, added->size, name);
      if (!rows.ok()) return rows.status();
      taken.push_back({n, name, added->size, added->crc, *rows});
      if (n == table::FirstDeclaration) {
        first = std::move(held_table).value();
      } else {
        (void)(*held_table)->unlock();
        (void)(*held_table)->close();
      }
    }
    if (first) {
      (void)first->unlock();
      (void)first->close();
    }
    if (progress) progress({});  // the tables are read: the verification follows
    if (Status f = (*writer)->finish(); !f.ok()) return f;
    if (Status f = (*out)->sync(SyncKind::Data); !f.ok()) return f;

    // The verification: what the archive lists, then an extraction by the
    // restore's own code, compared with what was read.
    auto plan = plan_archive(os, temp);
    if (!plan.ok()) return plan.status();
    if (plan->tables.size() != taken.size() || !plan->skipped.empty())
      return failed(StatusCode::Corruption, temp, S("a listagem não confere com as tabelas lidas"_cp));
    if (Status f = make_folders(os, check_dir); !f.ok()) return f;
    auto extracted = extract(os, temp, *plan, check_dir, {});
    if (!extracted.ok()) return extracted.status();
    for (const TableCopy& t : taken) {
      auto it = std::find_if(extracted->begin(), extracted->end(), [&](const TableCopy& x) { return x.number == t.number; });
      if (it == extracted->end() || it->size != t.size || it->crc != t.crc || it->rows != t.rows)
        return failed(StatusCode::Corruption, temp, S("a verificação de "_cp) + t.name + S(" não confere"_cp));
    }
    (void)remove_folder(os, check_dir);
    const std::string target = found_or(os, archive);
    if (Status f = os.rename(temp, target); !f.ok()) return f;
    return os.sync_dir(folder_of(target).empty() ? "." : folder_of(target));
  }();
  if (!st.ok()) cleanup();
  (void)(*out)->close();
  if (!st.ok()) return st;
  return taken;
}

Result<std::vector<TableCopy>> check_archive(Session& s, const std::string& archive,
                                             std::vector<std::string>* skipped) {
  auto plan = plan_archive(s.os(), archive);
  if (!plan.ok()) return plan.status();
  if (skipped) *skipped = plan->skipped;
  auto read = read_planned(s.os(), archive, *plan, {}, {}, {});
  if (!read.ok()) return read.status();
  std::sort(read->begin(), read->end(), [](const TableCopy& a, const TableCopy& b) { return a.number < b.number; });
  return read;
}

Result<RestoreReport> restore_archive(Session& s, const std::string& archive, const std::string& dest,
                                      const HeldFn& held, const ProgressFn& progress) {
  Os& os = s.os();
  if (Status st = finish_interrupted_restores(os, dest); !st.ok()) return st;
  auto plan = plan_archive(os, archive);
  if (!plan.ok()) return plan.status();
  auto scratch = RestoreScratch::make(os, dest, terminal(s));
  if (!scratch.ok()) return scratch.status();
  auto extracted = extract(os, archive, *plan, (*scratch)->path(), progress);
  if (!extracted.ok()) return extracted.status();
  return swap_into(s, **scratch, std::move(extracted).value(), plan->skipped, held);
}

Result<RestoreReport> restore_copies(Session& s, const std::string& source, const std::string& dest,
                                     const HeldFn& held, const ProgressFn& progress) {
  Os& os = s.os();
  if (Status st = finish_interrupted_restores(os, dest); !st.ok()) return st;
  auto names = list_matching(os, source, declaration_pattern());
  if (!names.ok()) return names.status();
  std::vector<std::pair<int, std::string>> files;
  std::vector<std::string> skipped;
  std::set<int> seen;
  for (const std::string& name : *names) {
    const int n = declaration_number(name);
    if (n == 0) {
      skipped.push_back(name);
    } else if (!seen.insert(n).second) {
      return failed(StatusCode::Corruption, join_path(source, name), "tabela repetida na pasta origem");
    } else {
      files.push_back({n, join_path(source, name)});
    }
  }
  std::sort(files.begin(), files.end());
  if (!seen.count(table::Contributors))
    return failed(StatusCode::NotFound, join_path(source, declaration_file(table::Contributors)),
                  S("tabela não encontrada"_cp));
  auto scratch = RestoreScratch::make(os, dest, terminal(s));
  if (!scratch.ok()) return scratch.status();
  std::vector<TableCopy> copied;
  std::unique_ptr<Table> first;  // the source's table 1, held to the last table read
  for (const auto& [n, path] : files) {
    const std::string name = declaration_file(n);
    if (progress) progress(name);
    // The source read as a backup reads it: under its table lock.
    auto source_table = hold_table(os, path, Share::Shared, held);
    if (!source_table.ok()) return source_table.status();
    auto in = os.open(path, OpenMode::Read);
    if (!in.ok()) return in.status();
    auto out = os.open(join_path((*scratch)->path(), name), OpenMode::CreateExclusive);
    if (!out.ok()) return out.status();
    TableCopy t{n, name};
    HeadKeeper head;
    std::string buf(kPiece, '\0');
    for (;;) {
      auto got = (*in)->read_at(t.size, buf.data(), buf.size());
      if (!got.ok()) return got.status();
      if (*got == 0) break;
      const std::string_view piece(buf.data(), *got);
      if (Status st = (*out)->write_at(t.size, piece); !st.ok()) return st;
      head.take(piece);
      t.crc = zip::crc32(t.crc, piece);
      t.size += *got;
    }
    if (Status st = (*out)->sync(SyncKind::Data); !st.ok()) return st;
    if (Status st = (*out)->close(); !st.ok()) return st;
    auto rows = table_rows(head.head, t.size, name);
    if (!rows.ok()) return rows.status();
    t.rows = *rows;
    copied.push_back(t);
    if (n == table::FirstDeclaration) first = std::move(source_table).value();
  }
  first.reset();
  return swap_into(s, **scratch, std::move(copied), std::move(skipped), held);
}

Result<std::vector<TableCopy>> copy_tables(Session& s, const std::string& source, const std::string& dest,
                                           const HeldFn& held, const SpaceFn& space, const ProgressFn& progress) {
  Os& os = s.os();
  if (Status st = finish_interrupted_restores(os, source); !st.ok()) return st;
  if (Status st = finish_interrupted_restores(os, dest); !st.ok()) return st;
  auto free = free_disk_space(os, dest);
  if (!free.ok()) return free.status();
  // Every table of the destination held alone before the first is replaced,
  // so no terminal works on a half-copied folder.
  std::map<int, std::unique_ptr<Table>> old;
  for (auto& [n, path] : declaration_tables(s, dest)) {
    auto o = hold_table(os, path, Share::Exclusive, held);
    if (!o.ok()) return o.status();
    old[n] = std::move(o).value();
  }
  // First every copy, beside its table ("~", which an opening removes when
  // a crash leaves one), the source read as a backup reads it (table locks,
  // table 1 held throughout); a failure there leaves the destination as it was.
  struct Written {
    TableCopy copy;
    std::string target, scratch;
  };
  std::vector<Written> written;
  auto drop_written = [&] {
    for (const Written& w : written) (void)os.unlink(w.scratch);
  };
  std::uint64_t total = 0;
  std::unique_ptr<Table> first;
  for (const auto& [n, path] : declaration_tables(s, source)) {
    const std::string name = declaration_file(n);
    auto held_table = hold_table(os, path, Share::Shared, held);
    if (!held_table.ok()) {
      drop_written();
      return held_table.status();
    }
    Table& t = **held_table;
    const dbf::Header& h = t.header();
    const std::uint64_t size = std::uint64_t{h.record_size} * t.count() + h.header_size + 1;
    total += size;
    while (total > *free) {
      auto again = space && space(total, *free) ? free_disk_space(os, dest)
                                                : Result<std::uint64_t>(failed(StatusCode::NoSpace, join_path(dest, name),
                                                                              S("cópia abandonada por falta de espaço"_cp)));
      if (!again.ok()) {
        drop_written();
        return again.status();
      }
      *free = *again;
      total = size;
    }
    if (progress) progress(name);
    Written w{{n, name}, old.count(n) ? old[n]->path() : join_path(dest, name), {}};
    w.scratch = w.target + "~";
    const Status st = copy_live_rows(os, t, path, w.scratch, w.copy);
    written.push_back(w);
    if (!st.ok()) {
      drop_written();
      return st;
    }
    if (n == table::FirstDeclaration) {
      first = std::move(held_table).value();
    } else {
      (void)t.unlock();
      (void)t.close();
    }
  }
  first.reset();
  // Then each copy in place of its table, under its hold, its stale indexes
  // gone first.
  std::vector<TableCopy> out;
  for (std::size_t i = 0; i < written.size(); ++i) {
    const Written& w = written[i];
    Status st;
    for (const std::string& index : declared_index_files(w.target))
      if (auto found = find_in_folder(os, dest, index); found.ok() && st.ok()) st = delete_file(os, *found);
    if (st.ok()) {
      if (old.count(w.copy.number)) {
        st = old[w.copy.number]->swap_in(w.scratch);
      } else {
        st = os.rename(w.scratch, w.target);
        if (st.ok()) st = os.sync_dir(dest);
      }
    }
    if (!st.ok()) {
      for (std::size_t j = i; j < written.size(); ++j) (void)os.unlink(written[j].scratch);
      return st;
    }
    out.push_back(w.copy);
  }
  return out;
}

}  // namespace kx
