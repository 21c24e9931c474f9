// Opening tables by number (ABERTURA) and the generic opening step under it
// (ABREARQ, NETUSE), table creation from the declarations (CRIA), the
// finishing step (SAI_ABRE) and closing groups of work areas.
//
// Folders come from the session variables: the program folder ARQDEF, the
// folder of declarations in hand LOCARQ, the work folder LOCTRAB and the
// terminal number NUSU.  Whether progress messages are shown, whether every
// index is rebuilt and the alias of the opening are the caller's options.
// Every call returns why it failed (a Busy status for a table held
// elsewhere); `report_status` (notices.h) tells the user.
//
// Every index is built while the table is held exclusively; a table whose
// own index file is missing is packed first, and every pack rebuilds all
// the index files of its table.  A reference table (no structure) that is
// missing shows "Arquivo X não localizado!" and leaves its area empty while
// the opening reports success: reads through the area functions find
// nothing and writes fail.
#pragma once

#include <chrono>

#include <string>
#include <vector>

#include "store/catalog_fields.h"
#include "store/table_paths.h"
#include "store/xbase/area.h"

namespace kx {

class Os;
class Session;

// CRIA: creates `base` + ".DBF" with the structure of table `number`
// (1-40, and the office tables the program creates), replacing index files
// left over from an earlier table of that name, and writes the default
// record of table 43.  Keeps "Criando IMP01.DBF" (and so on) shown while it
// works.  Creations in one folder take turns on the lock of its file
// KXCRIA.LCK, and a table that exists when the turn comes (made meanwhile by
// another terminal) is left as it is.  A number without a structure:
// "Arquivo NAME não localizado!" and a NotFound status.
Status cria(Session& s, int number, const std::string& base);

struct OpenSpec {
  int area = 0;  // also the table number CRIA creates a missing file with
  bool exclusive = false;
  std::string base;  // path without extension
  std::string key1;  // "" = no index
  std::string key2, file2;  // file2 "" = base name + "B"
  std::string key3, file3;
  std::string alias;  // "" = the file name
  bool progress = false;  // "Verificando o Arquivo ..." in the kept window
  bool rebuild = false;   // every index file built again
};
// The opening of catalogue table `number` from `base` with its keys.
OpenSpec catalog_spec(const CatalogEntry& e, std::string base, bool exclusive);
// ABREARQ: steps 1-9 of the generic opening (see the header comment).  A
// missing reference table (no structure to create it from) is Ok with
// nothing open in the area.
Status abrearq(Session& s, const OpenSpec& spec);
// NETUSE: opens `dbf_path` in area `area` in the mode asked; fails at once
// (Busy) when it cannot: held exclusively elsewhere, or held at all for an
// exclusive request.  The seconds are accepted and ignored: callers own
// their retry boxes.
Status netuse(Session& s, int area, const std::string& dbf_path, bool exclusive, double seconds = 0,
              const std::vector<IndexSpec>& indexes = {}, std::string alias = {});

struct OpenOptions {
  bool exclusive = false;  // counts for tables 1-20, 66 and 67 only
  bool progress = false;   // progress messages (start-up, reindexing, reorganising)
  bool rebuild = false;    // every index built again
  std::string alias{};     // "" = the file name
};
// ABERTURA: opens table `number` from the catalogue and makes it current
// (the open-everything step, 0, is `open_everything` of folders.h: Invalid
// here).
Status abertura(Session& s, int number, const OpenOptions& options = {});
// abertura of a table another terminal may hold alone for a moment (a
// declaration being loaded or saved holds its folder's tables): tried again
// every half second while `limit` lasts, the wait told once.
Status abertura_waiting(Session& s, int number, std::chrono::milliseconds limit = std::chrono::seconds(30));
// SAI_ABRE: closes the kept progress window (when progress messages were
// shown), hides deleted rows again, and for 0 or 50 reopens the folder list.
void sai_abre(Session& s, int number, bool progress = false);
// FECHA_PROV closes areas 21-40; FECHA_TODO areas 1-20 except 9, and 21-40.
void fecha_prov(Session& s);
void fecha_todo(Session& s);

// The folder list (50) opened exclusively and current; an empty list gets
// the program-folder row with SELEC "S".  Busy: another copy of the
// program runs on this terminal number.
Status open_folder_list(Session& s);

}  // namespace kx
