// Field lists of the office and configuration tables of the program folder
// that the program creates when missing, with the defaults of the records
// written at creation (43) or per terminal (42, 56, 57).
#include "domain/tax_year.h"
#include "store/catalog_fields.h"
#include "store/tables.h"

namespace kx::catalog_detail {
namespace {

// Shared placeholder defaults for the NRO_TERM fields of tables 42, 56 and 57. Each use copies one
// into the optional parameter, and add then sets the copy's field name.
const FieldDefault kTerminal = placeholder(DefaultKind::Terminal);
const FieldDefault kProgramFolder = placeholder(DefaultKind::ProgramFolder);

// 41, printer models.
FieldList printer_models() {
  FieldList t;
  t.c("CONFIM", 1).c("NOMEIMP", 15).c({"SEQ0", "SEQ1", "SEQ2", "SEQ3"}, 60);
  return t;
}

// 42, terminal configuration, one record per terminal.
FieldList terminal_config() {
  // One text default is reused for two fields; each add receives its own copy and names it after
  // its own field.
  const FieldDefault authority_data = text(R"(C:\ARQUIVOS DE PROGRAMAS RFB\IRPF2013\APLICACAO\DADOS)");
  FieldList t;
  t.c("NRO_TERM", 2, kTerminal);
  t.c("ROTAANTER", 80, text(R"(C:\KORVEL)"));
  t.c("ROTADOANO", 80, kProgramFolder);
  t.c("ROTAREANT", 80, text(R"(C:\ARQUIVOS DE PROGRAMAS RFB\IRPF2012\TRANSMITIDAS)"));
  t.c("ROTARECEI", 80, authority_data);
  t.c("ROTAJAVA", 80, authority_data);
  t.c("ROTABACK", 80, blank());
  t.c("DIRTRAB", 80, kProgramFolder);
  // Filled from ctx.home_variable, which the context gives as "" when the variable is unset.
  t.c("DIRPROV", 80, placeholder(DefaultKind::HomeVariable));
  t.c("DIRINST", 80, text(R"(C:\KORVEL)"));
  // Each number default is parsed with Decimal::parse by default_values, which also requires the
  // field to be N.
  t.n("QUEIMP", 2, 0, number("1")).n("QUEMOD", 1, 0, number("1"));
  t.n("QUEPAG", 2, 0, number("1")).n("QUECON", 1, 0, number("1"));
  t.n("ENV_STAT", 1, 0, number("2"));
  t.n("MARESQ", 2, 0, number("0")).n("INIFOL", 2, 0, number("0"));
  t.n("LINETI", 2, 0, number("6")).n("NRO_LIN", 2, 0, number("60"));
  t.n("OPC_TRAN", 2, 0, number("7"));
  t.n("COMPAGA", 1, 0, number("1"));
  t.c("IMPBEM", 1, text("1")).c("IMPBAL", 1, text("1"));
  // An explicit blank() records the field in `defaults`, but default_values skips it, so the field
  // keeps the appended blank record's value.
  t.c("MOSIMP", 1, text("S")).c("MOSTEL", 1, text("S")).c("MOSCPF", 1, blank());
  t.n("ULT_TER", 1, 0, number("0")).n("ULT_MOD", 1, 0, number("1"));
  t.c("ULT_CPF", 11, blank());
  t.c("XDRIVE", 1, text("A"));
  t.n("SOESTE", 2, 0, number("9"));
  t.n("OPTTRAN", 1, 0, number("3"));
  // A Blank default on an N field passes, because default_values skips Blank before any type
  // check.
  t.n("NOVOIT", 2, 0, blank());
  // Filled with ctx.today when the terminal's record is written.
  t.d("ULTBACK", placeholder(DefaultKind::Today));
  t.c("OPCIRPF", 1, text("J"));
  t.c("NOMEAG", 22, blank());
  return t;
}

// 43, office settings: exactly one record, written at creation.
FieldList office_settings() {
  FieldList t;
  // One date field is added per entry in tax_year().quota_due, named VCTO1, VCTO2 and so on, so
  // the field count of this table follows the tax year. Each due date is turned back into yyyymmdd
  // text and parsed again by default_values.
  for (std::size_t i = 0; i < tax_year().quota_due.size(); ++i) {
    const Date due = tax_year().quota_due[i];
    t.d("VCTO" + std::to_string(i + 1), date(due.year(), due.month(), due.day()));
  }
  t.n("VAL_SEG", 5, 2, number("3.00"));
  t.n("VAL_BYTE", 5, 2, number("2.00"));
  // "90" parses as a whole number even though the field has two decimals.
  t.n("VAL_MIN", 8, 2, number("90"));
  t.n("COMO_SAL", 1, 0, number("2"));
  t.n("TEMP_SAL", 2, 0, number("15"));
  t.n("TEMP_DES", 2, 0, number("2"));
  t.n("VAL_CPMF", 8, 4, number("0.0000"));
  t.n("VAL_DOLAR", 8, 4, number("2.0429"));
  t.c("BOL_BANCO", 4, blank()).c("BOL_AGENCI", 4, blank()).c("BOL_CONTA", 6, blank());
  t.c("BOL_NOME", 30, blank()).c("BOL_CNPJ", 14, blank()).c("BOL_CPF", 11, blank());
  t.c("BOL_CARTEI", 3, blank());
  t.n("BOL_NOSNRO", 8, 0, blank());
  t.c("SER_SMTP", 47, blank());
  t.c("NOM_USUA", 40, blank()).c("EMA_USUA", 40, blank());
  t.c("SEN_USUA", 19, blank());
  t.c("MEMORIZ", 1, blank());
  t.c("VER_ATUAL", 1, blank());
  t.c("PROCESSA", 1, text("N"));
  t.c("PROGCOMP", 1, text("S"));
  t.n("STATRAVA", 2, 0, blank());
  return t;
}

// 44, correction list (rebuilt for each corrected-balances list).
FieldList correction_list() {
  FieldList t;
  // money adds N 12,2 fields; QTD_QUOTA uses n's default of 0 decimals, giving N 1,0.
  t.c("CPF", 11).c("NOMECONTR", 53).money("IMPPGRE").n("QTD_QUOTA", 1);
  t.money({"IMPOSTO", "RESTITU", "CORRIGI"});
  return t;
}

// 50, folder list of a terminal.
FieldList folder_list() {
  FieldList t;
  t.c("SELEC", 1).c("DIRETOR", 80);
  return t;
}

// 52, remembered asset descriptions.
FieldList asset_descriptions() {
  FieldList t;
  // DESCRICAO is C 512, wider than any index key can hold.
  t.c("DESCRICAO", 512).n("CODIGO", 3);
  return t;
}

// 53, remembered payees.
FieldList payees() {
  FieldList t;
  t.c("NOME", 50).c("CGCCPF", 18).n("CODIGO", 2);
  return t;
}

// 54, check messages.
FieldList check_messages() {
  FieldList t;
  // No defaults here; this table's rows come from supply_of's Kept case.
  t.n("CODERR", 2).c("DESCRI", 60).n("GRAU", 1).n("PAGINA", 2);
  return t;
}

// 56, colours, one record per terminal: attribute numbers, then colour strings.
FieldList colours() {
  FieldList t;
  t.c("NRO_TERM", 2, kTerminal);
  // N 3,0 attribute numbers followed by C 10 colour strings, all written into each terminal's
  // record.
  t.n("COR_TEL1", 3, 0, number("30")).n("COR_TEL2", 3, 0, number("31"));
  t.n("COR_TEL3", 3, 0, number("63")).n("COR_MENS", 3, 0, number("112"));
  t.n("COR_PEGA", 3, 0, number("15")).n("COR_HELP", 3, 0, number("112"));
  t.n("COR_FERID", 3, 0, number("28")).n("COR_ESCOL", 3, 0, number("79"));
  t.n("COR_ENCHE", 3, 0, number("31"));
  t.c("COR_1_CLI", 10, text("GR+/B")).c("COR_2_CLI", 10, text("W+/B"));
  t.c("COR_INI", 10, text("W+/B")).c("COR_SAY", 10, text("N/W+"));
  t.c("COR_GET", 10, text("W/N")).c("COR_CLI_HE", 10, text("N/W"));
  t.c("COR_ESC_CL", 10, text("W/R+")).c("COR_ENCH_C", 10, text("W+/B"));
  return t;
}

// 57, printer set-up, one record per terminal.
FieldList printer_setup() {
  FieldList t;
  t.c("NRO_TERM", 2, kTerminal);
  t.n("NROIMPR", 1, 0, number("1"));
  t.n("NROLPT", 1, 0, number("1"));
  t.n("NROCOM", 1, 0, number("0"));
  t.c("LOCIMPR", 1, text("L"));
  t.c("VERMELHO", 1, text("N"));
  t.c("SAIDAPR", 8, blank());
  t.c("NOMEIMP", 15, text("NAO DOS"));
  // Filled from ctx.system_printer when the record is written.
  t.c("NOMEREDE", 60, placeholder(DefaultKind::SystemPrinter));
  // These sequences are stored as the literal text shown, as C 60 values.
  t.c("SEQ0", 60, text("<018>"));
  t.c("SEQ1", 60, text("<015>"));
  t.c("SEQ2", 60, text("<027>A"));
  t.c("SEQ3", 60, text("<014>//<020>"));
  return t;
}

// 63, imported income statements.
FieldList income_statements() {
  FieldList t;
  t.c("CPF", 11).c("NOMECONTR", 47).c("NOMEFONTE", 40).c("CNPJFONTE", 18);
  // Twelve money fields, each N 12,2.
  t.money({"RENDIMENT", "PREVOFICA", "PREVPRIVA", "PENSAOPAG", "IRRETIDO", "ISENTOAPO", "DIARIAS",
           "PENSAOREC", "LUCRODIV", "SOCIO", "IDENIZA", "DECIMO3RO"});
  t.c({"COMPLENTA", "OUTROS", "OUTROSEXC"}, 40).money({"VALOUTRO", "VALOUTRE"}).c("IMPRE", 1);
  return t;
}

// 67, issued bank slips.
FieldList bank_slips() {
  FieldList t;
  t.n("NRODOCUM", 5).n("NOSSONRO", 8).d("DATADOC").money("VALORDOC").c("NOMESAC", 30);
  t.c("CPFSAC", 11);
  return t;
}

// 68, balance detail of a terminal.
FieldList balance_detail() {
  FieldList t;
  // PERCDESP and PERCRECE share one call as N 6,2.
  t.c("DESCRICAO", 40).money("VALORDOC").n({"PERCDESP", "PERCRECE"}, 6, 2);
  return t;
}

// 70, pick list for imports.
FieldList import_pick_list() {
  FieldList t;
  t.c("CPF", 11).c("NOMECONTR", 40).c("NOMEARQ", 80).c({"TIPO", "ORIGEM"}, 12).c("IMPRE", 1);
  return t;
}

// 72, agenda.
FieldList agenda() {
  FieldList t;
  // AVISAG is logical with the fixed width 1 and, as the l builder allows, no default.
  t.c("NOMEAG", 22).c("HORAG", 5).c("ANOTAG", 60).d("DATAG").l("AVISAG");
  return t;
}

// 73, usage log: one row per declaration session.
FieldList usage_log() {
  FieldList t;
  t.c("NOMEAG", 22).c("CPF", 11).c("NOMECONTR", 53).d("DATAUSO");
  // INIUSO, FIMUSO and TEMUSO are all C 8.
  t.c({"INIUSO", "FIMUSO", "TEMUSO"}, 8);
  return t;
}

// 74, remembered income sources.
FieldList income_sources() {
  FieldList t;
  t.c("NOME", 50).c("CGCCPF", 18);
  return t;
}

}  // namespace

// Every number without a case returns an empty list, which makes build_registry fall back to
// reference_table.
FieldList office_table(int number) {
  switch (number) {
    case table::PrinterModels: return printer_models();
    case table::Configuration: return terminal_config();
    case table::Office: return office_settings();
    case table::Corrections: return correction_list();
    case table::FolderList: return folder_list();
    case table::AssetDescriptions: return asset_descriptions();
    case table::Payees: return payees();
    case table::CheckMessages: return check_messages();
    case table::Colours: return colours();
    case table::PrinterSetup: return printer_setup();
    case table::IncomeStatements: return income_statements();
    case table::BankSlips: return bank_slips();
    case table::BalanceDetail: return balance_detail();
    case table::ImportList: return import_pick_list();
    case table::Agenda: return agenda();
    case table::UsageLog: return usage_log();
    case table::IncomeSources: return income_sources();
    default: return {};
  }
}

}  // namespace kx::catalog_detail
