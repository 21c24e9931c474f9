// The variable-income sheets, and the sections of a contributor without
// variable-income, rural-activity or capital-gain records: the twelve empty
// months of each sheet, the empty rural structure of both sides, the short
// capital-gains section; and the foreign-currency section, always empty.
#include "interchange/sections.h"

namespace kx {

namespace {

using F = Form;

// ---- Variable income -------------------------------------------------------------------------

constexpr AttrDecl kRendaVariavelAttrs[] = {
    {"totalBaseCalculo", F::Money, "0"},
    {"totalIRFonteDayTrade", F::Money, "0"},
    {"totalImpostoAPagar", F::Money, "0"},
    {"totalImpostoPago", F::Money, "0"},
    {"totalImpostoRetidoFonteLei11033", F::Money, "0"},
};
// Each AttrDecl lists an attribute name, its form, and in some entries a third value; every
// attribute of this element has the third value "0". The element is opened with Close::Open in
// variable_income_without_records, which then closes it by name.
constexpr ElementDecl kRendaVariavel{"rendaVariavel", kRendaVariavelAttrs};
// It has the same totals as kRendaVariavel plus a leading tipoItens literal.
// variable_income_without_records writes no months inside it.
constexpr AttrDecl kRendaVariavelDependenteAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.rendavariavel.ItemRendaVariavelDependente"},
    {"totalBaseCalculo", F::Money, "0"},
    {"totalIRFonteDayTrade", F::Money, "0"},
    {"totalImpostoAPagar", F::Money, "0"},
    {"totalImpostoPago", F::Money, "0"},
    {"totalImpostoRetidoFonteLei11033", F::Money, "0"},
};
constexpr ElementDecl kRendaVariavelDependente{"rendaVariavelDependente", kRendaVariavelDependenteAttrs};
constexpr AttrDecl kFundosAttrs[] = {
    {"totalBaseCalcImposto", F::Money, "0"},
    {"totalImpostoDevido", F::Money, "0"},
    {"totalImpostoPago", F::Money, "0"},
};
// The fund element is opened and closed by variable_income_without_records, with the twelve fund
// months between the two.
constexpr ElementDecl kFundos{"fundosInvestimentos", kFundosAttrs};
constexpr AttrDecl kFundosDependenteAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.rendavariavel.ItemFundosInvestimentosDependente"},
    {"totalBaseCalcImposto", F::Money, "0"},
    {"totalImpostoDevido", F::Money, "0"},
    {"totalImpostoPago", F::Money, "0"},
};
// This is the dependent fund element: the fund totals with a leading tipoItens literal, written
// with nothing inside.
constexpr ElementDecl kFundosDependente{"fundosInvestimentosDependente", kFundosDependenteAttrs};

// A money attribute read from a cell of the sheet: line, column, and whether
// the cell's value is written with its sign turned.
struct CellAttr {
  // This is the attribute name that cells_given pairs with the formatted cell value.
  std::string_view name;
  // These are the coordinates passed to SheetMonth::cell. In cells_given, column 0 is replaced by
  // the column argument, and any other value is used as it is.
  int line, column;
  // When the flag is set, cells_given writes -value, so a cell holding 300 comes out as
  // form_money(-300).
  bool negated = false;
};

// Each of these month-level cells names column 1 or 2 outright, so the column argument of
// cells_given never changes them. For example, irFonteDayTradeMesAtual always reads cell(21, 2).
constexpr CellAttr kSheetMonthCells[] = {
    {"impostoApagar", 18, 1},
    {"impostoPago", 28, 1},
    {"impostoRetidoFonteLei11033", 24, 1},
    {"impostoRetidoFonteLei11033MesesAnteriores", 25, 1},
    {"impostoRetidoFonteLei11033MesesCompensar", 26, 1},
    {"irFonteDayTradeAcompensar", 23, 2},
    {"irFonteDayTradeMesAtual", 21, 2},
    {"irFonteDayTradeMesesAnteriores", 22, 2},
    {"totalImpostoDevido", 27, 1},
};
// The names and their order match kSheetMonthCells. No third value is declared, and
// write_sheet_month supplies every value through cells_given.
constexpr AttrDecl kSheetMonthAttrs[] = {
    {"impostoApagar", F::Money},
    {"impostoPago", F::Money},
    {"impostoRetidoFonteLei11033", F::Money},
    {"impostoRetidoFonteLei11033MesesAnteriores", F::Money},
    {"impostoRetidoFonteLei11033MesesCompensar", F::Money},
    {"irFonteDayTradeAcompensar", F::Money},
    {"irFonteDayTradeMesAtual", F::Money},
    {"irFonteDayTradeMesesAnteriores", F::Money},
    {"totalImpostoDevido", F::Money},
};

// The operations of one column; column 0 in a cell means the column of the
// element (1 common operations, 2 day trade).
constexpr CellAttr kOperationCells[] = {
    {"baseCalculoImposto", 16, 0},
    {"mercadoFuturoDolar", 8, 0},
    {"mercadoFuturoIndices", 9, 0},
    {"mercadoFuturoJuros", 10, 0},
    {"mercadoFuturoOutros", 11, 0},
    {"mercadoOpcoesAcoes", 4, 0},
    {"mercadoOpcoesForaDeBolsa", 6, 0},
    {"mercadoOpcoesOuro", 5, 0},
    {"mercadoOpcoesOutros", 7, 0},
    {"mercadoTermoAcoes", 12, 0},
    {"mercadoTermoOutros", 13, 0},
    {"mercadoVistaAcoes", 1, 0},
    {"mercadoVistaForaBolsa", 3, 0},
    {"mercadoVistaOuro", 2, 0},
    {"prejuizoCompensar", 17, 0, true},
    {"resultadoLiquidoMes", 14, 0},
    {"resultadoNegativoMesAnterior", 15, 0, true},
};
// Two names here are not in kOperationCells, aliquotaDoImposto and impostoDevido. write_operations
// appends those two by hand after the cell values.
constexpr AttrDecl kOperationAttrs[] = {
    {"aliquotaDoImposto", F::Literal},
    {"baseCalculoImposto", F::Money},
    {"impostoDevido", F::Money},
    {"mercadoFuturoDolar", F::Money},
    {"mercadoFuturoIndices", F::Money},
    {"mercadoFuturoJuros", F::Money},
    {"mercadoFuturoOutros", F::Money},
    {"mercadoOpcoesAcoes", F::Money},
    {"mercadoOpcoesForaDeBolsa", F::Money},
    {"mercadoOpcoesOuro", F::Money},
    {"mercadoOpcoesOutros", F::Money},
    {"mercadoTermoAcoes", F::Money},
    {"mercadoTermoOutros", F::Money},
    {"mercadoVistaAcoes", F::Money},
    {"mercadoVistaForaBolsa", F::Money},
    {"mercadoVistaOuro", F::Money},
    {"prejuizoCompensar", F::Money},
    {"resultadoLiquidoMes", F::Money},
    {"resultadoNegativoMesAnterior", F::Money},
};

// The result lists one entry per table row, in table order. For column 2, the row
// {"resultadoNegativoMesAnterior", 15, 0, true} reads cell(15, 2) and writes its negation.
Given cells_given(const SheetMonth& sheet, std::span<const CellAttr> cells, int column) {
  Given given;
  for (const CellAttr& c : cells) {
    const Decimal value = sheet.cell(c.line, c.column == 0 ? column : c.column);
    given.emplace_back(c.name, form_money(c.negated ? -value : value));
  }
  return given;
}

// write_operations writes one operations element for a sheet column: the seventeen cell
// attributes, the rate, and the tax due. Column 1 is passed for operacoesComuns and column 2 for
// operacoesDayTrade.
void write_operations(XmlWriter& w, std::string_view element, const SheetMonth& sheet, int column) {
  Given given = cells_given(sheet, kOperationCells, column);
  // Only column 1 gets "15%"; any other column gets "20%".
  given.emplace_back("aliquotaDoImposto", column == 1 ? "15%" : "20%");
  // The tax due is line 18 of the common operations and line 19 of day trade.
  given.emplace_back("impostoDevido", form_money(column == 1 ? sheet.cell(18, 1) : sheet.cell(19, 2)));
  // Close::Empty is used here because an operations element has no child elements.
  write_element(w, ElementDecl{element, kOperationAttrs}, sections::no_fields(), Close::Empty, given);
}

// The rate attribute declares a fixed literal, and write_fund_month gives no value for it. The six
// money attributes are filled from the fund lines.
constexpr AttrDecl kFundMonthAttrs[] = {
    {"aliquotaImposto", F::Literal, "=20%"},
    {"baseCalcImposto", F::Money},
    {"impostoDevido", F::Money},
    {"impostoPago", F::Money},
    {"prejuizoCompensar", F::Money},
    {"resultLiquidoMes", F::Money},
    {"resultNegativoAnterior", F::Money},
};

// ---- Rural activity ----------------------------------------------------------------------------

constexpr AttrDecl kImovelBrasilAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.atividaderural.brasil.ImovelARBrasil"},
    {"ultimoIndiceGerado", F::Literal, "="},
};
// The exterior identification differs from the brasil one only in its tipoItens literal.
constexpr AttrDecl kImovelExteriorAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.atividaderural.ImovelAR"},
    {"ultimoIndiceGerado", F::Literal, "="},
};
// These are the brasil totals, written with Close::Open so that the twelve month elements can
// follow inside.
constexpr AttrDecl kReceitasBrasilAttrs[] = {{"totalDespesas", F::Money, "0"}, {"totalReceita", F::Money, "0"}};
constexpr AttrDecl kReceitaMonthAttrs[] = {
    {"despesaCusteioInvestimento", F::Money, "0"},
    {"receitaBrutaMensal", F::Money, "0"},
};
// The exterior receitasDespesas is written with Close::Empty, so unlike the brasil side it holds
// no month elements.
constexpr AttrDecl kReceitasExteriorAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.atividaderural.exterior.ReceitaDespesa"},
    {"totais", F::Money, "0"},
};
// opcaoFormaApuracao uses F::Raw while the other attributes use F::Money. The exterior result
// declarations follow the same pattern.
constexpr AttrDecl kApuracaoBrasilAttrs[] = {
    {"compensacaoPrejuizoExerciciosAnteriores", F::Money, "0"},
    {"despesaCusteio", F::Money, "0"},
    {"limiteVintePorCentoReceitaBruta", F::Money, "0"},
    {"opcaoFormaApuracao", F::Raw, "="},
    {"prejuizoCompensar", F::Money, "0"},
    {"prejuizoExercicioAnterior", F::Money, "0"},
    {"receitaBrutaTotal", F::Money, "0"},
    {"receitaRecebidaContaVenda", F::Money, "0"},
    {"resultadoI", F::Money, "0"},
    {"resultadoNaoTributavel", F::Money, "0"},
    {"resultadoTributavel", F::Money, "0"},
    {"valorAdiantamento", F::Money, "0"},
};
constexpr AttrDecl kApuracaoExteriorAttrs[] = {
    {"compensacaoPrejuizoExerciciosAnteriores", F::Money, "0"},
    {"limiteVintePorCentoReceitaBruta", F::Money, "0"},
    {"opcaoFormaApuracao", F::Raw, "="},
    {"prejuizoCompensar", F::Money, "0"},
    {"prejuizoExercicioAnterior", F::Money, "0"},
    {"receitaRecebidaContaVenda", F::Money, "0"},
    {"resultadoI_EmDolar", F::Money, "0"},
    {"resultadoI_EmReais", F::Money, "0"},
    {"resultadoNaoTributavel", F::Money, "0"},
    {"resultadoTributavel", F::Money, "0"},
    {"valorAdiantamento", F::Money, "0"},
};
// The same six attributes are written for every herd in kHerds.
constexpr AttrDecl kHerdAttrs[] = {
    {"aquisicoesAno", F::Money, "0"}, {"consumo", F::Money, "0"},     {"estoqueFinal", F::Money, "0"},
    {"estoqueInicial", F::Money, "0"}, {"nascidosAno", F::Money, "0"}, {"vendas", F::Money, "0"},
};
// The herds are written in this order inside movimentacaoRebanho.
constexpr std::string_view kHerds[] = {"bovinos", "suinos", "caprinos", "asininos", "outros"};
// Here ultimoIndiceGerado is F::Plain with "0", not the F::Literal "=" used by the
// identificacaoImovel declarations.
constexpr AttrDecl kRuralBensAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.atividaderural.BemAR"},
    {"ultimoIndiceGerado", F::Plain, "0"},
};
// This is passed to write_typed as the type of the empty dividas element on both rural sides.
constexpr std::string_view kRuralDebts = "serpro.ppgd.irpf.atividaderural.DividaAR";

// ---- Capital gains, foreign currency ---------------------------------------------------------

constexpr AttrDecl kGanhosShortAttrs[] = {
    {"totalImpostoPagoSobreGanhosCapital", F::Money, "0"},
    {"totalImpostoRetidoFonteSobreGanhosCapital", F::Money, "0"},
};
// Each pair gives an element name and the value handed to write_typed. The array order is the
// output order inside ganhosDeCapital.
constexpr std::pair<std::string_view, std::string_view> kGainLists[] = {
    {"bensImoveis", "serpro.ppgd.irpf.ganhosdecapital.bensimoveis.ItemDadosBemImovel"},
    {"bensMoveis", "serpro.ppgd.irpf.ganhosdecapital.bensmoveis.ItemDadosBemMovel"},
    {"participacoesSocietarias", "serpro.ppgd.irpf.ganhosdecapital.psocietarias.ItemDadosPSocietarias"},
    {"declarantes", "serpro.ppgd.irpf.ganhosdecapital.IdentificacaoDeclaranteGCAP"},
};
constexpr AttrDecl kMoedaAttrs[] = {
    {"totalImpostoDevidoSobreGanhosCapital", F::Money, "0"},
    {"totalImpostoPagoSobreGanhosCapital", F::Money, "0"},
};
// These are the five lists written, in this order, inside moedaEstrangeira.
constexpr std::pair<std::string_view, std::string_view> kCurrencyLists[] = {
    {"rendAuferidosReais", "serpro.ppgd.irpf.moedaestrangeira.rendreais.ItemDadosRendReais"},
    {"rendAuferidosMoedaEstrangeira", "serpro.ppgd.irpf.moedaestrangeira.rendme.ItemDadosRendME"},
    {"rendAuferidosReaisMoedaEstrangeira", "serpro.ppgd.irpf.moedaestrangeira.rendreaisme.ItemDadosRendReaisME"},
    {"especie", "serpro.ppgd.irpf.moedaestrangeira.especie.ItemDadosEspecie"},
    {"colecaoDadoConsolidadoGeral", "serpro.ppgd.irpf.moedaestrangeira.DadoConsolidadoGeral"},
};

// write_constant passes no given values, so what is written rests on the AttrDecl list and the
// close mode alone.
void write_constant(XmlWriter& w, std::string_view element, std::span<const AttrDecl> attrs, Close close) {
  write_element(w, ElementDecl{element, attrs}, sections::no_fields(), close);
}

// movimentacaoRebanho has no attributes of its own: it is opened, filled with one element per
// herd, and closed.
void write_herds(XmlWriter& w) {
  w.open("movimentacaoRebanho");
  for (const std::string_view herd : kHerds) write_constant(w, herd, kHerdAttrs, Close::Empty);
  w.end("movimentacaoRebanho");
}

// One side of the empty rural structure, without its wrapper.
void empty_rural_side(XmlWriter& w, bool brazil) {
  // Only the brasil side nests months, writing twelve empty month elements between
  // receitasDespesas and its end tag.
  if (brazil) {
    write_constant(w, "identificacaoImovel", kImovelBrasilAttrs, Close::Empty);
    write_constant(w, "receitasDespesas", kReceitasBrasilAttrs, Close::Open);
    for (int m = 1; m <= 12; ++m) write_constant(w, month_name(m), kReceitaMonthAttrs, Close::Empty);
    w.end("receitasDespesas");
    write_constant(w, "apuracaoResultado", kApuracaoBrasilAttrs, Close::Empty);
  } else {
    write_constant(w, "identificacaoImovel", kImovelExteriorAttrs, Close::Empty);
    write_constant(w, "receitasDespesas", kReceitasExteriorAttrs, Close::Empty);
    write_constant(w, "apuracaoResultado", kApuracaoExteriorAttrs, Close::Empty);
  }
  // Both sides end the same way, with the herd block and then an empty dividas.
  write_herds(w);
  sections::write_typed(w, "dividas", kRuralDebts, Close::Empty);
}

}  // namespace

// The month element takes its attributes from the column-1 table and is left open. The common and
// day-trade operations are written inside it, and the padded name then closes it.
void write_sheet_month(XmlWriter& w, int month, const SheetMonth& sheet) {
  // The padded name is used both as the TagText name and in the closing w.end call.
  const std::string name = padded_month_name(month);
  write_element(w, ElementDecl{month_name(month), kSheetMonthAttrs}, sections::no_fields(), Close::Open,
                cells_given(sheet, kSheetMonthCells, 1), TagText{.name = name});
  write_operations(w, "operacoesComuns", sheet, 1);
  write_operations(w, "operacoesDayTrade", sheet, 2);
  w.end(name);
}

// Fund lines are numbered from 1: line(n) reads lines.at(n - 1), so resultLiquidoMes comes from
// index 0 and impostoPago from index 5. Any n outside 1..6 makes at() throw.
void write_fund_month(XmlWriter& w, int month, const std::array<Decimal, 6>& lines) {
  auto line = [&](std::size_t n) { return form_money(lines.at(n - 1)); };
  write_element(w, ElementDecl{short_month_name(month), kFundMonthAttrs}, sections::no_fields(), Close::Empty,
                {{"baseCalcImposto", line(3)},
                 {"impostoDevido", line(5)},
                 {"impostoPago", line(6)},
                 {"prejuizoCompensar", line(4)},
                 {"resultLiquidoMes", line(1)},
                 {"resultNegativoAnterior", line(2)}});
}

namespace sections {

// Four elements are written in a fixed order. The two holder elements each get twelve months built
// from default data, and both dependent elements are opened and closed with nothing inside.
void variable_income_without_records(XmlWriter& w) {
  write_element(w, kRendaVariavel, no_fields(), Close::Open);
  // A default SheetMonth is passed, so every cell value comes from whatever SheetMonth::cell
  // returns for an empty sheet.
  for (int m = 1; m <= 12; ++m) write_sheet_month(w, m, SheetMonth{});
  w.end(kRendaVariavel.name);
  write_element(w, kRendaVariavelDependente, no_fields(), Close::Open);
  w.end(kRendaVariavelDependente.name);
  write_element(w, kFundos, no_fields(), Close::Open);
  // The {} argument value-initialises all six Decimals of the fund line array.
  for (int m = 1; m <= 12; ++m) write_fund_month(w, m, {});
  w.end(kFundos.name);
  write_element(w, kFundosDependente, no_fields(), Close::Open);
  w.end(kFundosDependente.name);
}

// The brasil side comes first and then the exterior one, each with its own wrapper. An empty bens
// element closes the rural structure.
void rural_without_activity(XmlWriter& w) {
  w.open("atividadeRural");
  w.open("brasil");
  empty_rural_side(w, true);
  w.end("brasil");
  w.open("exterior");
  empty_rural_side(w, false);
  w.end("exterior");
  write_constant(w, "bens", kRuralBensAttrs, Close::Open);
  w.end("bens");
  w.end("atividadeRural");
}

// The short capital-gains section holds two paid and withheld totals, followed by the four empty
// typed lists from kGainLists.
void capital_gains_without_records(XmlWriter& w) {
  write_constant(w, "ganhosDeCapital", kGanhosShortAttrs, Close::Open);
  for (const auto& [element, tipo_itens] : kGainLists) write_typed(w, element, tipo_itens, Close::Empty);
  w.end("ganhosDeCapital");
}

// moedaEstrangeira is always written the same way: two totals followed by the five empty typed
// lists.
void moeda_estrangeira(XmlWriter& w) {
  write_constant(w, "moedaEstrangeira", kMoedaAttrs, Close::Open);
  for (const auto& [element, tipo_itens] : kCurrencyLists) write_typed(w, element, tipo_itens, Close::Empty);
  w.end("moedaEstrangeira");
}

}  // namespace sections
}  // namespace kx
