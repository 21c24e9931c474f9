// Field lists of the reference tables: the code lists, the SELIC history,
// the check messages' companions and the help texts.  Codes take the type
// of the field they are compared with (CODBEM N 3 like I7_5, NUMBAN C 3 like
// the bank typed), texts the width of the field they are copied into.
#include "store/catalog_fields.h"
#include "store/tables.h"

namespace kx::catalog_detail {

FieldList reference_table(int number) {
  FieldList t;
  switch (number) {
    case table::HelpTexts: t.c("NOME", 10).m("TEXTO"); break;
    case table::AssetCodes: t.n("CODBEM", 3).c("DESCBENS", 70).c("DESPBEM", 25); break;
    case table::DependentCodes: t.n("CODDEP", 3).c("DESCRICAO", 70); break;
    case table::DebtCodes: t.n("CODDIV", 3).c("DESCDIV", 70); break;
    case table::PaymentCodes: t.n("CODDES", 2).c("DESCDOA", 70); break;
    case table::Selic: t.c("ANOMES", 6).n("TJM", 6, 2).c("SIMB_MOED", 4).n("MULTIPL", 10, 4); break;
    case table::Banks: t.c("NUMBAN", 3).c("NOMEBAN", 40).c("OK", 1); break;
    case table::Occupations: t.c("CDPRO", 3).c("OCUPACAO", 69); break;
    case table::OccupationNatures: t.c("CODAT", 2).c("DESCRAT", 58); break;
    case table::Countries: t.c("CODPAIS", 3).c("NOMPAIS", 40); break;
    case table::Embassies: t.c("CD_EX", 3).c({"NM_CIDADE", "NM_PAIS"}, 30).c("NM_REP", 40); break;
    case table::Accounts:
      t.c("CDCONTA", 4).c("NMDESCRICA", 60).c("CDSTATUS", 1).n({"PAGINA", "LINHA"}, 2);
      t.c({"TEMCPF", "TEMCGC", "LIVROCX", "TEMDESCR"}, 1);
      break;
    case table::Municipalities: t.c("NOMEMUNI", 30).c("UNIFED", 2).c("NROMUNI", 4); break;
    case table::StreetNames: t.c("NOMELOGRA", 11); break;
    case table::Statuses: t.n("COD", 2).c("DESCRICAO", 13); break;
    case table::OtherAssetCodes: t.n("CODBEM", 3).c("DESCBENS", 70); break;
    // NOME is UF + CIDADE in capitals, written by the import: the key the
    // funds are sought and sorted by (state, then city).
    case table::ServiceCities: t.c("NOME", 42).c("UF", 2).c("CIDADE", 40).c("CNPJ", 18); break;
    default: break;
  }
  return t;
}

}  // namespace kx::catalog_detail
