// Drawing the declaration's result (screen 7) in the model in force: the
// layouts are the screen catalogue's; the advice of the computation.
#pragma once

#include <string_view>
#include <vector>

#include "domain/figures.h"

namespace kx {
class Session;
}

namespace kx::tax {

// Draws the values of the model's layout (and its labels and frame when
// `whole`), and the notice of a balance too small to pay.
void draw_summary(Session& s, const Figures& f, bool whole);
// The advice rows: the complete model's line on the bottom row, the
// simplified model's four lines at the right of its summary.
void draw_advice(Session& s, bool simplified_layout, bool show);

}  // namespace kx::tax
