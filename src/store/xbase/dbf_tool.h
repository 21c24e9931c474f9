// `korvex dbf FILE [--check]`: a table's structure and rows as text, and a
// validation of its header, records, memo blocks and index files.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/os/os.h"

namespace kx {

// Prints the structure (lines starting with '#') and then one line per
// record: number, deleted mark, then the fields, tab-separated, CP850 shown
// as UTF-8 (tabs, line ends and backslashes in texts escaped as \t \n \\).
// Returns the exit status: 0, or 1 after an error line on `err`.
int dbf_dump(Os& os, const std::string& path, std::ostream& out, std::ostream& err);
// Checks the header (count against file size), every record and memo
// block, and every index file of the table (X.CDX and X?.CDX beside
// X.DBF); an index file named in `expected_indexes` (file names, any case)
// that is not there is a finding too.  One line per finding on `out`; 0
// when all is sound, 1 otherwise.
int dbf_check(Os& os, const std::string& path, std::ostream& out, std::ostream& err,
              const std::vector<std::string>& expected_indexes = {});

// Whether the table at `path` can be read as a whole, without writing to it:
// its header decodes, its file holds at least the records the header counts
// (fewer means rows were cut off; more are rows a crash left uncounted, which
// the engine reads), and, with `every_record`, every field of every record
// decodes.  The first problem found, as a Corruption naming the file.
Status table_soundness(Os& os, const std::string& path, bool every_record);

}  // namespace kx
