// The work under the backup items and commands, without the screens: the
// verified archive of a folder's declaration tables, the checked,
// all-or-nothing restore of one, and the plain copy and restore of the
// tables between folders.
//
// A backup reads each table under its table lock (a shared opening plus
// the table lock, which the record locks and appends of other terminals
// wait for) and holds table 1 from the first table read to the last, the
// hold a declaration save keeps through its write-back, so no contributor
// is archived half-saved.  The archive is written under a temporary name
// beside the target, synced, listed, extracted by the restore's own code
// into a scratch folder and compared (sizes and CRC-32 as read, every
// header sound) before it replaces the old one.
//
// A restore refuses a whole archive holding a link, a device, a folder
// name, a name that leaves the folder or one table twice; it extracts into
// a scratch folder of the destination, checks every table, holds the
// destination's tables 1-20 alone, refuses while a running terminal has a
// contributor of that folder open, and swaps under a journal
// (store/restore_swap.h): the replaced tables and their indexes go to
// KXANTES, the indexes are rebuilt.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/status.h"

namespace kx {

class Session;

// The backup archive of a folder: "IMPZIP" + the year suffix + ".zip".
std::string archive_name();

// One table archived, extracted or copied.
struct TableCopy {
  int number = 0;
  std::string name;  // "IMP0913.DBF"
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  std::uint32_t rows = 0;  // the header's count
};

// A table another terminal holds: true to try again (the callee waits a
// moment first), false to give up (the operation then fails Busy naming
// the file).
using HeldFn = std::function<bool(const std::string& file_name)>;
// Told each table as its turn comes ("IMP0113.DBF"); a backup tells ""
// when the tables are read and the archive's verification begins.
using ProgressFn = std::function<void(const std::string& file_name)>;

// The declaration tables (1-20) present in `folder`, by number, with their
// paths in the case found.
std::vector<std::pair<int, std::string>> declaration_tables(Session& s, const std::string& folder);

// Writes `archive` (a path) from the tables of `source`, verified, then
// renamed over the old one; any failure leaves the old archive as it was
// and no temporary file.  The tables archived come back.
Result<std::vector<TableCopy>> make_verified_archive(Session& s, const std::string& source,
                                                     const std::string& archive, const HeldFn& held,
                                                     const ProgressFn& progress = {});

// The archive checked without writing anything: every entry read, its
// CRC-32 and size checked, each table's header sound.  Entries that are not
// declaration tables are passed over and named in `skipped`.
Result<std::vector<TableCopy>> check_archive(Session& s, const std::string& archive,
                                             std::vector<std::string>* skipped = nullptr);

struct RestoreReport {
  std::vector<TableCopy> tables;     // restored
  std::vector<std::string> skipped;  // entries passed over
};

// Restores the tables of `archive` into the folder `dest`, all or nothing.
Result<RestoreReport> restore_archive(Session& s, const std::string& archive, const std::string& dest,
                                      const HeldFn& held, const ProgressFn& progress = {});
// The same from a folder of plain table copies (the tables named
// IMPnn13.DBF in `source`).
Result<RestoreReport> restore_copies(Session& s, const std::string& source, const std::string& dest,
                                     const HeldFn& held, const ProgressFn& progress = {});

// Asked when the tables copied so far do not fit: `needed` bytes for the
// table at hand (the running total, or after a change of disk the table
// alone) against `free`.  True: measure again (the disk was changed);
// false: give up.
using SpaceFn = std::function<bool(std::uint64_t needed, std::uint64_t free)>;

// Copies the undeleted rows of tables 1-20 of `source` into `dest`, each
// written under a temporary name, synced and renamed (a failed table leaves
// the one there before).  Table 1 is held from the first table to the last.
Result<std::vector<TableCopy>> copy_tables(Session& s, const std::string& source, const std::string& dest,
                                           const HeldFn& held, const SpaceFn& space,
                                           const ProgressFn& progress = {});

}  // namespace kx
