// Where the tables of a session lie: the folders of the session variables,
// the path of a table by number and of its index files, and the turn a
// terminal takes in a folder to create tables or build indexes.  Below the
// opening, the reference tables and the restore swap, which all use it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/os.h"
#include "store/catalog_fields.h"
#include "store/xbase/area.h"

namespace kx {

class Session;

// The session variable `name` as text ("" when it is not declared).
std::string store_var(Session& s, std::string_view name);
// The existing file of that name in any case, else the path as given.
std::string found_or(Os& os, const std::string& path);
// The folder of a catalogue group in this session (no trailing '/').
std::string folder_path(Session& s, Folder f);
// Path without extension of table `number` in its folder ("/x/IMP0913").
std::string table_base_path(Session& s, int number);
// The index files of catalogue entry `e` whose table lies at `base` (path
// without extension): the table's own first, then the named ones beside it.
std::vector<IndexSpec> index_specs(const CatalogEntry& e, const std::string& base);

// The index files (names with extension) the catalogue declares for the
// table file at `dbf_path`: "AGENDA.DBF" gives AGENDA.CDX and AGENDAB.CDX;
// nothing for a file the catalogue does not know.
std::vector<std::string> declared_index_files(const std::string& dbf_path);

// The index file named `file` beside the table at `base` (path without
// extension).
std::string index_file_path(const std::string& base, const std::string& file);

// Waits for this terminal's turn to create tables, build indexes or
// replace a reference table in the folder of `base` (path without
// extension); the turn lasts while the returned file is open.
Result<std::unique_ptr<File>> creation_turn(Os& os, const std::string& base);

}  // namespace kx
