// A contributor's rows between the folder tables and this terminal's work
// copies: the copy-out that opens a declaration session and the write-back
// that saves it.
//
// Both hold the folder's table 1 (IMP0113) exclusively from their first
// folder read or write to their last, so a copy-out never meets half a save
// and two saves never interleave (the later one wins, whole).  Each folder
// table is held exclusively while its rows are copied or written (table 9,
// the contributor master every terminal browses, is read shared and its row
// updated under its record lock); a table held elsewhere shows the box
// "Aguardando outro Terminal ..." each second until it is free, and Esc
// gives up.
//
// The session record (TMP_SES + terminal in the work folder, replaced
// whole) says what the work copies hold: "loading" while a copy-out runs,
// "open" while the session works on them, "saving" from the moment they are
// synced for a write-back until its last folder write is on the device,
// "closed" after a final save.  A write-back is idempotent (the
// contributor's rows are deleted and the work copy's appended), so a save a
// crash cut short is done again, whole, from the work copies.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/status.h"

namespace kx {

class Area;
class Session;

enum class SessionState { Loading, Open, Saving, Closed };
std::string_view to_string(SessionState s);

struct SessionRecord {
  SessionState state = SessionState::Closed;
  std::string cpf;
  std::string folder;  // the folder of declarations the copies came from (LOCARQ)
  std::string atv;     // ATV_BRASIL of the rural tables copied
};

// TMP_SES + NUSU in the work folder (path with extension ".TXT").
std::string session_record_path(Session& s);
// The record, or nothing when this terminal never had a session.
Result<std::optional<SessionRecord>> read_session_record(Session& s);
Status write_session_record(Session& s, const SessionRecord& r);

// The tables a session copies, in order: 1 to 20 except 13 (the cash book
// is edited in the folder).
const std::vector<int>& session_tables();
// Whether table n holds rows of one rural activity (15-19: CPF + ATV_BRASIL).
bool per_activity(int n);

// Opens folder table n (exclusively, or shared for table 9) with its
// indexes, retrying each second with `waiting` shown while another terminal
// holds it; Esc gives up (Busy).
Result<std::unique_ptr<Area>> hold_folder_table(Session& s, int n, std::string_view waiting);

// Copies the contributor's rows of every session table into new work copies
// and opens them in areas 21-40 with their keys.  Refused (Busy) while the
// session record shows a save not yet completed: its work copies are the
// only copy of what was typed.
// `progress` is told the number of tables copied so far.
Status copy_out(Session& s, const std::string& cpf, const std::string& atv,
                const std::function<void(int)>& progress = {});
// The rural activity ("S" Brazil, "N" abroad) the rural work copies hold:
// the session record's (blank while they are being reloaded), else
// ATV_BRASIL, else "S".
std::string loaded_activity(Session& s);
// Waits (with `waiting` shown) until table 1 and the five rural folder
// tables can all be had, then lets them go: Busy when Esc gave up.
Status rural_tables_free(Session& s, std::string_view waiting);
// The rural work copies (tables 15-19) made anew with the contributor's
// rows of activity `atv`, and the session record told.  Table 1 and the
// five folder tables are held first (`waiting` shown while another terminal
// has one; Esc gives up with nothing changed).
Status reload_rural(Session& s, const std::string& cpf, const std::string& atv, std::string_view waiting);
// Opens the existing work copies in areas 21-40 (recovery).
Status open_work_copies(Session& s);
// Closes areas 21-40.
void close_work_copies(Session& s);

struct WriteBack {
  bool final = false;  // the last save of the session: NUSUAT cleared at the very end
  bool rural = false;  // tables 15-19 written too
  bool redo = false;   // a save done again after a crash: only while its journal is there
  int only = 0;        // SALVA_PARC: this one table (2-20) and nothing else
};
// Writes the work copies back into the folder named by LOCARQ: table 9's
// row (in place), table 1, then 2-12, 14, (15-19), 20; only rows holding
// the contributor's CPF.  The caller has put the session's values into work
// copies 21 and 29.  Assets and debts are renumbered 10, 20, 30 ... in line
// order in their work copies first.
Status write_back(Session& s, const std::string& cpf, const std::string& atv, const WriteBack& how);

// The contributor's master row marked as open on this terminal (NUSUAT),
// or the mark cleared when it is this terminal's (leaving with "Ignore").
Status mark_open(Session& s, const std::string& cpf);
Status clear_mark(Session& s, const std::string& cpf);
// The terminal whose number marks `cpf` ("" none) and whether it runs: a
// terminal runs while it holds its folder list.
struct OpenMark {
  std::string terminal;
  bool running = false;
};
Result<OpenMark> open_mark(Session& s, const std::string& cpf);
// The mark read and, unless a running terminal holds it, taken for this
// terminal under one record lock; the mark found before is returned
// (`running`: another terminal holds it and runs; it was left as it was).
Result<OpenMark> claim_mark(Session& s, const std::string& cpf);
// Puts back the mark found by claim_mark while the row still has this
// terminal's (the user gave up the contributor).
Status restore_mark(Session& s, const std::string& cpf, const OpenMark& prior);

// Whether terminal `nn` runs now (it holds its folder list all its run).
bool terminal_running(Session& s, const std::string& nn);

// The contributors of the folder in hand (LOCARQ) marked as open, with the
// terminal, whether it runs and whether it has a save of them pending (its
// save journal in the folder names them).  Nothing is created.
struct MarkedContributor {
  std::string cpf, name, terminal;
  bool running = false;
  bool pending = false;
};
Result<std::vector<MarkedContributor>> list_marks(Session& s);
// Clears the marks of terminals that do not run and have no save pending
// for that contributor; returns the CPFs cleared.
Result<std::vector<std::string>> clear_stale_marks(Session& s);

// A save the session record shows as cut short is done again from the work
// copies (into the folder it names), only while the save's journal in that
// folder is still there (a save of the contributor by any terminal since
// has removed it: then Busy "superseded", and the copies wait for F4).
// Nothing is created for it.  Ok with nothing done when none is pending.
// `announce` is told the CPF first.  A record past "saving" has its
// session's leftovers tidied instead: this terminal's journal (it names a
// save that completed) and, unless the record is "open", this terminal's
// mark on the record's contributor (a final save or a load a kill cut).
Status complete_pending_save(Session& s, void (*announce)(Session&, const std::string& cpf) = nullptr);

}  // namespace kx
