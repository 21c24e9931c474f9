// Declaration tables restored into a folder all at once, under a journal.
//
// A restore first puts the new tables into a scratch folder inside the
// destination (KXREST + terminal), holding the exclusive lock of its file
// SWAP.LCK from the moment it exists to the moment it is gone, so another
// terminal can tell a live restore from one a crash left.  The swap writes
// the journal SWAP.TXT (synced, then renamed into place: the commit), moves
// the tables it replaces and every index file of theirs into the
// sub-folder KXANTES (one generation: the one before is parked in the
// scratch folder before the commit and goes with it after), moves
// the new tables in, syncs both folders, and only then removes the
// journal.  Every step can be done again, so a swap a crash interrupted is
// completed by the next opening of the folder (finish_interrupted_restores)
// and a scratch folder without a journal (an extraction cut short) is
// removed.  A folder whose swap is under way on another terminal is read
// only after it: the opening waits for that terminal's lock.  The indexes are rebuilt by the opening: none of the old ones
// stays beside the new tables.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/status.h"
#include "platform/os/os.h"

namespace kx {

inline constexpr std::string_view kSetAsideFolder = "KXANTES";

// The table file name of declaration table n (1-20): "IMP0913.DBF".
std::string declaration_file(int n);
// The declaration table a file name stands for ("imp0913.dbf" -> 9), or 0.
int declaration_number(std::string_view name);

class RestoreScratch {
 public:
  // Makes folder/KXREST<terminal> and holds its lock.  A scratch folder of
  // this terminal left by a crash is first completed (a journal) or removed.
  static Result<std::unique_ptr<RestoreScratch>> make(Os& os, const std::string& folder, std::string_view terminal);
  ~RestoreScratch();  // removes the scratch folder when remove() was not called
  RestoreScratch(const RestoreScratch&) = delete;
  RestoreScratch& operator=(const RestoreScratch&) = delete;

  const std::string& path() const { return path_; }
  const std::string& folder() const { return folder_; }

  // The swap: the tables `in` (their files in the scratch folder) replace
  // those of the folder; the tables `out` (in the folder, absent from what
  // is restored) are set aside.  The caller holds every one of them.
  Status swap_in(const std::vector<int>& in, const std::vector<int>& out);
  // Deletes the scratch folder and what it holds, then lets the lock go; a
  // swap committed and not carried out keeps it for the next opening.
  Status remove();

 private:
  Status pending(const Status& st);
  RestoreScratch(Os& os, std::string folder, std::string path, std::unique_ptr<File> lock)
      : os_(os), folder_(std::move(folder)), path_(std::move(path)), lock_(std::move(lock)) {}
  Os& os_;
  std::string folder_, path_;
  std::unique_ptr<File> lock_;
  bool committed_ = false, completed_ = false;
};

// Completes every swap a crash left in `folder` and removes the scratch
// folders of restores that died before their swap; a restore still running
// on another terminal (its lock held) is left alone.  Ok when there was
// nothing to do; the first failure otherwise.
Status finish_interrupted_restores(Os& os, const std::string& folder);
// Whether a restore of `folder` has committed a swap not yet carried out.
bool restore_pending(Os& os, const std::string& folder);

}  // namespace kx
