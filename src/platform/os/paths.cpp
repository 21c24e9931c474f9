/*
 * Handles '/'-separated path strings: trailing and leading slashes, the last part and the folder
 * before it, joining a folder and a name, turning backslashes into slashes, and case-insensitive
 * CP850 wildcard matching. Every function builds a new string and never looks at the disk.
 */
#include "platform/os/paths.h"


#include "platform/core/cp850.h"

namespace kx {

std::string BAR_DIR(std::string_view path) {
  std::string out(path);
  if (!out.empty() && out.back() != '/') out += '/';
  return out;
}

std::string BAR_FORA(std::string_view path) {
  // The size check keeps "/" itself intact, while "a/" becomes "a".
  if (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

std::string BAR_ESQ(std::string_view path) {
  if (!path.empty() && path.front() == '/') return std::string(path);
  return '/' + std::string(path);
}

std::string TIRA_DIR(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// "a/b/c" gives "a/b", "/a" gives "/", and "a" gives "" (no folder part).
std::string folder_of(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string join_path(std::string_view dir, std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  if (dir.empty()) return std::string(name);
  return BAR_DIR(dir) + std::string(name);
}

std::string forward_slashes(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

namespace {

// '*' and '?' matching with backtracking to the last '*' (linear in practice).
bool glob(std::string_view p, std::string_view n) {
  // star records the last '*' seen and mark the name position it began at; on a mismatch the '*'
  // takes one more character and matching restarts. Pattern "A*C" on "ABC": '*' first matches
  // nothing, 'C' fails against 'B', the retry lets '*' take 'B', and then 'C' matches.
  std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
  const std::string p = cp850::upper(pattern);
  const std::string n = cp850::upper(name);
  const bool has_dot = n.find('.') != std::string::npos;
  std::string_view pv = p;
  // A pattern ending in ".*" also matches a name with no dot through its stem: "READ*.*" matches
  // "README".
  if (pv.size() >= 2 && pv.ends_with(".*") && !has_dot) return glob(pv.substr(0, pv.size() - 2), n);
  // A pattern ending in a single '.' matches only names without a dot: "FOO." matches "FOO" but
  // not "FOO.TXT"; ".." is left to plain matching.
  if (pv.size() >= 2 && pv.back() == '.' && pv != "..") {
    if (has_dot) return false;
    return glob(pv.substr(0, pv.size() - 1), n);
  }
  return glob(pv, n);
}

}  // namespace kx
