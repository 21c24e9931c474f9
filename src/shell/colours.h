// The terminal's screen colours: the elements a user can change, the
// colour specifications built from them, and their row of the colour table
// (56, one row per terminal).
#pragma once

// The colour variables and their defaults (kAttrColours, kStringColours) are
// the window layer's.
#include "platform/ui/window_vars.h"

namespace kx {

class Session;

// CRIACOR: the colour variables from this terminal's row of table 56 (the
// row is added with the defaults when missing).  An attribute outside 0-127
// or a colour string that does not parse is replaced by its default.  Then
// the colour specifications are built.  False when the table could not be
// read (the defaults stay).
bool criacor(Session& s);

// CORNORM, CORLIMP, CORSELE and CORMENU from the colour variables
// (INVISIVEL and CORATEN are fixed).
void build_colour_specs(Session& s);

// GRAVACOR: all seventeen colour fields into this terminal's row of table
// 56 (appended when missing) under a record lock of 5 seconds; nothing is
// written when the lock fails.
bool gravacor(Session& s);

// The highlighted-value colour that goes with a chosen-item colour: bright
// red on its background, or bright white on red when the background is red.
int ferid_for(int escol);

}  // namespace kx
