// The two layouts of the declaration's result (screen 7), as data: per row
// its label, line number and the figures its value adds up, with where the
// value goes.  The computation draws the values; the screen draws the
// labels and frame from the same rows.
#pragma once

#include <string_view>
#include <vector>

#include "tax/figures.h"

namespace kx {
class Session;
}

namespace kx::tax {

struct LayoutRow {
  int row;                  // screen row
  int label_col;            // where the label starts
  std::string_view label;   // CP850
  int line;                 // the line number shown (0 none)
  int number_col;           // where the line number goes
  int value_col;            // where the value goes (0: none)
  std::vector<Num> sum;     // the value: the sum of these figures
};

struct Layout {
  int top, left, bottom, right;    // the frame
  std::string_view title;           // CP850
  std::string_view picture;         // of every value
  std::vector<LayoutRow> rows;
  int quota_row, quota_count_col, quota_value_col;
};

const Layout& simplified_layout();
const Layout& complete_layout();

// Draws the values of the model's layout (and its labels and frame when
// `whole`), the quota count and value, and the advice of the computation.
void draw_summary(Session& s, const Figures& f, bool whole);
// The advice rows: the complete model's line on the bottom row, the
// simplified model's four lines at the right of its summary.
void draw_advice(Session& s, bool simplified_layout, bool show);

}  // namespace kx::tax
