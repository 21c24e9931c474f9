// The parts of the declaration session that the subsystems above the shell
// own (its screens, the computation, the export, the printouts ...), kept
// in a session part keyed by name.  A part is declared once as a typed key
// beside the code that calls it; the owner registers a function under it at
// start-up.  A part not there shows the "not yet available" box and the
// session goes on as if it had been left with Esc (a missing computation
// leaves the values as loaded).
#pragma once

#include <any>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace kx {

class Session;

// A part's name and the type of its function.
template <class Sig>
struct PartKey {
  std::string_view name;
};

class DeclarationParts {
 public:
  // Registers `fn` under `key`, replacing what was there.
  template <class Sig>
  void add(PartKey<Sig> key, std::type_identity_t<std::function<Sig>> fn) {
    parts_[std::string(key.name)] = std::move(fn);
  }
  // The function registered under `key`, or null.
  template <class Sig>
  const std::function<Sig>* find(PartKey<Sig> key) const {
    auto it = parts_.find(key.name);
    if (it == parts_.end()) return nullptr;
    const auto* fn = std::any_cast<std::function<Sig>>(&it->second);
    return fn && *fn ? fn : nullptr;
  }
  template <class Sig>
  bool has(PartKey<Sig> key) const {
    return find(key) != nullptr;
  }

 private:
  std::map<std::string, std::any, std::less<>> parts_;
};

// The declaration parts of session `s`, or null when none was registered.
DeclarationParts* declaration_parts(Session& s);
// The function registered under `key` in session `s`, or null.
template <class Sig>
const std::function<Sig>* find_part(Session& s, PartKey<Sig> key) {
  DeclarationParts* parts = declaration_parts(s);
  return parts ? parts->find(key) : nullptr;
}

// What the computation works out (CALC's first argument): the monthly
// self-assessment of the holder or the dependents, the exempt and exclusive
// totals, the payment totals, the exempt capital-gain line, line 09, the
// whole summary.
enum class CalcWhat : int {
  MonthlyHolder = 1,
  MonthlyDependents = 2,
  ExemptTotals = 3,
  PaymentTotals = 4,
  ExemptGainLine = 5,
  Line09 = 6,
  Summary = 7,
};
// What the computation shows on the result screen when it is the screen
// open: nothing, its figures and advice, or the advice alone.
enum class CalcShow : int { Nothing = 0, Figures = 1, Advice = 2 };

namespace part {

// GTELA: draws and reads screen `screen` of the declaration; returns the
// key that ended it (ULTTECLA).
inline constexpr PartKey<int(Session&, int screen)> kScreen{"screen"};
// CALC: the computation over the session's values and work copies.
inline constexpr PartKey<void(Session&, CalcWhat, CalcShow)> kCalc{"calc"};
// BALANCO: the whole summary recomputed silently when a contributor is
// loaded (the rows may have changed outside a computation).
inline constexpr PartKey<void(Session&)> kBalanco{"balanco"};
// The rural summary values of the activity the rural copies now hold
// (after a switch between Brazil and abroad).
inline constexpr PartKey<void(Session&)> kRuralSummary{"rural.summary"};
// The work the other items do with the contributor chosen at the prompt:
// the postings (item 12), the pre-submission check (13), the export of the
// contributor loaded in the work copies (63, and the automatic sending).
inline constexpr PartKey<void(Session&)> kPostings{"postings"};
inline constexpr PartKey<void(Session&)> kCheck{"declaration.check"};
inline constexpr PartKey<void(Session&)> kSend{"send"};
// F11 at the prompt: the pending items of the contributor in hand.
inline constexpr PartKey<void(Session&)> kPending{"pending"};
// Item 51: the print selection over the contributors, and first whether
// the printout chosen is in this version (false, told, when not: no
// contributor is asked for).
inline constexpr PartKey<void(Session&)> kPrintSelection{"print.selection"};
inline constexpr PartKey<bool(Session&)> kPrintReady{"print.ready"};
// Item 44: the direct donation's window (the computation's); returns the
// key that left it.
inline constexpr PartKey<int(Session&)> kDonation{"donation"};

}  // namespace part

// CALC when the computation is there (nothing otherwise).
void calc_part(Session& s, CalcWhat what, CalcShow show = CalcShow::Nothing);

}  // namespace kx
