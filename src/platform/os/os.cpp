/*
 * Gives File and Os the behaviour every implementation shares: an exact read built on read_at,
 * printer and serial hooks that succeed without doing anything, and run, which spawns a child and
 * then waits for it.
 */
#include "platform/os/os.h"

#include "platform/core/cp850.h"

namespace kx {

Status File::read_exact(std::uint64_t offset, void* buf, std::size_t size) {
  auto got = read_at(offset, buf, size);
  if (!got.ok()) return got.status();
  // A short count means the file ended first; the message gives the position where it ended.
  if (*got != size)
    return Status(StatusCode::Corruption, "read", path(), 0,
                  std::string("fim inesperado do arquivo na posição "_cp) + std::to_string(offset + *got));
  return {};
}

Result<bool> Os::printer_ready(const std::string& path) {
  (void)path;
  return true;
}

Status Os::configure_serial(const std::string& path) {
  (void)path;
  return {};
}

Result<ExitStatus> Os::run(const SpawnRequest& request) {
  auto pid = spawn(request);
  if (!pid.ok()) return pid.status();
  return wait(*pid);
}

}  // namespace kx
