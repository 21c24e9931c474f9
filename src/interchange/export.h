// The export of the declaration in hand into the authority program's data
// folder (PREPARA): the document written whole into the contributor's folder
// there, then its entry in the shared index, each file replaced only once
// its new contents are safely on disk.
#pragma once

#include <string>
#include <vector>

#include "interchange/records.h"
#include "platform/core/status.h"

namespace kx {

class Session;

enum class ExportResult { Exported, Skipped, Failed };
struct ExportReport {
  ExportResult result = ExportResult::Skipped;
  std::string message;  // what the user was told last (CP850)
  Status failure;       // the file operation that failed it, when one did
};

// The rows of the session's work copies that the document reads.
ExportRows export_rows(Session& s);

// VEJAERRO: the file-error text of a failed status ("" for success);
// `folder_missing`: the file's folder is not there (the path's error).
std::string file_error_text(const Status& st, std::string_view file, bool folder_missing = false);

// The entry `item` into the index of the authority folder `folder`: under
// the index's lock (waited for up to 10 seconds, Esc ends the wait), the old
// entry of the same CPF replaced, the file replaced whole.  False with the
// user told.
bool update_index_file(Session& s, const std::string& folder, const std::string& item, const std::string& stamp);

// The authority program's data folder (LOCIRPF) as a path of this
// terminal, a drive letter through the drive map; `cause` says why it
// cannot be reached (the drive not mapped, the folder missing), "" when it
// can.  `path` is empty when LOCIRPF is.
struct AuthorityFolder {
  std::string path;
  std::string cause;
};
AuthorityFolder authority_folder_path(Session& s);

// The identification fields the authority program needs that are blank,
// named as the user knows them (the municipality, the nature of the
// occupation, the main occupation unless the nature has none).
std::vector<std::string> missing_identification(Session& s);

// How PREPARA treats an incomplete identification: the user asked whether
// to go on, or (a batch) told in a line and the export goes on.
enum class Incomplete { Ask, Note };

// PREPARA: exports the session's contributor (its work copies and
// variables loaded).  Questions and messages go through the session's
// notices; a batch session refuses every question.
ExportReport prepara(Session& s, Incomplete incomplete = Incomplete::Ask);

// Installs the session's sending (item 63, the automatic export on saving)
// and the authority folder's item 67.
void install_export(Session& s);

}  // namespace kx
