// The reference tables of a program folder: created from the delivered
// rows, listed, refreshed, imported and exported (`korvex ref`).
//
// A table is always written whole into scratch files beside it ("X~.DBF",
// "X~.DBT"), synced, and only then put in place: a terminal sees the old
// table or the new one, never half of one.  A missing table is published
// without replacing anything (a table another terminal made meanwhile
// wins); an existing one is replaced only while this process holds it
// alone, and its index files are built again before anyone else may open
// it.  Every such change takes the folder's creation turn (creation_turn).
//
// Where each table's rows came from is kept in "KXREF.TXT" in the program
// folder: "FILE;origin;year;yyyy-mm-dd" per line, origin "delivered" (the
// rows of the program) or "imported:" + the file imported.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/date.h"
#include "platform/os/os.h"
#include "store/reference_data.h"

namespace kx {

inline constexpr const char* kOriginsFile = "KXREF.TXT";

// Path without extension of reference table `table` in program folder `folder`.
std::string reference_base(const std::string& folder, int table);

// Builds table `table` from `rows` in scratch files beside `base` and puts
// it in place: only when there is no table there yet (`replace` false; Ok
// and nothing written when one appeared meanwhile) or over the existing one
// (`replace` true; the caller holds it alone and the creation turn).
Status write_reference_table(Os& os, const std::string& base, int table, const std::vector<RefRow>& rows,
                             bool replace);

// Creates the missing table `table` at `base` (path without extension)
// from the delivered rows (Ok when it exists; NotFound when nothing is
// delivered for it) and records its origin in the folder of `base`.  Takes
// the creation turn itself.
Status create_shipped_table(Os& os, const std::string& base, int table, Date today);

// Ends the writes of reference tables a crash interrupted in the program
// folder: a help table whose memo file was already put in place gets its
// table; unfinished scratch copies go.  Run at start-up before the tables
// are checked.
Status finish_reference_writes(Os& os, const std::string& folder);

// Adds to the check messages (table 54) every delivered code it lacks, in
// the folder's creation turn (two terminals starting together add each code
// once); returns how many were added.  Nothing when the table is missing or
// held alone elsewhere (the next start tries again).
Result<int> complete_check_messages(Os& os, const std::string& folder);

struct RefOrigin {
  std::string file;    // "CODBENS"
  std::string origin;  // "delivered" or "imported:municipios.csv"
  int year = 0;
  std::string date;    // "2016-03-10"
  bool imported() const { return origin.starts_with("imported"); }
};
// The origins recorded in the folder (none when the file is missing).
Result<std::vector<RefOrigin>> read_origins(Os& os, const std::string& folder);

struct RefListing {
  int table = 0;
  std::string file;                      // "CODBENS.DBF"
  std::optional<std::uint32_t> rows;     // none when the table is missing or unreadable
  std::string origin;                    // as recorded, else "missing", "unrecorded" or "unreadable"
  int year = 0;
};
std::vector<RefListing> list_reference_tables(Os& os, const std::string& folder);

// Report lines are UTF-8, for the terminal; messages (Status) are CP850.
struct RefOptions {
  bool force = false;      // refresh: rewrite a table last loaded by import
  bool overwrite = false;  // import into 51, 54, 62, 66: differing rows take the file's values
};
// `ref refresh`: creates the missing tables; rewrites the delivered
// read-only ones (an imported one only with force); lists the delivered
// rows that 51, 54, 62 and 66 lack, never rewriting them.  `table` 0 = all.
Status refresh_reference(Os& os, const std::string& folder, int table, const RefOptions& options, Date today,
                         std::vector<std::string>& report);
// `ref import`: the whole file is checked before anything is written.
Status import_reference(Os& os, const std::string& folder, int table, std::string_view csv_utf8,
                        const std::string& source_name, const RefOptions& options, Date today,
                        std::vector<std::string>& report);
// `ref export`: the table's rows (or with `shipped` the delivered ones) in
// the import layout.
Result<std::string> export_reference(Os& os, const std::string& folder, int table, bool shipped);

// The reference table named `name` ("TABMUNI", "tabmuni", "64"), or 0.
int reference_table_named(std::string_view name);

}  // namespace kx
