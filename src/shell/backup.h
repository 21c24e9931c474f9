// The "Backup" pull-down: plain copies of a folder's declaration tables
// (items 71, 72), verified archives of one folder (75, 76) or of every
// listed folder onto another drive (73, 74), with their prompts, questions
// and messages; each item ends saying what it did or what failed.  The work
// itself is in backup_engine.h.
//
// Folders are typed as "X:\PATH" (the letter through the drive map) or as
// an absolute path.  The reminder's date (ULTBACK) moves only when the run
// made at least one verified archive or complete copy and nothing failed;
// XDRIVE and ROTABACK are stored as typed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/status.h"

namespace kx {

class Session;

// VEJAERRO: the message of a file error (nothing for Ok): a missing file,
// a missing path, too many open files, access denied, else the error number.
std::string file_error_text(const Status& st, std::string_view file);
void veja_erro(Session& s, const Status& st, std::string_view file);

// VEJA_ARQ: tables 1 to n exist in `folder` (the folder as an OS path); the
// first missing one is named ("Não encontrado o Arquivo ...").
bool veja_arq(Session& s, const std::string& folder, int n);

// A folder as typed ("X:\PATH", "/srv/x") as an OS path, the drive letter
// through the drive map; Invalid with the message to show otherwise.
Result<std::string> typed_folder(Session& s, std::string_view typed);

// The source and destination prompt of items 75 (backup), 76 (restore),
// 71 (copy) and 72 (plain restore), checks done; nothing on Esc.
enum class FolderPrompt { Backup, Restore, Copy, CopyBack };
struct FolderPair {
  std::string source, dest;  // as typed (trimmed)
  std::string source_path, dest_path;  // as OS paths
};
std::optional<FolderPair> ask_folder_pair(Session& s, FolderPrompt mode);

// BKMANUAL / VOMANUAL: one folder; mode 1 asks for the folders and ends
// saying what was done, mode 2 is given them (items 73, 74, which say it
// for the run).  `made` / `restored` tell whether an archive was made or
// restored.
bool bkmanual(Session& s, int mode, const std::string& dest, const std::string& source, bool* made = nullptr);
bool vomanual(Session& s, int mode, const std::string& dest, const std::string& source, bool* restored = nullptr);
// PAREBAK: an Esc typed meanwhile asks "Abandona a cópia?"; true to stop.
bool parebak(Session& s);

// The actions of items 71-76.
void register_backup_actions(Session& s);

}  // namespace kx
