// The declaration's record lists as data: rows, window, wrap column and per
// column the header, field, width, picture and check (by name).
#include "entry/lists.h"

#include "domain/tax_year.h"
#include "platform/core/cp850.h"
#include "platform/term/keys.h"
#include "store/tables.h"

namespace kx {

using namespace kx::literals;

namespace {

// Pictures shared by many columns; kSource is the check string of the CPF/CNPJ source columns.
constexpr std::string_view kMoney = "@Ez 99,999,999.99";
constexpr std::string_view kPayment = "@Ez 9999,999.99";
constexpr std::string_view kCpf = "@R 999.999.999-99";
constexpr std::string_view kSource = "POEPONTO(0);CPFCGC";

// The header of the value declared the year before ("<year> Original"), held as long as the catalogue.
std::string_view prior_original(bool capital) {
  // Both strings are built once, from calendar_year at first call. The returned views stay valid
  // because the strings are static.
  static const std::string upper = std::to_string(calendar_year() - 1) + " Original";
  static const std::string lower = std::to_string(calendar_year() - 1) + " original";
  return capital ? upper : lower;
}

// Columns 1-20 of the company-income lists (`payer` characters of the name).
std::vector<ListColumn> company_income(int payer, std::string_view pension_check, std::string_view illness_check) {
  // Lists 1 and 2 differ here only in the name width and the two checks passed in; an empty
  // illness_check leaves that column without one.
  return {
      {"Fonte pagadora", "I1_2", payer, "@S40", "", "", true},
      {"Rendimentos", "I1_4", 13, kMoney, "", "", true},
      {"Previdência"_cp, "I1_6", 13, kMoney, "", "", true},
      {"Imposto Fonte", "I1_5", 13, kMoney, "", "", true},
      {"13o salário=>"_cp, "I1_7", 13, kMoney, "", "", true},
      {"Lucro Distr.", "I1_15", 13, kMoney, "", "", true},
      {"CNPJ/CPF Fonte", "I1_3", 18, "@S18", kSource, ""},
      {"Sócio ME/EPP "_cp, "I1_16", 13, kMoney, "", "", true},
      {"Apos.> 65", "I1_17", 9, "@EZ 99,999.99", pension_check, "", true},
      {"Apos. Moléstia"_cp, "I1_18", 13, kMoney, illness_check, "", true},
      {"75% Exter", "I1_13", 13, kMoney, "", "", true},
      {"Bonificação"_cp, "I1_14", 13, kMoney, "", "", true},
      {"Exig. Suspensa", "I1_19", 13, kMoney, "", "", true},
      {"Depo.Judicial", "I1_20", 13, kMoney, "", "", true},
      {"Doação/Heran"_cp, "I1_23", 13, kMoney, "", "", true},
      {"Bolsa Médico"_cp, "I1_24", 13, kMoney, "", "", true},
      {"FIFA", "I1_25", 13, kMoney, "", "", true},
      {"Divorcio", "I1_26", 13, kMoney, "", "", true},
      {"Ação <20mil"_cp, "I1_27", 13, kMoney, "", "", true},
      {"Ouro <20mil", "I1_28", 13, kMoney, "", "", true},
  };
}

// Each list is first declared positionally, then one pass at the end sets flags, help pages,
// remembered-row tables and insert modes by list number. A new list number gets none of these
// unless it is added to those tests.
std::vector<ListDecl> build() {
  std::vector<ListDecl> v;
  const int incomes = table::work_copy(table::Incomes);
  v.push_back({1, 0, incomes, 'J', 0, 0, 1, 0, 16, 78, 20, 0, company_income(21, "LIMIT3(1)", "LIMIT2")});
  {
    // List 2 has the dependent's CPF first, then the 20 company columns with a 20-character name,
    // then Outros Isento, giving 22 columns.
    std::vector<ListColumn> cols{{"CPF Dependente", "I1_8", 14, kCpf, "CPF_DEPENDENTE(1)", ""}};
    for (const ListColumn& c : company_income(20, "LIMIT3(2)", "")) cols.push_back(c);
    cols.push_back({"Outros Isento", "I1_9", 13, kMoney, "", "", true});
    v.push_back({2, 0, incomes, 'D', 0, 0, 1, 0, 16, 78, 22, 0, cols});
  }
  const int persons = table::work_copy(table::Dependents);
  // List 3 is three views of the persons copy, chosen by item: 41 dependents, 42 alimony
  // recipients and 45 heirs. Each is paired with the code range 0-97, 98-99 or 100-999, which
  // matches heirs() taking codes above 99.
  v.push_back({3, 41, persons, 0, 0, 97, 5, 0, 20, 79, 5, 1,
               {{"N.", "NRODEPEN", 2, "@ez 99", "", ""},
                {"Nome Completo do Dependente", "NOMEDEPEN", 43, "@S43", "", ""},
                {"Cód"_cp, "CODIDEPEN", 3, "@EZ 99", "TES_COD(3)", ""},
                {"Nascim.", "DATADEPEN", 10, "@d", "TES_MES", ""},
                {"CPF", "CPFDEPEN", 14, kCpf, "VAL_CPF", ""},
                {"Sai", "SAIUJUNT", 3, "@!", "", "", false, false, false, true}}});
  v.push_back({3, 42, persons, 0, 98, 99, 5, 0, 20, 79, 5, 1,
               {{"Nro", "NRODEPEN", 3, "@ez 99", "", ""},
                {"Nome Completo do Alimentando", "NOMEDEPEN", 41, "@S41", "", ""},
                {"Cód"_cp, "CODIDEPEN", 3, "@EZ 99", "TES_COD(3)", ""},
                {"Nascim.", "DATADEPEN", 10, "@d", "TES_MES", ""},
                {"CPF", "CPFDEPEN", 14, kCpf, "VAL_CPF", ""}}});
  v.push_back({3, 45, persons, 0, 100, 999, 5, 9, 20, 70, 2, 0,
               {{"Nome Completo do Herdeiro", "NOMEDEPEN", 41, "@S41", "", ""},
                {"CPF/CNPJ", "CPFHERDE", 18, "@s18", kSource, ""}}});
  // Cod and Nro name a second action besides their check. CONF_DEP is the person-number verdict
  // described in field_rules.h.
  v.push_back({4, 0, table::work_copy(table::Payments), 0, 0, 0, 5, 0, 21, 79, 99, 0,
               {{"Nome do beneficiário"_cp, "I6_1", 26, "@S50", "", ""},
                {"Cod", "I6_3", 3, "99", "TES_COD(4)", "PAYMENT_CODE_ENTRY"},
                {"Nro", "I6_6", 3, "99", "CONF_DEP", "CONF_DEP"},
                {" CPF/CNPJ/NIT", "I6_2", 18, "@S18", "PAYEE_ID", ""},
                {"Total Pago", "I6_4", 12, kPayment, "FDOAPAG", "", true},
                {"N.Dedutível"_cp, "I6_5", 12, kPayment, "FCONFNDEDU", "", true},
                {"CPF Empregado", "I6_7", 14, kCpf, "VAL_CPF", ""}}});
  // Assets and debts: headers CANOAN, CANOBA and CDIVBA follow the kind of declaration.
  const int assets = table::work_copy(table::Assets), debts = table::work_copy(table::Debts);
  // Shared by lists 5 and 22. The capitalised prior-year header is built at the first catalogue
  // build.
  const std::vector<ListColumn> asset_cols = {
      {"Item", "I7_1", 3, "@Ez 999", "", ""},
      {"Discriminação, data aquisição ou venda "_cp, "I7_2", 39, "@S73", "", ""},
      {"CANOAN", "I7_3", 14, "@ez 999,999,999.99", "", "", true},
      {"CANOBA", "I7_4", 14, "@ez 999,999,999.99", "", "", true},
      {"Cod", "I7_5", 3, "@EZ 99", "TES_COD(5)", "VEJA_IMOV"},
      {"Ext.", "I7_7", 4, "@!", "TES_PAIS(1)", ""},
      {"País"_cp, "I7_8", 4, "@s3", "TES_PAIS(2)", ""},
      {"Linha", "I7_0", 5, "@Z 9999", "", ""},
      {prior_original(true), "I7_9", 14, "@Ez 999,999,999.99", "", ""},
  };
  const std::vector<ListColumn> debt_cols = {
      {"Item", "I8_1", 3, "@Ez 999", "", ""},
      {" Discriminação                         "_cp, "I8_2", 39, "@S73", "", ""},
      {"CANOAN", "I8_3", 14, "@ez 999,999,999.99", "", "", true},
      {"CDIVBA", "I8_4", 14, "@ez 999,999,999.99", "", "", true},
      {"Cod.", "I8_5", 3, "@Z 99", "TES_COD(6)", ""},
      {"Linha", "I8_0", 5, "@Z 9999", "", ""},
      {prior_original(false), "I8_6", 14, "@Ez 999,999,999.99", "", ""},
  };
  v.push_back({5, 0, assets, 0, 0, 0, 1, 0, 12, 79, 5, 0, asset_cols});
  v.push_back({6, 0, debts, 0, 0, 0, 13, 0, 21, 79, 5, 0, debt_cols});
  v.push_back({22, 0, assets, 0, 0, 0, 1, 0, 21, 79, 5, 0, asset_cols});
  {
    // List 23 differs from 6 only in the capitalised prior-year header, set by index, so d[6] must
    // stay the I8_6 column.
    std::vector<ListColumn> d = debt_cols;
    d[6].header = prior_original(true);
    v.push_back({23, 0, debts, 0, 0, 0, 1, 0, 21, 79, 5, 0, d});
  }
  // The zoom: the description first, over the whole screen.
  v.push_back({8, 0, assets, 0, 0, 0, 1, 0, 24, 79, 1, 0,
               {{"Discriminação, data da aquis. e venda "_cp, "I7_2", 39, "@S73", "", ""},
                {"Item", "I7_1", 3, "@z 999", "", ""},
                {"Cod", "I7_5", 3, "@ez 99", "TES_COD(8)", "VEJA_IMOV"},
                {"CANOAN", "I7_3", 14, "@Ez 999,999,999.99", "", "", true},
                {"CANOBA", "I7_4", 14, "@Ez 999,999,999.99", "", "", true},
                {"Ext.", "I7_7", 4, "@!", "TES_PAIS(1)", ""},
                {"País"_cp, "I7_8", 4, "@S3", "TES_PAIS(2)", ""},
                {"Linha", "I7_0", 5, "@Z 9999", "", ""},
                {prior_original(true), "I7_9", 14, "@Ez 999,999,999.99", "", ""}}});
  // The debts zoom mirrors list 8: description first, over rows 1-24.
  v.push_back({9, 0, debts, 0, 0, 0, 1, 0, 24, 79, 1, 0,
               {{"Discriminação"_cp, "I8_2", 39, "@S73", "", ""},
                {"Item", "I8_1", 3, "@z 999", "", ""},
                {"Cod.", "I8_5", 3, "@Z 99", "TES_COD(9)", ""},
                {"CANOAN", "I8_3", 14, "@Ez 999,999,999.99", "", "", true},
                {"CDIVBA", "I8_4", 14, "@Ez 999,999,999.99", "", "", true},
                {"Linha", "I8_0", 5, "@Z 9999", "", ""},
                {prior_original(true), "I8_6", 14, "@Ez 999,999,999.99", "", ""}}});
  // Most value columns chain F_TROCA with CALC_RAA, whose arguments differ for Qtd. meses. IR
  // Devido carries a message text in the check slot.
  const std::vector<ListColumn> accumulated = {
      {"Fonte pagadora", "I1_2", 32, "@S40", "", "", true},
      {"Rendimentos", "I1_4", 13, kMoney, "F_TROCA;CALC_RAA(0,0)", "", true},
      {"Previdência"_cp, "I1_6", 13, kMoney, "F_TROCA;CALC_RAA(0,0)", "", true},
      {"Imposto Fonte =>", "I1_5", 13, kMoney, "", "", true},
      {"CNPJ/CPF Fonte", "I1_3", 18, "@S18", kSource, ""},
      {"Pensao Jud.", "I1_12", 13, kMoney, "F_TROCA;CALC_RAA(0,0)", "", true},
      {"CPF Aliment.", "I1_22", 14, kCpf, "CPF_DEPENDENTE(2)", "HA_PENSAO"},
      {"Data Recib.", "DT_LC", 10, "@D", "", "DATA_RECEBIMENTO", true},
      {"AA/EF", "TIPOCR", 5, "@!", "RAA_OPCAO;F_TROCA;CALC_RAA(0,0)", "", true},
      {"Qtd. meses", "I1_21", 5, "@z999.9", "F_TROCA;CALC_RAA(0,1)", "", true},
      {"IR Devido", "I1_20", 13, kMoney, "O imposto calculado nao pode ser modificado!", "", false, true},
  };
  v.push_back({20, 13, incomes, 'A', 0, 0, 1, 0, 16, 78, 11, 0, accumulated});
  {
    // Prepending the CPF shifts the accumulated columns by one. cols[3] is then Previdência and
    // cols[4] Imposto Fonte, so the arrow moves to Previdência.
    std::vector<ListColumn> cols{{"CPF Dependente", "I1_8", 14, kCpf, "CPF_DEPENDENTE(1)", ""}};
    for (const ListColumn& c : accumulated) cols.push_back(c);
    cols[3].header = "Previdência =>"_cp;
    cols[4].header = "Imposto Fonte";
    v.push_back({20, 14, incomes, 'A', 0, 0, 1, 0, 16, 78, 12, 0, cols});
  }
  // The remembered rows: income sources (46), payees (30), descriptions of assets and debts (31).
  v.push_back({46, 0, table::IncomeSources, 0, 0, 0, 3, 2, 14, 77, 2, 0,
               {{"Nome da fonte pagadora", "NOME", 50, "@S50", "", ""},
                {"CPF/CNPJ", "CGCCPF", 18, "@S18", kSource, ""}}});
  v.push_back({30, 0, table::Payees, 0, 0, 0, 3, 2, 14, 77, 3, 0,
               {{"Descrição"_cp, "NOME", 50, "@S50", "", ""},
                {"CPF/CNPJ", "CGCCPF", 18, "@S18", "POEPONTO(2);CPFCGC", ""},
                {"Cod.", "CODIGO", 4, "@Z 99", "TES_COD(30)", ""}}});
  v.push_back({31, 0, table::AssetDescriptions, 0, 0, 0, 3, 4, 14, 66, 2, 0,
               {{"Descrição"_cp, "DESCRICAO", 55, "@S55", "", ""}, {"Cod.", "CODIGO", 4, "@Z 999", "", ""}}});
  // Notes and check findings (list 11), savings and other income (list 13).
  v.push_back({11, 0, table::work_copy(table::Notes), 0, 0, 0, 7, 9, 22, 70, 1, 0,
               {{"           Notas e observações"_cp, "OBSERV", 60, "@s60", "", ""}}});
  v.push_back({13, 0, table::work_copy(table::Savings), 0, 0, 0, 1, 3, 10, 75, 7, 0,
               {{"Fonte do Rendimento", "DESCRICAO", 26, "@S26", "", ""},
                {"Poupança"_cp, "POUPANCA", 14, "@Ez 999,999,999.99", "", "", true},
                {"Aplicações"_cp, "APLICACAO", 14, "@Ez 999,999,999.99", "", "", true},
                {"Prejuizo", "PREJU", 14, "@Ez 999,999,999.99", "", "", true},
                {"Outros Isento", "OUTNT", 14, "@Ez 999,999,999.99", "", "", true},
                {"Outros Tribu.", "OUTTR", 14, "@Ez 999,999,999.99", "", "", true},
                {"Outros Depen.", "OUTDP", 14, "@Ez 999,999,999.99", "", "", true}}});
  // The heirs' shares of one asset (list 21): their rows are made for them.
  v.push_back({21, 0, table::work_copy(table::HeirShares), 0, 0, 0, 5, 9, 19, 60, 2, 1,
               {{"Nome Completo", "NOMEDEPEN", 41, "@S41", "", ""}, {"Perct.", "PERCENT", 6, "@Z999.99", "", ""}}});
  // The folder list of the terminal (main menu item 15): paths kept as typed.
  v.push_back({40, 0, table::FolderList, 0, 0, 0, 6, 10, 20, 68, 2, 0,
               {{"Sel", "SELEC", 3, "@!", "SELEC_PASTA", ""},
                {"Drive e diretório"_cp, "DIRETOR", 52, "@S80", "DIRETOR_PASTA", ""}}});
  for (ListDecl& d : v) {
    // Every list numbered 20 or less counts time. Screen keys go to lists under 40 except 13, 21,
    // 30 and 31, and only list 11 keeps record order.
    d.counts_time = d.number <= 20;
    d.screen_keys = d.number < 40 && d.number != 13 && d.number != 21 && d.number != 30 && d.number != 31;
    d.record_order = d.number == 11;
    switch (d.number) {
      case 1: case 2: case 20: d.help = 2; break;
      case 3: d.help = 6; break;
      case 4: d.help = 1; break;
      case 5: case 22: d.help = 3; break;
      case 6: case 23: d.help = 5; break;
      case 8: case 9: d.help = 9; break;
      case 11: d.help = 18; break;
      // Lists not named here keep their declared help page.
      case 30: case 31: d.help = 19; break;
      default: break;
    }
    d.own_frame = d.number == 11 || d.number == 13 || d.number == 21 || d.number == 30 || d.number == 31 ||
                  d.number == 46 || d.number == 40;
    d.savings = d.number == 13;
    d.notes = d.number == 11;
    d.insert_several = d.number == 11;
    // The OR keeps an insert_before already true; lists 1 and 2 also get it in the switch below.
    d.insert_before = d.insert_before || d.number == 11;
    d.opens_savings = d.number == 5 || d.number == 8 || d.number == 22;
    if (d.number == 5) d.sort_fields = {"I7_1", "I7_5", "I7_0"};
    if (d.number == 6) d.sort_fields = {"I8_1", "I8_5", "I8_0"};
    if (d.number == 5 || d.number == 22) d.description = "I7_2";
    // The screen lists of assets and debts show their totals below them.
    if (d.number == 5 || d.number == 22) d.total_fields = {"I7_3", "I7_4", "I7_9"};
    if (d.number == 6 || d.number == 23) d.total_fields = {"I8_3", "I8_4", "I8_6"};
    if (d.number == 6 || d.number == 23) d.description = "I8_2";
    // List 21 shows only rows whose REFEREN equals the session variable BEM_REFEREN, which shares
    // sets before opening it. It offers no empty row for adding.
    if (d.number == 21) {
      d.filter_field = "REFEREN";
      d.filter_var = "BEM_REFEREN";
      d.no_empty_row = true;
    }
    // Lists 30, 31 and 46 are the remembered-row lists. Lists 1/2, 4, 5/8/22 and 6/9/23 each name
    // one as aux_list on Alt+F1, F4 or F5. Each remember pair maps a remembered field to the
    // list's own field.
    d.takes = d.number == 30 || d.number == 31 || d.number == 46;
    if (d.number == 1 || d.number == 2) {
      d.remember_table = table::IncomeSources;
      d.remember = {{"NOME", "I1_2"}, {"CGCCPF", "I1_3"}};
      d.aux_list = 46;
      d.aux_key = key::alt_f(1);
    } else if (d.number == 4) {
      d.remember_table = table::Payees;
      d.remember = {{"NOME", "I6_1"}, {"CGCCPF", "I6_2"}, {"CODIGO", "I6_3"}};
      d.aux_list = 30;
      d.aux_key = key::alt_f(4);
    } else if (d.number == 5 || d.number == 8 || d.number == 22) {
      d.remember_table = table::AssetDescriptions;
      d.remember = {{"DESCRICAO", "I7_2"}, {"CODIGO", "I7_5"}};
      d.aux_list = 31;
      d.aux_key = key::alt_f(5);
    } else if (d.number == 6 || d.number == 9 || d.number == 23) {
      d.remember_table = table::AssetDescriptions;
      d.remember = {{"DESCRICAO", "I8_2"}, {"CODIGO", "I8_5"}};
      d.aux_list = 31;
      d.aux_key = key::alt_f(5);
    }
    // Monthly columns are the three income values in lists 1 and 2 only, not list 20, plus Total
    // Pago and the asset and debt values in every list that shows them.
    for (ListColumn& c : d.columns) {
      const bool income = (d.number == 1 || d.number == 2) && (c.field == "I1_4" || c.field == "I1_6" || c.field == "I1_5");
      const bool values = c.field == "I6_4" || c.field == "I7_3" || c.field == "I7_4" || c.field == "I8_3" ||
                          c.field == "I8_4";
      c.monthly = income || values;
    }
    // The asset and debt lists allow inserting several rows and name their line and item fields.
    // List 3 is marked as the persons list.
    switch (d.number) {
      case 1:
      case 2:
        d.insert_before = true;
        break;
      case 3:
        d.persons = true;
        break;
      case 5:
      case 8:
      case 22:
        d.insert_several = true;
        d.line_field = "I7_0";
        d.item_field = "I7_1";
        break;
      case 6:
      case 9:
      case 23:
        d.insert_several = true;
        d.line_field = "I8_0";
        d.item_field = "I8_1";
        break;
      default:
        break;
    }
  }
  return v;
}

}  // namespace

const std::vector<ListDecl>& list_catalogue() {
  // Built once on first use; the pointers list_decl returns stay valid for the rest of the run.
  static const std::vector<ListDecl> c = build();
  return c;
}

// An exact number and item match wins; otherwise the first declaration with that number, or null.
// For example, (3, 42) gives the alimony view and (3, 7) the dependents view, item 41.
const ListDecl* list_decl(int number, int item) {
  const ListDecl* any = nullptr;
  for (const ListDecl& d : list_catalogue())
    if (d.number == number) {
      if (d.item == item) return &d;
      if (!any) any = &d;
    }
  return any;
}

ListDecl contributor_marking_list(int number, std::vector<ListColumn> columns) {
  // A list over the contributors table with the caller's columns. Rows are marked in IMPRE, with
  // no deletion and no empty row, its own frame and help page 10. It is returned by value, so the
  // caller may still adjust it.
  ListDecl x{number, 0, table::Contributors, 0, 0, 0, 3, 2, 21, 77, 9, 2, std::move(columns)};
  x.order_keys = 3;
  x.mark_field = "IMPRE";
  x.no_delete = true;
  x.no_empty_row = true;
  x.own_frame = true;
  x.help = 10;
  return x;
}

}  // namespace kx
