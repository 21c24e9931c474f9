// The reference-table lookups of the field checks: a code sought through
// its table's index, and the pick list (GERAL) each kind of field opens,
// declared once as data: table, columns, orders, and what a choice does.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace kx {

struct FieldContext;
class Area;
class CheckUi;
class Session;

enum class PickKind {
  DependentCode,    // 47: returns the code
  PaymentCode,      // 49: writes I6_3 into the row
  PayeeCode,        // 49, list 30: returns the code
  AssetCode,        // 46: writes I7_5 into the row (print ranges: returns it)
  DebtCode,         // 48: writes I8_5 into the row
  RuralAssetCode,   // 69: writes CODIGO into the row
  AssetCountry,     // 60: writes I7_8 into the row
  Country,          // 60: assigns the field
  Consulate,        // 61: assigns CODEMB
  Status,           // 66: assigns ESTATUS
  StreetType,       // 65: assigns the table's text
  Municipality,     // 64, the state's rows: MUNICIPIO and CODMUNI
  State,            // 64, the rows naming states: UF
  AssetMunicipality,  // 64, the state's rows: the row's MUNICIMO and CODMIMO
  Nature,           // 59: CODAT and DESCRAT
  Occupation,       // 58: CDPRO and OCUPACAO
  Bank,             // 55, in name order: BANCO
  DependentCpf,     // work copy 23: I1_8, CPFDEPEN; adds the empty row of an income list
};

// The pick list's choice: the code (a number or text), or nothing (Esc, or
// no row to choose: a missing or empty table).  What the choice writes or
// assigns is done, and named in ctx.changed.  `state` narrows the
// municipality lists; `kind` the dependent list (1 dependents, 2 alimony
// recipients).
// `only` narrows the rows further (the banks that debit).
std::optional<Value> geral(FieldContext& ctx, PickKind pick, const std::string& state = "", int kind = 1,
                           std::function<bool(Area&)> only = {});

// GERAL2: the pick list of the field named in QUALHLP; COD gets the code (0
// when nothing was chosen).
void geral2(FieldContext& ctx);
// The pick list a field name opens (GERAL), if any; `list` tells apart the
// fields several lists share (CODIGO of list 35 is a rural asset code).
std::optional<PickKind> pick_for(std::string_view field, int list = 0);

// Reference table `n` (or a work copy) open in its area with its orders
// (the municipalities get theirs made in memory); nullptr when it cannot be.
Area* reference_area(Session& s, int n);

// A code sought in its table (46, 47, 48, 49, 60, 66, 69): the row's text,
// or nothing when absent.
std::optional<std::string> code_text(Session& s, int table, const Value& code);

}  // namespace kx
