/*
 * Keeps a session's open tables in a map from area number to Area, with one current number that
 * select, open and create move. open and create check the number and close whatever the area held.
 * They then pass the newly opened Area to place, which rejects an alias another area holds,
 * applies the session's hide-deleted setting and moves to the top. Aliases are stored and looked
 * up upper-cased in cp850, so lookups ignore case.
 */
#include "store/xbase/work_areas.h"

#include "platform/core/cp850.h"

namespace kx {

// The close status is dropped here; call close_all directly to see a failure.
WorkAreas::~WorkAreas() { (void)close_all(); }

Result<Area*> WorkAreas::place(int n, Result<std::unique_ptr<Area>> opened) {
  if (!opened.ok()) return opened.status();
  std::unique_ptr<Area> a = std::move(opened).value();
  // number_of gives 0 when no area holds the alias.
  const int other = number_of(a->alias());
  if (other != 0 && other != n)
    return Status(StatusCode::Invalid, "open", a->table().path(), 0, "alias " + a->alias() + " already in use");
  a->set_hide_deleted(hide_deleted_);
  (void)a->go_top();
  Area* p = a.get();
  areas_[n] = std::move(a);
  // Opening makes the area current; close leaves current_ on the emptied number.
  current_ = n;
  return p;
}

Result<Area*> WorkAreas::open(int n, const std::string& path, Share share, const std::vector<IndexSpec>& indexes,
                              std::string alias) {
  if (n < 1 || n > kLast) return Status(StatusCode::Invalid, "select", path, 0, "no work area " + std::to_string(n));
  // A failed close aborts the open, and the area stays empty because close erases it anyway.
  if (Status s = close(n); !s.ok()) return s;
  return place(n, Area::open(os_, path, share, indexes, cp850::upper(alias)));
}

Result<Area*> WorkAreas::create(int n, const std::string& path, std::vector<dbf::FieldDef> fields, Share share,
                                const std::vector<IndexSpec>& indexes, std::string alias) {
  if (n < 1 || n > kLast) return Status(StatusCode::Invalid, "select", path, 0, "no work area " + std::to_string(n));
  if (Status s = close(n); !s.ok()) return s;
  return place(n, Area::create(os_, path, std::move(fields), share, indexes, cp850::upper(alias)));
}

int WorkAreas::scratch() const {
  // With 76 and 77 taken and 78 free this returns 78; 0 means all 175 scratch areas are in use.
  for (int n = kNumbered + 1; n <= kLast; ++n)
    if (!areas_.count(n)) return n;
  return 0;
}

Status WorkAreas::close(int n) {
  auto it = areas_.find(n);
  if (it == areas_.end()) return {};
  Status s = it->second->close();
  // The area leaves the map even when its close failed.
  areas_.erase(it);
  return s;
}

Status WorkAreas::close_all() {
  Status s;
  for (auto& [n, a] : areas_) {
    Status c = a->close();
    // Only the first failure is kept, but every area is still closed and the map emptied.
    if (s.ok()) s = c;
  }
  areas_.clear();
  return s;
}

Status WorkAreas::select(int n) {
  // An empty area may be selected; current() then returns nullptr.
  if (n < 1 || n > kLast) return Status(StatusCode::Invalid, "select", std::to_string(n), 0, "no such work area");
  current_ = n;
  return {};
}

Status WorkAreas::select(std::string_view alias) {
  const int n = number_of(alias);
  if (n == 0) return Status(StatusCode::NotFound, "select", std::string(alias), 0, "no work area with this alias");
  current_ = n;
  return {};
}

Area* WorkAreas::area(int n) {
  auto it = areas_.find(n);
  return it == areas_.end() ? nullptr : it->second.get();
}

// An unknown alias maps to 0, which no area uses, so the result is nullptr.
Area* WorkAreas::find(std::string_view alias) { return area(number_of(alias)); }

int WorkAreas::number_of(std::string_view alias) const {
  const std::string want = cp850::upper(alias);
  for (const auto& [n, a] : areas_)
    if (a->alias() == want) return n;
  return 0;
}

void WorkAreas::set_hide_deleted(bool on) {
  hide_deleted_ = on;
  // Open areas change at once, and place gives later ones the same setting.
  for (auto& [n, a] : areas_) a->set_hide_deleted(on);
}

}  // namespace kx
