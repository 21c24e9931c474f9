// The folder list of the terminal and the folder in hand: the
// open-everything step (ABERTURA 0), the selection of a listed folder
// (TROCASIM), opening a folder's contributor master (MUDADIR) and making
// sure a folder exists (CRI_NDIR).
//
// Paths keep the case they were typed in and are compared without regard
// to case (the list's key is UPPER(DIRETOR)); a path longer than the 80
// characters of its field is refused, never cut.  A listed folder leaves the
// list only when it definitely does not exist: its parent folder is there
// and it is not.  An unreachable share (an I/O error, the parent missing as
// with an absent mount) keeps its row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/status.h"

namespace kx {

class Os;
class Session;

inline constexpr int kPathWidth = 80;

// Whether a path fits a folder field (at most 80 characters).
bool path_fits(std::string_view path);
// Two folder paths name the same folder (case and a trailing '/' ignored).
bool same_folder(std::string_view a, std::string_view b);

// A folder path as the folder list keeps it: absolute.  A relative one is
// taken from the current folder (".", "./" and a trailing '/' dropped); an
// absolute one ("/...", "C:...", "\\server...") is kept as typed.
std::string absolute_folder(Os& os, std::string_view path);

// Whether `folder` is a program folder: one the program has started in
// (its DEFINE.DBF or CONFIG.DBF is there).  Only the start of the program
// makes a new one.
bool is_program_folder(Os& os, const std::string& folder);

enum class FolderState { Present, Gone, Unreachable };
FolderState folder_state(Session& s, std::string_view path);

// ABERTURA 0: the folder list exclusively (Busy when another copy of the
// program runs with this terminal number), rows of folders that are gone
// removed, a relative path (an old list's) made absolute and a folder listed
// twice kept once, the structure upgrade on every listed folder, the program
// folder's tables opened (created and indexed where needed), and the folder
// list left open and current.  `progress`: the openings show their
// progress messages.
Status open_everything(Session& s, bool progress = false);

// The folders of the terminal's folder list that exist, in the list's order
// (the list opened when it is not; its position kept).
std::vector<std::string> listed_folders(Session& s);

// Adds a folder row to the open folder list, its path made absolute, unless
// the folder is listed already (refused when longer than 80: Invalid).
Status add_folder(Session& s, std::string_view path);

// TROCASIM: makes the folder-list row under the cursor the folder in hand
// (mode 1); other modes only clear the other rows' selection.
bool trocasim(Session& s, int mode = 1);
// MUDADIR: opens the contributor master of `folder` (table 9 with its three
// indexes), positioned on the contributor in hand (CPF) when there, else on
// the first row, with the name order active.  Ok, or why not (told).
Status mudadir(Session& s, std::string_view folder);
// CRI_NDIR: Ok when the folder exists or was created after asking
// "Diretório novo para" + label + "? Cria-o ?"; NotFound when refused, the
// creation's failure (told) otherwise.
Status cri_ndir(Session& s, std::string_view folder, std::string_view label);

// Terminal numbers (NUSU) whose folder list is held open by a running copy
// of the program, this terminal excluded.
std::vector<std::string> running_terminals(Session& s);

}  // namespace kx
