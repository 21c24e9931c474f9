// The print selection of the menu bar (items 41-47): what, paper, pages and
// whom are chosen in windows and kept in the terminal's configuration; the
// printer set-up, the "NAO DOS" options and the copies; and the month range
// of the cash-book printouts.
#pragma once

#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "platform/ui/pickers.h"
#include "shell/menu_registry.h"

namespace kx {

class Session;

// The choices of item 41 + n - 1 (n 1-4): captions and help lines, as the
// current "what" allows.
ChoiceList print_choices(Session& s, int item);

// SELITEMIMP: items 41-44 open their choice window (Esc keeps the choice),
// 45 the printer set-up, 46 the "NAO DOS" options, 47 the copies.
MenuOutcome select_print_item(Session& s);

// ESCOLHE_COMO (kind 1 the cash book, 2 the rural cash book): the month
// range and its questions; nothing when Esc cancelled.
struct MonthRange {
  int first = 1, last = 12;
  bool single = false;
  bool page_per_month = false;
  bool previous_balance = false;
  bool rural_summary = false;
};
std::optional<MonthRange> escolhe_como(Session& s, int kind);
// ESCOLHE_MES: "Todos os meses", "Somente o Mês" or "Faixa de meses";
// nothing when Esc cancelled.
std::optional<MonthRange> escolhe_mes(Session& s);

}  // namespace kx
