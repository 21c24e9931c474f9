// The record, table and append locks with their waits (REC_LOCK, FIL_LOCK,
// ADD_REC): one attempt, then one more every half second while the seconds
// last, with a centred notice on the bottom row; Esc ends the wait at once.
// Giving up leaves a notice saying the data will not be written (the caller
// skips its write); success after a wait clears the bottom row.  Each
// returns Ok, Busy when the wait gave up (the limit passed, Esc), or the
// failure that ended it (told as it is).
//
// Each works on the current work area, or on the area given.  An empty area
// (a reference table that was missing) fails at once.
#pragma once

#include <string_view>

#include "platform/core/status.h"
#include "platform/core/value.h"

namespace kx {

class Area;
class Session;

// REC_LOCK: locks the current record; `seconds` default 2.
Status rec_lock(Session& s, double seconds = 2);
Status rec_lock_in(Session& s, Area* a, double seconds = 2);
// FIL_LOCK: locks the whole table; 0 (and no argument) waits until the
// lock is obtained or Esc is pressed.
Status fil_lock(Session& s, double seconds = 0);
Status fil_lock_in(Session& s, Area* a, double seconds = 0);
// ADD_REC: appends a blank record and leaves it current and locked; 0
// waits until obtained or Esc.
Status add_rec(Session& s, double seconds = 0);
Status add_rec_in(Session& s, Area* a, double seconds = 0);

// "Seek, else append" of a table with one row per key (tables 1 and 9 by
// CPF, 42/56/57 by terminal): seeks `key` in the active order; when absent,
// takes the table lock, seeks again (another terminal may have added it
// meanwhile), and only then appends a row with `key_field` set to the key.
// Ends standing on the row with it locked, saying whether it was found or
// appended; a failed seek fails (the row may be there: nothing appended), as
// does a lock not had.  A row whose key could not be written is deleted.
enum class KeyedRow { Found, Appended };
Result<KeyedRow> seek_or_append(Session& s, Area* a, const Value& key, std::string_view key_field,
                                double seconds = 5);
// PREP_REG: the name the declaration's procedures use for it.
inline Result<KeyedRow> PREP_REG(Session& s, Area* a, const Value& key, std::string_view key_field) {
  return seek_or_append(s, a, key, key_field, 5);
}

}  // namespace kx
