// The print batch (item 51 over the print selection): the contributors
// chosen (one, the marked ones, a group, the folder, every listed folder),
// the questions of the printout, each contributor printed into one output,
// the output finished.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

class Session;

// The pages a printout covers (IMPRESSAO's page table); none for the
// printouts that are not pages (DARFs, the register).  `full`: a whole
// declaration, followed once by the gains, notes and rural pages.
struct PageRange {
  int first = 0, last = 0;
  bool full = false;
  // A single contributor's pages end with a page eject: 1 always, 0 never
  // (the notes), n on paper n and up (labels).
  int eject_from_paper = 1;
  // Several contributors: only those whose status is within the range asked.
  bool by_status = false;
};
std::optional<PageRange> page_range(int what, int pages);
// The pages printed, in order, for `copies` copies (collated).
std::vector<int> page_sequence(const PageRange& r, int copies);

// A group file: the CPFs it holds (each line's 11 digits between double
// quotes; other lines skipped, CR LF or LF).  And the file written for a list.
std::vector<std::string> group_cpfs(std::string_view text);
std::string group_file_text(const std::vector<std::string>& cpfs);
// A group's name as typed: letters, digits, "_" and "-", at most 20.
bool valid_group_name(std::string_view name);

// Whether what `what` with pages `pages` can be printed in this version.
bool printout_available(Session& s, int what, int pages);
// The same for the selection in hand; when not, the user is told.
bool print_ready(Session& s);

// SELECIONA: the contributors of the selection, then the batch.  With whom
// 1 the contributor was chosen at the session's prompt and is loaded.
void print_selection(Session& s);

}  // namespace kx
