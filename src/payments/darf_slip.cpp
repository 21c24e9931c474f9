/*
 * Prints one DARF by walking a table of cells for the chosen paper. Each cell gives a row counted
 * from the slip's top, a column, and one of three things to print: fixed text, the pitch sequence,
 * or a slip value formatted by its picture. print_darf picks the table with layout_of, skips cells
 * whose condition fails in holds, fetches values through value_of, and writes each cell at its row
 * and column. After the cells it moves the output to where the next slip begins: a fixed form
 * height on the continuous form, otherwise an eject past row 50 or one row down.
 */
#include "payments/darf_slip.h"

#include "platform/core/text.h"

#include <span>
#include <string_view>

#include "platform/core/picture.h"
#include "platform/core/value.h"
#include "platform/printing/print_output.h"

namespace kx {
namespace {

// What a cell prints.
enum class Item : unsigned char {
  Text,   // the cell's text as it is
  Pitch,  // the normal pitch sequence, sent at the cell's place
  Period,
  Cpf,
  Code,
  Name,
  Phone,
  Due,
  Principal,
  Fine,
  Interest,
  Total,
  // Line1 to Line5 must stay consecutive, because value_of finds the description line by
  // subtracting Line1's underlying value.
  Line1,
  Line2,
  Line3,
  Line4,
  Line5,
  ValidUntil,
};

// When a cell prints.  The two conditions never hold together: a blank
// interest leaves the total unknown, and an unknown total claims nothing.
enum class When : unsigned char {
  Always,
  NotPayable,     // the total is known and below 10.00
  InterestBlank,  // interest and total are printed blank
};

// A cell's row is added to the slip's top row. Several cells may share a row, and each one is
// tested on its own.
struct Cell {
  int row;  // from the slip's first row
  int col;
  Item item;
  std::string_view text = {};  // Text: what is printed; a value: its picture
  When when = When::Always;
};

// Pictures of the values.
constexpr std::string_view kDate = "@D";
constexpr std::string_view kCpf = "@r 999.999.999-99";
constexpr std::string_view kPhone = "@R 99999-9999";
constexpr std::string_view kAmount = "@Ez 99,999,999.99";
constexpr std::string_view kCut35 = "@S35";  // the first 35 characters
// An empty picture, so the revenue code goes to transform with nothing to shape it.
constexpr std::string_view kAsIs = "";

// Plain paper: three columns of 35, 22 and 17 characters between the rules
// at columns 0, 36, 59 and 77; notes and the stamp box below.
constexpr std::string_view kBorder = "+-----------------------------------+----------------------+-----------------+";
constexpr std::string_view kRight = "+----------------------+-----------------+";  // from column 36
constexpr std::string_view kStampRow = "|                                        |";  // from column 36
constexpr std::string_view kBottom = "+-----------------------------------+----------------------------------------+";
// The widths are checked at compile time: kBorder and kBottom span columns 0 to 77, and kRight and
// kStampRow start at 36 and end on 77 (36 + 42 - 1).
static_assert(kBorder.size() == 78 && kRight.size() == 42 && kStampRow.size() == 42 && kBottom.size() == 78);

// Rows 4 to 27, in row then column order. The two notes at {25, 1} have exclusive conditions, so
// at most one of them prints there.
constexpr Cell kPlain[] = {
    {4, 0, Item::Pitch},
    {4, 0, Item::Text, kBorder},
    {5, 0, Item::Text, "|    MINISTERIO DA FAZENDA          |02-Periodo de apuracao|"},
    {5, 67, Item::Period, kDate},
    {5, 77, Item::Text, "|"},
    {6, 0, Item::Text, "|    Secretaria da Receita Federal  +----------------------+-----------------+"},
    {7, 0, Item::Text, "|Doc. Arrecada. de Receitas Federais|03-Numero do CPF/CGC  |"},
    {7, 61, Item::Cpf, kCpf},
    {7, 77, Item::Text, "|"},
    {8, 0, Item::Text, "|           D  A  R  F              +----------------------+-----------------+"},
    {9, 0, Item::Text, "|                                   |04-Codigo da receita  |"},
    {9, 66, Item::Code, kAsIs},
    {9, 77, Item::Text, "|"},
    {10, 0, Item::Text, kBorder},
    {11, 0, Item::Text, "|01-Nome / Telefone                 |05-Nro de referencia  |                 |"},
    {12, 0, Item::Text, "|"},
    {12, 1, Item::Name, kCut35},
    {12, 36, Item::Text, kRight},
    {13, 0, Item::Text, "|"},
    {13, 1, Item::Phone, kPhone},
    {13, 36, Item::Text, "|06-Data de Vencimento |"},
    {13, 65, Item::Due, kDate},
    {13, 77, Item::Text, "|"},
    {14, 0, Item::Text, kBorder},
    {15, 0, Item::Text, "|"},
    {15, 1, Item::Line5, kCut35},
    {15, 36, Item::Text, "|07-Valor do principal |"},
    {15, 63, Item::Principal, kAmount},
    {15, 77, Item::Text, "|"},
    {16, 0, Item::Text, "|"},
    {16, 36, Item::Text, kRight},
    {17, 0, Item::Text, "+-----------------------------------+08-Valor da Multa     |"},
    {17, 63, Item::Fine, kAmount},
    {17, 77, Item::Text, "|"},
    {18, 0, Item::Text, "|"},
    {18, 1, Item::Line1, kCut35},
    {18, 36, Item::Text, kRight},
    {19, 0, Item::Text, "|"},
    {19, 1, Item::Line2, kCut35},
    {19, 36, Item::Text, "|09-Valor dos juros    |"},
    {19, 63, Item::Interest, kAmount},
    {19, 77, Item::Text, "|"},
    {20, 0, Item::Text, "|"},
    {20, 1, Item::Line3, kCut35},
    {20, 36, Item::Text, kRight},
    {21, 0, Item::Text, "|"},
    {21, 1, Item::Line4, kCut35},
    {21, 36, Item::Text, "|10-Valor Total        |"},
    {21, 63, Item::Total, kAmount},
    {21, 77, Item::Text, "|"},
    {22, 0, Item::Text, "|"},
    {22, 36, Item::Text, kRight},
    {23, 0, Item::Text, "|Valido p/ pagamento ate "},
    {23, 25, Item::ValidUntil, kDate},
    {23, 36, Item::Text, "|11-Autenticacao bancaria                |"},
    {24, 0, Item::Text, "|"},
    {24, 1, Item::Text, "VALOR INFERIOR R$ 10,00 - NAO PAGAR", When::NotPayable},
    {24, 36, Item::Text, kStampRow},
    {25, 0, Item::Text, "|"},
    {25, 1, Item::Text, "SOME C/OUTROS DARFS DO MESMO CODIGO", When::NotPayable},
    {25, 1, Item::Text, "NOS JUROS POR A CORRECAO DA SELIC", When::InterestBlank},
    {25, 36, Item::Text, kStampRow},
    {26, 0, Item::Text, "|Modelo Aprovado pela IN/SRF 81/96"},
    {26, 36, Item::Text, kStampRow},
    {27, 0, Item::Text, kBottom},
};

// Values only, placed on the form's boxes. There are no ValidUntil or Line1 to Line4 cells, so
// those slip fields never print on this paper.
constexpr Cell kContinuous[] = {
    {0, 0, Item::Pitch},
    {0, 67, Item::Period, kDate},
    {2, 61, Item::Cpf, kCpf},
    {4, 66, Item::Code, kAsIs},
    {7, 1, Item::Name, kCut35},
    {8, 1, Item::Phone, kPhone},
    {8, 65, Item::Due, kDate},
    {10, 63, Item::Principal, kAmount},
    {12, 1, Item::Line5, kCut35},
    {12, 63, Item::Fine, kAmount},
    {14, 63, Item::Interest, kAmount},
    {16, 63, Item::Total, kAmount},
    {19, 40, Item::Text, "VALOR INFERIOR A R$ 10,00 - NAO PAGAR", When::NotPayable},
    {20, 40, Item::Text, " SOME C/OUTROS DARFS DO MESMO CODIGO ", When::NotPayable},
};

// Values only, and no notes: neither the not-payable nor the SELIC note appears on this sheet. The
// phone (row 12) comes before the name (row 13) to keep row order.
constexpr Cell kPrePrinted[] = {
    {5, 0, Item::Pitch},
    {5, 66, Item::Period, kDate},
    {7, 61, Item::Cpf, kCpf},
    {9, 66, Item::Code, kAsIs},
    {12, 18, Item::Phone, kPhone},
    {13, 3, Item::Name, kCut35},
    {13, 66, Item::Due, kDate},
    {15, 63, Item::Principal, kAmount},
    {17, 63, Item::Fine, kAmount},
    {19, 63, Item::Interest, kAmount},
    {21, 63, Item::Total, kAmount},
    {25, 3, Item::Line5, kCut35},
};

// The cells and the spacing rules of one paper.
struct Layout {
  std::span<const Cell> cells;  // in print order: by row, then column
  bool offset_on_first;         // the vertical offset on a page's first slip (row 0)
  int form_rows;                // a form: rows from slip to slip; 0: a sheet
  // Used instead of form_rows when the print state says laser.
  int form_rows_laser;
};

// The index order must match layout_of: 0 plain, 1 continuous, 2 pre-printed.
constexpr Layout kLayouts[] = {
    {kPlain, false, 0, 0},
    {kContinuous, false, 24, 26},
    {kPrePrinted, true, 0, 0},
};

// A sheet holds a further slip while the print row is not beyond this.
constexpr int kLastRowForAnother = 50;

// Any value other than Continuous or PrePrinted, including one cast from outside 1 to 3, gets the
// plain layout.
const Layout& layout_of(DarfPaper paper) {
  switch (paper) {
    case DarfPaper::Continuous:
      return kLayouts[1];
    case DarfPaper::PrePrinted:
      return kLayouts[2];
    case DarfPaper::Plain:
      break;
  }
  return kLayouts[0];
}

// NotPayable requires a known interest, so an unknown total, which prints as blanks, never claims
// "not payable". For example, a known total of 9.50 prints the notes, while an unknown total
// prints the SELIC note on plain paper instead.
bool holds(When when, const DarfSlip& s) {
  switch (when) {
    case When::NotPayable:
      return s.interest_known && s.total < Decimal(10);
    case When::InterestBlank:
      return !s.interest_known;
    case When::Always:
      break;
  }
  return true;
}

// Text and Pitch give an empty Value; print_darf never asks value_of for them.
Value value_of(Item item, const DarfSlip& s) {
  switch (item) {
    case Item::Period:
      return Value(s.period);
    case Item::Due:
      return Value(s.due);
    case Item::ValidUntil:
      return Value(s.valid_until);
    case Item::Cpf:
      return Value(s.cpf);
    case Item::Code:
      return Value(s.code);
    case Item::Name:
      return Value(s.name);
    case Item::Phone:
      return Value(s.phone);
    case Item::Principal:
      return Value(s.principal);
    case Item::Fine:
      return Value(s.fine);
    // A blank amount shows as zero does under "Z": blanks.
    case Item::Interest:
      return Value(s.interest_known ? s.interest : Decimal());
    case Item::Total:
      return Value(s.interest_known ? s.total : Decimal());
    case Item::Line1:
    case Item::Line2:
    case Item::Line3:
    case Item::Line4:
    case Item::Line5:
      // Line3 minus Line1 is 2, so Line3 prints lines[2].
      return Value(s.lines[static_cast<std::size_t>(item) - static_cast<std::size_t>(Item::Line1)]);
    case Item::Text:
    case Item::Pitch:
      break;
  }
  return Value();
}

}  // namespace

Status print_darf(PrintOutput& out, const DarfSlip& slip, DarfPaper paper, const DarfPrintState& state) {
  // Returns Ok without moving the output, so the next slip starts on the same row.
  if (slip.principal.is_zero()) return {};
  const Layout& layout = layout_of(paper);
  // This row is the slip's base and also the base for the next slip on the continuous form.
  const int first = out.row();
  // The offset applies only when the layout asks for it and the slip starts at row 0. For example,
  // on the pre-printed sheet with offset 3, top becomes 3 and the period prints on row 8; a second
  // slip on the same page gets no offset.
  const int top = first + (layout.offset_on_first && first == 0 ? state.offset : 0);

  for (const Cell& cell : layout.cells) {
    if (!holds(cell.when, slip)) continue;
    const int row = top + cell.row;
    Status st;
    // The output is positioned at the cell first, so the raw pitch bytes go out at the slip's
    // first row, before any of its text.
    if (cell.item == Item::Pitch) {
      st = out.at(row, cell.col, "");
      if (st.ok()) st = out.raw(state.normal_pitch);
    } else if (cell.item == Item::Text) {
      st = out.at(row, cell.col, cell.text);
    } else {
      // A blank phone prints nothing (not the picture's lone dash).
      if (cell.item == Item::Phone && trim(slip.phone).empty()) continue;
      // The cell's text serves as the picture that shapes the value.
      st = out.at(row, cell.col, transform(value_of(cell.item, slip), cell.text));
    }
    // The first failure stops the slip; cells already written stay on the page.
    if (!st.ok()) return st;
  }

  // Counted from the slip's first row, not from where its cells ended. For example, a slip started
  // at row 24 leaves the output on row 48, or on row 50 on a laser.
  if (layout.form_rows > 0) return out.at(first + (state.laser ? layout.form_rows_laser : layout.form_rows), 0, "");
  // Plain slips take 28 rows, so one started at row 28 ends on row 55, beyond 50, and ejects the
  // page, which starts again at row 0.
  if (out.row() > kLastRowForAnother) return out.eject();
  // One row down, leaving a blank line between two slips on a sheet.
  return out.at(out.row() + 1, 0, "");
}

}  // namespace kx
