/*
 * Maps drive letters to absolute folders and rewrites drive-prefixed paths with them. load fills a
 * DriveMap from DRIVES.TXT, found in any case in the program folder, and then from the
 * KORVEX_DRIVE_A to KORVEX_DRIVE_Z variables. Both sources go through set, so a variable wins over
 * a file line for the same letter. folder and resolve read the 26 slots that set fills, indexed
 * through slot.
 */
#include "platform/os/drives.h"

#include "platform/core/cp850.h"
#include "platform/os/files.h"
#include "platform/core/text.h"

namespace kx {
namespace {

// Index 0 to 25 of a letter after the CP850 upper-case map, so 'c' and 'C' both give 2; anything
// outside A to Z gives nullopt.
std::optional<std::size_t> slot(char letter) {
  const auto up = cp850::upper(static_cast<unsigned char>(letter));
  if (up < 'A' || up > 'Z') return std::nullopt;
  return static_cast<std::size_t>(up - 'A');
}

bool has_drive(std::string_view path) {
  // Needs at least two bytes, so "C" alone is not a drive prefix.
  return path.size() >= 2 && path[1] == ':' && slot(path[0]).has_value();
}

// DRIVES.TXT is edited by hand, usually in UTF-8; text that is not valid
// UTF-8 is taken as CP850 already.
std::string decode_text(std::string_view raw) {
  // Any byte the UTF-8 decoding rejects makes the whole text be kept raw, never a mix of decoded
  // and raw parts.
  std::size_t bad = 0;
  std::string text = cp850::from_utf8(raw, '?', &bad);
  return bad == 0 ? text : std::string(raw);
}

}  // namespace

Status DriveMap::set(char letter, std::string_view folder) {
  const auto i = slot(letter);
  // The folder is checked for a leading '/' only after slash conversion, so "C:\\X" style folders
  // are refused as relative.
  const std::string dir = BAR_FORA(forward_slashes(folder));
  if (!i || !dir.starts_with('/'))
    return Status(StatusCode::Invalid, "drive", std::string(1, letter) + "=" + std::string(folder), 0,
                  std::string("pasta do drive deve ser um caminho absoluto"_cp));
  // A later set of the same letter replaces the earlier folder; a refused call leaves the map
  // unchanged.
  folders_[*i] = dir;
  return {};
}

Result<std::string> DriveMap::folder(char letter) const {
  const auto i = slot(letter);
  if (!i || !folders_[*i]) {
    // The letter is upper-cased only for the message, so folder('c') reports "Drive C:".
    const char shown = static_cast<char>(cp850::upper(static_cast<unsigned char>(letter)));
    return Status(StatusCode::Invalid, "", "", 0,
                  "Drive " + std::string(1, shown) + std::string(": não está mapeado"_cp));
  }
  return *folders_[*i];
}

Result<std::string> DriveMap::resolve(std::string_view path) const {
  std::string p = forward_slashes(path);
  // Drive-less paths return after slash conversion alone, without looking up any mapping.
  if (!has_drive(p)) return p;
  auto dir = folder(p[0]);
  if (!dir.ok()) return dir.status();
  std::string_view rest = std::string_view(p).substr(2);
  while (rest.starts_with('/')) rest.remove_prefix(1);
  return rest.empty() ? *dir : join_path(*dir, rest);
}

Result<DriveMap> DriveMap::load(Os& os, std::string_view program_dir) {
  DriveMap map;
  // A NotFound result means no file and the map starts empty; any other lookup error is returned
  // below.
  auto file = find_in_folder(os, program_dir, "DRIVES.TXT");
  if (file.ok()) {
    auto raw = read_file(os, *file);
    if (!raw.ok()) return raw.status();
    const std::string text = decode_text(*raw);
    // Counts every physical line, blank and comment lines included, so the number reported matches
    // the file.
    std::size_t line_no = 0;
    for (std::string_view rest = text; !rest.empty();) {
      const auto eol = rest.find('\n');
      std::string line = trim(rest.substr(0, eol));
      // When no '\n' remains the last line is taken whole and the loop ends.
      rest = eol == std::string_view::npos ? std::string_view{} : rest.substr(eol + 1);
      ++line_no;
      // Strips the CR of CRLF files before the empty and comment checks.
      if (!line.empty() && line.back() == '\r') line = trim(line.substr(0, line.size() - 1));
      if (line.empty() || line.front() == '#') continue;
      const auto eq = line.find('=');
      std::string key = eq == std::string::npos ? line : trim(line.substr(0, eq));
      if (key.size() == 2 && key[1] == ':') key.pop_back();  // "C:=..." is fine too
      // A line without '=', or with a key that is not one character, becomes an Invalid status and
      // reaches the same message as a bad folder.
      Status s = key.size() == 1 && eq != std::string::npos
                     ? map.set(key[0], trim(line.substr(eq + 1)))
                     : Status(StatusCode::Invalid, "drive", "", 0, {});
      // The first bad line aborts the load; no partly filled map is returned.
      if (!s.ok())
        return Status(StatusCode::Invalid, "drives", *file, 0,
                      "linha " + std::to_string(line_no) +
                          std::string(": esperado LETRA=/pasta, lido \""_cp) + line + "\"");
    }
  } else if (file.status().code() != StatusCode::NotFound) {
    return file.status();
  }
  for (char l = 'A'; l <= 'Z'; ++l) {
    // Empty variables are skipped, so setting one to "" keeps the file's mapping for that letter.
    if (auto v = os.env(std::string("KORVEX_DRIVE_") + l); v && !v->empty()) {
      Status s = map.set(l, *v);
      if (!s.ok())
        return Status(StatusCode::Invalid, "env", std::string("KORVEX_DRIVE_") + l, 0,
                      std::string("pasta do drive deve ser um caminho absoluto: "_cp) + *v);
    }
  }
  return map;
}

}  // namespace kx
