// The preview of a printout in the console: one page at a time, the
// printed lines as text (bold in bright), scrolled with the cursor keys.
#pragma once

namespace kx {

class Session;
struct RenderedPages;

// MOSTEL's preview: "Página n de m" on the bottom row; PgUp/PgDn change the
// page, Up/Down scroll its lines, Left/Right its columns (condensed lines
// pass 80), Home/End go to the first and last page.  True when the user
// goes on to print ("I"), false when Esc leaves.
bool preview(Session& s, const RenderedPages& pages);

}  // namespace kx
