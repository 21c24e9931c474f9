#include "tax/summary_layout.h"

#include "platform/core/cp850.h"
#include "platform/core/picture.h"
#include "platform/core/session.h"
#include "platform/term/console.h"
#include "platform/ui/messages.h"

namespace kx::tax {

using namespace kx::literals;

namespace {

std::vector<Num> lines(std::initializer_list<int> ns) {
  std::vector<Num> v;
  for (int n : ns) v.push_back(line(n));
  return v;
}

}  // namespace

const Layout& simplified_layout() {
  // Window rows 1-22 below the frame's top on screen row 1: values at column 50.
  static const Layout l = [] {
    Layout x{1, 1, 24, 79, "Declaração Simplificada"_cp, "@Ez 999,999,999.99", {}, 22, 25, 50};
    auto row = [&](int wrow, std::string_view label, int n, std::vector<Num> sum) {
      x.rows.push_back({1 + wrow, 5, label, n, 2, 50, std::move(sum)});
    };
    row(1, "Rend.Tributável P.Jurídica do Titular"_cp, 1, lines({1}));
    row(2, "Rend.Tributável P.Jurídica dependentes"_cp, 2, lines({2}));
    row(3, "Rend.Tributável P.Física/Exterior do Titular"_cp, 3, lines({3, 49}));
    row(4, "Rend.Tributável P.Física/Exterior do Depend."_cp, 4, lines({4, 50}));
    row(5, "Rend.Recebidos Acumuladamente do Titular", 5, lines({5}));
    row(6, "Rend.Recebidos Acumuladamente do Dependente", 6, lines({6}));
    row(7, "Rend.Tributável da Atividade Rural"_cp, 7, lines({7}));
    row(8, "      TOTAL DOS RENDIMENTOS ................", 8, lines({8}));
    row(9, "Desconto Simplificado", 9, {Num::DESPADRAO});
    row(10, "Base de Cálculo do Imposto"_cp, 10, lines({20}));
    row(11, "Imposto devido Recebido Acumuladamente", 11, lines({25}));
    row(12, "      TOTAL DO IMPOSTO DEVIDO ..............", 12, lines({26}));
    row(13, "Imp.Renda Retido na fonte do titular", 13, lines({27}));
    row(14, "Imp.Renda Retido na fonte dos dependentes", 14, lines({28}));
    row(15, "Carnê Leão recolhido do titular+dependentes"_cp, 15, lines({29, 30}));
    row(16, "Imposto complementar", 16, lines({31}));
    row(17, "Imposto Lei 11.033/2004", 17, lines({33}));
    row(18, "Imposto retido RRA", 18, lines({34}));
    row(19, "       TOTAL DO IMPOSTO PAGO ..............", 19, lines({35}));
    row(20, "                 saldo do imposto  a  PAGAR", 20, lines({36}));
    row(21, "", 21, lines({37}));  // the quota count and "quotas (até 8) ... no valor de"
    row(22, "               saldo do imposto  a  RECEBER", 22, lines({38}));
    return x;
  }();
  return l;
}

const Layout& complete_layout() {
  static const Layout l = [] {
    Layout x{1, 0, 22, 79, "", "@Ez 999,999,999.99", {}, 20, 44, 65};
    auto left = [&](int wrow, std::string_view label, int n, std::vector<Num> sum) {
      x.rows.push_back({1 + wrow, 1, label, n, 23, 26, std::move(sum)});
    };
    auto right = [&](int wrow, std::string_view label, int n, std::vector<Num> sum) {
      x.rows.push_back({1 + wrow, 41, label, n, 62, 65, std::move(sum)});
    };
    left(1, "Rend. PJ Titular", 1, lines({1}));
    left(2, "Rend. PJ Dependente", 2, lines({2}));
    left(3, "Rend. PF/Ext.Titular", 3, lines({3, 49}));
    left(4, "Rend. PF/Ext.Depend.", 4, lines({4, 50}));
    left(5, "Acumulados do titular", 5, lines({5}));
    left(6, "Acumulados do Depend.", 6, lines({6}));
    left(7, "Resul.Trib.Ativ.Rural", 7, lines({7}));
    left(8, "TOTAL...............", 8, lines({8}));
    left(10, "Contri.Prev. Oficial", 9, lines({9}));
    left(11, "Contri.Prev. RRA", 10, lines({10}));
    left(12, "Contri.P.Privada/FAPI", 11, lines({11}));
    left(13, "Dependentes", 12, lines({12}));
    left(14, "Despesas c/ Instrução"_cp, 13, lines({13}));
    left(15, "Despesas médicas"_cp, 14, lines({14}));
    left(16, "Pensão alimen. Judic."_cp, 15, lines({15}));
    left(17, "Pensão alimen. Escrt."_cp, 16, lines({16}));
    left(18, "Pensão alimen. RRA"_cp, 17, lines({17}));
    left(19, "Livro Caixa", 18, lines({18}));
    left(20, "TOTAL................", 19, lines({19}));
    right(1, "Base de cálculo"_cp, 20, lines({20}));
    right(2, "Imposto devido", 21, lines({21}));
    right(3, "Deduções  Incentivo"_cp, 22, lines({22}));
    right(4, "Imposto devido I", 23, lines({23}));
    right(5, "INSS empr.Domestico", 24, lines({24}));
    right(6, "Imposto devido RRA", 25, lines({25}));
    right(7, "TOTAL IMPOSTO DEVIDO", 26, lines({26}));
    right(9, "Imp.Retido Titular", 27, lines({27}));
    right(10, "Imp.Retido Dependen.", 28, lines({28}));
    right(11, "Carne Leão Titular"_cp, 29, lines({29}));
    right(12, "Carne Leão Dependen."_cp, 30, lines({30}));
    right(13, "Imposto Complementar", 31, lines({31}));
    right(14, "Imposto pg. Exterior", 32, lines({32}));
    right(15, "IR Retido Lei 11.003", 33, lines({33}));
    right(16, "Imposto Retido RRA", 34, lines({34}));
    right(17, "TOTAL IMPOSTO PAGO", 35, lines({35}));
    right(18, "IMPOSTO A PAGAR.....", 36, lines({36}));
    right(19, "Em   Quotas  de", 37, lines({37}));
    right(20, "IMPOSTO A RECEBER...", 38, lines({38}));
    return x;
  }();
  return l;
}

namespace {

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

void draw_summary(Session& s, const Figures& f, bool whole) {
  const Layout& l = f.simplified() ? simplified_layout() : complete_layout();
  Screen& scr = s.part<Console>().screen();
  const Attr say = colour_var(s, "COR_SAY");
  if (whole) {
    scr.fill(Rect{l.top, l.left, l.bottom, l.right}, ' ', say);
    scr.frame(Rect{l.top, l.left, l.bottom, l.right}, say);
    if (!l.title.empty())
      scr.write(l.top, l.left + (l.right - l.left + 1 - static_cast<int>(l.title.size())) / 2, l.title, say);
  }
  for (const LayoutRow& r : l.rows) {
    if (whole) {
      scr.write(r.row, r.label_col, r.label, say);
      if (r.line) scr.write(r.row, r.number_col, two_digits(r.line), say);
    }
    if (r.value_col == 0) continue;
    Decimal v;
    for (Num n : r.sum) v += f[n];
    scr.write(r.row, r.value_col, transform(Value(v), l.picture), say);
  }
  // The quota count before the quota's value.
  if (whole && f.simplified()) scr.write(l.quota_row, l.quota_count_col + 2, std::string(" quotas (até 8)  no valor de"_cp), say);
  scr.write(l.quota_row, l.quota_count_col, transform(Value(f[Num::QTD_QUOTA]), "@Z 9"), say);
  // A balance too small to pay is said so, never offered as payable.
  if (f[line(36)].sign() > 0 && f[line(36)] < Decimal(10))
    scr.write(24, 2, std::string("NÃO PAGAR (saldo < 10,00)"_cp), colour_var(s, "CORATEN"));
}

void draw_advice(Session& s, bool simplified, bool show) {
  Screen& scr = s.part<Console>().screen();
  const Attr attention = colour_var(s, "CORATEN");
  if (!simplified) {
    if (show) scr.write(24, 28, std::string("ATENÇÃO! É mais vantajoso usar o formulário simples"_cp), attention);
    return;
  }
  const std::string_view lines4[] = {"  ATENÇAO!!  "_cp, " Melhor opção"_cp, "  Formulario ", "   Completo  "};
  const Attr say = colour_var(s, "COR_SAY");
  for (int i = 0; i < 4; ++i)
    scr.write(10 + i, 64, show ? lines4[i] : std::string_view("             "), show ? attention : say);
}

}  // namespace kx::tax
