// IMPCORRIG (F5 at the CPF prompt): the folder's contributors with tax to
// pay or to be refunded, corrected by the SELIC accumulated since April of
// the declaration year, in table 44 and shown as a list.
#pragma once

namespace kx {

class Session;

// Builds table 44 from the contributor master in hand and shows it; the
// notices of Part "too early", "SELIC outdated" and "in use" otherwise.
void impcorrig(Session& s);

}  // namespace kx
