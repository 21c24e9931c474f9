// The contributor register run by the print batch (what 12): its questions,
// the contributors of the batch read, filtered, ordered and printed.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "print/register.h"

namespace kx {

class Area;
class Session;

// The register's view of the contributor row `a` stands on.
RegisterEntry register_entry(Area& a, const std::map<int, std::string>& statuses);

// The contributors of a print batch, fixed when it starts, per folder.
struct BatchFolder {
  std::string path;
  std::vector<std::string> cpfs;  // whom 4: filled from the folder when it is printed
};
struct BatchSet {
  int what = 0, whom = 1;
  std::string group;  // whom 5
  std::vector<BatchFolder> folders;
};

// IMPR_CAD over the batch's contributors.  False when it was cancelled or
// its output could not be opened.
bool print_register(Session& s, BatchSet& set);

}  // namespace kx
