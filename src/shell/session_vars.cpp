#include "shell/session_vars.h"

#include <string>
#include <vector>

#include "store/catalog_fields.h"
#include "store/tables.h"
#include "domain/tax_year.h"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "platform/core/cp850.h"
#include "platform/core/text.h"
#include "platform/ui/window_vars.h"

namespace kx {
namespace {

using Entry = std::pair<std::string_view, Value>;

void declare_all(Vars& v, std::initializer_list<Entry> entries) {
  for (const auto& [name, value] : entries) v.declare(name, value);
}

std::vector<Value> repeat(int n, const Value& value) {
  return std::vector<Value>(static_cast<std::size_t>(n), value);
}

std::vector<Value> texts(std::initializer_list<std::string_view> items) {
  std::vector<Value> out;
  for (auto t : items) out.emplace_back(std::string(t));
  return out;
}

std::vector<Value> numbers(std::initializer_list<int> items) {
  std::vector<Value> out;
  for (int n : items) out.emplace_back(n);
  return out;
}

// Computation, printing and working values.
void declare_working_values(Vars& v) {
  declare_all(v, {{"CAL_AUTO", true},
                  {"JA_CALC", false},
                  {"NRO_VIAS", 1},
                  {"VIAS_CAR", "1"},
                  {"NROLINHAS", 60},
                  {"ARQ_IMP", " "},
                  {"CAN_IMP", false},
                  {"LRECUPERA", false},
                  {"DECFINAL", "N"},
                  {"DECSAIDA", "N"},
                  {"DAY_TRADE", " "},
                  {"ATV_BRASIL", " "},
                  {"ORIGEM", space(80)},
                  {"DESTINO", space(80)},
                  {"CEMAIL_ENV", space(41)},
                  {"CASSUNTO", space(58)},
                  {"CANEXO", space(40)},
                  {"CENVPEND", "N"},
                  {"CEDITEXT", "N"},
                  {"CCORPO", ""},
                  {"NOMESAC", space(30)},
                  {"CPFSAC", space(11)},
                  {"CPFEMAIL", space(11)},
                  {"NDESINI", 1},
                  {"NDESFIM", 99},
                  {"NRODIA", 31},
                  {"NOM_MES", ""},
                  {"PRIM_DARF", true},
                  {"PRIM_ETI", true},
                  {"NTEMAGEN", 0},
                  {"VERSAO", "Lib  "},
                  {"CULTIMAVER", "23/08/13"}});
  for (auto name : {"REND_REAL", "DEDU_REAL", "LCAX_REAL", "IMPO_REAL", "IMPDEV_REAL", "IMPAPAG",
                    "IMPREC_REAL", "VAL_CORRIG", "VAL_RECEI", "VAL_CORR", "VAL_JURO", "VAL_MULTA",
                    "VAL_TOTAL", "VAL_PAGAR", "VAL_TOTMUL"})
    v.declare(name, 0);
}

// Print-selection option lists; the trailing blanks are part of the texts.
void declare_print_lists(Vars& v) {
  v.declare_list("ALISTIMP",
                 texts({"IRenda modo Receita", "IRenda modo  ZORV  ", "Atividade Rural    ",
                        "Livro caixa Rural  ", "Darfes             ", "Ganho de capital   ",
                        "Renda variável     "_cp, "carta Personalizada", "Anotações especiais"_cp,
                        "Livro caixa Normal ", "Valores a cobrar   ", "Cadastro           ",
                        "Comprovante rendime", "Etiquetas disquete ", "relatório Usuário  "_cp}));
  v.declare_list("MODO1OP", texts({"folha Avulsa       ", "Formulário Contínuo"_cp,
                                   "Darf pré-impresso  "_cp}));
  v.declare_list("MODOETI", texts({"Etiquetas     ", "Folha avulsa  "}));
  v.declare_list("MODOUNI", texts({"Folha única"_cp}));
  v.declare_list("NOMCONT", texts({"Folha avulsa  "}));
  v.declare_list("MODETID", texts({"8 Eti. 116x37 ", "12 Eti. 90x24 ", "2*5 Eti.70x50 ",
                                   "Pimaco 8296   "}));
  v.declare_list("NOMEPAGR",
                 texts({"Tudo na declaração "_cp, "Tudo menos Balanço "_cp, "Só IR s/Bal/Malha  "_cp,
                        "Só IR Sem a Malha  "_cp, "Rendimentos        ", "Rendimentos PFisica",
                        "Pagamentos/Isentos ", "Bens e Dívidas     "_cp, "Resumo c/Balanço   "_cp,
                        "Resumo s/Balanço   "_cp, "Só a Malha fina    "_cp}));
  v.declare_list("NOMEPRUR", texts({"Todas pag. ", "página 1   "_cp, "página 2   "_cp}));
  v.declare_list("NOMEPAGS",
                 texts({"Toda a declaração"_cp, "Toda s/Balanço"_cp, "IR s/MF/Balanço"_cp,
                        "IR  sem a Malha ", "Rendimentos     ", "Rendimentos P.Fisica",
                        "Pagamentos/Isento", "Bens/Divida ", "Resumo c/Balanço"_cp,
                        "Resumo s/Balanço"_cp, "Malha Fina  ", "Pag.1 Rural", "Pag.2 Rural"}));
  v.declare_list("NOMEPAGCV", texts({"declar.Bens/Div"}));
  v.declare_list("NOMECON", texts({"Individual  ", "Vários      "_cp, "Todos       ",
                                   "todas Pastas", "Grupo selec."}));
  v.declare_list("AQUEIT2", numbers({1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1, 2, 1, 4, 1}));
  v.declare_list("AQUEIT3", numbers({11, 11, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
}

}  // namespace

void declare_program_variables(Session& s) {
  Vars& v = s.vars();
  const Date today = s.clock().today();
  const Value blank_c{std::string{}};
  const Value zero{0};

  // Terminal, folders and the terminal's configuration (filled by start-up).
  for (auto name : {"ROTADEF", "ARQDEF", "DIRDEF", "ROTADOANO", "LOCARQ", "DIRTRAB", "LOCTRAB",
                    "DIRORIG", "DIRPROV", "ROTAANTER", "ROTARECEI", "ROTAJAVA", "LOCIRPF",
                    "ROTABACK", "XDRIVE", "OPCIRPF", "NOMEAG", "MOSIMP", "MOSTEL", "MOSCPF",
                    "IMPBEM", "IMPBAL", "ULT_CPF"})
    v.declare(name, blank_c);
  for (auto name : {"QUEIMP", "QUEMOD", "QUEPAG", "QUECON", "COMPAGA", "MARESQ", "INIFOL",
                    "LINETI", "NRO_LIN", "SOESTE", "OPTTRAN", "ENV_STAT", "OPC_TRAN"})
    v.declare(name, zero);
  declare_all(v, {{"NUSU", "00"},
                  {"NESQ", 0},
                  {"NINIF", 0},
                  {"NLINE", 6},
                  {"NNROL", 60},
                  {"CPF", ""},
                  {"NOMECONTR", space(53)},
                  {"ULTBACK", Date::empty()}});

  // Office settings (table 43).
  for (auto name : {"VAL_SEG", "VAL_BYTE", "VAL_MIN", "VAL_CPMF", "COMO_SAL", "TEMP_SAL",
                    "TEMP_DES", "BOL_NOSNRO", "STATRAVA", "NVALDOLAR", "VAL_PARTE"})
    v.declare(name, zero);
  for (auto name : {"SER_SMTP", "NOM_USUA", "EMA_USUA", "SEN_USUA", "MEMORIZ", "VER_ATUAL",
                    "PROCESSA", "PROGCOMP", "CVALDOLAR"})
    v.declare(name, blank_c);
  v.declare("BOL_BANCO", 341);
  v.declare_list("DAT_VENC", repeat(8, Value(Date::empty())));

  // Printer routing (table 57) and the printer control sequences.
  for (auto name : {"NROIMPR", "NROLPT", "NROCOM", "TEM_LASER"}) v.declare(name, zero);
  for (auto name : {"LOCIMPR", "SAIDAPR", "NOMEIMP", "NOMEREDE"}) v.declare(name, blank_c);
  for (int i = 0; i <= 4; ++i) {
    v.declare("STRING" + std::to_string(i), blank_c);
    v.declare("SEQUA" + std::to_string(i), blank_c);
  }
  v.declare("LIN72", "&l74P");

  // Calendar (set again from today by start-up).
  declare_all(v, {{"DATCALEN", today},
                  {"HOJE", today},
                  {"DIA", today.day()},
                  {"MESCALEN", today.month()},
                  {"ANOCALEN", today.year()},
                  {"CARDIA", strzero(today.day(), 2)},
                  {"CARMES", strzero(today.month(), 2)},
                  {"CARANO", strzero(today.year(), 4)},
                  {"POSCALEN", ""},
                  {"DIAINIC", 0}});

  // Table opening, option bars and screens (the windows' own state is the
  // window layer's, declared below).
  declare_all(v, {{"NT", 1},
                  {"NTA", 1},
                  {"NTB", 1},
                  {"OPCAO_1", 1},
                  {"NPOSMENU", 1},
                  {"POSHOR", 1},
                  {"QUALHLP", " "},
                  {"TELA", 0},
                  {"TECLAMUDA", false}});
  for (auto name : {"ALJ", "ACJ", "ALJA", "ACJA"}) v.declare_list(name, repeat(23, zero));
  for (auto name : {"ALJB", "ACJB"}) v.declare_list(name, repeat(12, zero));

  declare_working_values(v);
  // Today's agenda alerts: pairs of (time hhmm, note), flattened.
  v.declare_list("AAGEN", {});
  // Captions of the print-selection pull-down (built by start-up).
  for (int i = 1; i <= 7; ++i) v.declare("ITEM" + std::to_string(i), blank_c);

  // The window layer's colours (defaults, replaced by the terminal's colour
  // record) and window state; then the colour specifications built from them.
  declare_window_variables(s);
  declare_all(v, {{"CORNORM", ""},
                  {"CORLIMP", ""},
                  {"CORSELE", ""},
                  {"INVISIVEL", "W/W,W/W,N/N,N/N,W/W"},
                  {"CORATEN", "R/W*"},
                  {"CORMENU", ""}});

  declare_print_lists(v);
}

namespace {

// The names a declaration session creates (and releases when it ends).
constexpr std::string_view kDeclarationNames[] = {
    "TELANT",     "OPCIR_1",    "PVEZ",       "INI",        "INI_DECLA",  "FIM_DECLA",
    "SEMHORA",    "TEM_USO",    "TAM_USO",    "SEM_SALV",   "ZOOM_BEM",   "ZOOM_DIV",
    "ZOOM_BEM2",  "ZOOM_DIV2",  "ULTTECLA",   "SO_MOS",     "REC_MENSAL", "NBASEAN1",
    "NBASEAN2",   "NBASEAN3",   "NBASEAN4",   "NDEDUAN1",   "NDEDUAN2",   "NDEDUAN3",
    "NDEDUAN4",   "NBASEME1",   "NBASEME2",   "NBASEME3",   "NBASEME4",   "NDEDUME1",
    "NDEDUME2",   "NDEDUME3",   "NDEDUME4",   "NVALDEPANO", "NVALDEPEN",  "NVALESCOL",
    "NVALAPOSE",  "NVALAPOSA",  "NDESCPRAD",  "NMAXINSS",   "TAB_DOLAR",  "DF_PAGTO",   "TIPO_BEM",   "BEM_NRO",    "RVAR_NRO",
    "LEAO_CAL",   "NUSACOMP",   "CCALCINV",   "TROCOU",     "LINVER"};

// The computation's working values (totals it keeps for the screens and the
// lists, never stored) and the simulator's figures: numbers starting at 0.
constexpr std::string_view kComputationNumbers[] = {
    "I13_44A",  "I13_11T",  "I13_13T",  "I13_14D",  "I13_22T",  "I13_22C",  "I13_22P", "I13_24T",
    "I13_10A",  "I13_10B",  "I13_25A",  "I13_25B",  "I13_34A",  "I13_34B",  "DESCON",  "LIMMAX",
    "NPREVTIT", "NPREVDEP", "NISENDEP", "NISENTIT", "NTRIFDEP", "NTRIFTIT", "N_DEPEN", "DESPSIMP",
    "I3_04D",   "I3_04C",   "I4R_03",   "I4R_04",   "I4R_07",   "I5_08",    "NSIMPOSTO", "NSRECEITA",
    "NSDEDUCAO"};

// The field-named variables of tables 1 and 9 a session declared (those the
// program had before stay when it ends).
struct DeclarationFieldNames {
  std::vector<std::string> names;
  // Program variables of another type under a field's name, for the
  // session's length: their values come back when it ends.
  std::vector<std::pair<std::string, Value>> shadowed;
};

}  // namespace

void declare_declaration_variables(Session& s) {
  Vars& v = s.vars();
  declare_all(v, {{"TELANT", 0},
                  {"OPCIR_1", 0},
                  {"PVEZ", false},
                  {"INI", "N"},
                  {"INI_DECLA", 0},
                  {"FIM_DECLA", 0},
                  {"SEMHORA", false},
                  {"TEM_USO", 0},
                  {"TAM_USO", 0},
                  {"SEM_SALV", 0},
                  {"ZOOM_BEM", false},
                  {"ZOOM_DIV", false},
                  {"ZOOM_BEM2", false},
                  {"ZOOM_DIV2", false},
                  {"ULTTECLA", 0},
                  {"SO_MOS", 1},
                  {"TIPO_BEM", 1},
                  {"BEM_NRO", 1},
                  {"RVAR_NRO", 1},
                  {"LEAO_CAL", false},
                  {"NUSACOMP", "N"},
                  {"CCALCINV", "S"},
                  {"TROCOU", false},
                  {"LINVER", false}});
  for (auto name : kComputationNumbers) v.declare(name, Value(Decimal(0)));
  s.vars().set("LRECUPERA", Value(false));
  // One variable per field of the summary (1) and the contributor master (9).
  auto& fields = s.part<DeclarationFieldNames>();
  for (int n : {table::Summary, table::Contributors})
    for (const auto& f : table_decl(n)->fields) {
      const Type t = dbf::value_type(f);
      if (v.has(f.name)) {
        // A program variable of the same name keeps its value for after the
        // session (the terminal's user name, say), whatever the session does.
        fields.shadowed.emplace_back(f.name, v.get(f.name));
        const Value& now = v.get(f.name);
        const bool same = now.type() == t || (now.is_text() && (t == Type::C || t == Type::M));
        if (same) continue;
        v.release(f.name);
      } else {
        fields.names.push_back(f.name);
      }
      v.declare(f.name, Value::blank(t));
    }
  // The monthly grid: 13 rows (months, then "Totais") of 9 cells: the label,
  // the seven monthly columns and one for the export, kept as numbers (only
  // the screen formats them).
  std::vector<Value> grid;
  const char* months[] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho",
                          "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro", "Totais"};
  for (const char* m : months) {
    grid.push_back(Value(cp850::from_utf8(m)));
    for (int c = 1; c <= 8; ++c) grid.push_back(Value(Decimal(0)));
  }
  v.declare_list("REC_MENSAL", std::move(grid));

  // Yearly constants of the tax tables.
  for (const auto& [name, value] : tax_year().constants) v.declare(name, value);
  v.declare_list("TAB_DOLAR", std::vector<Value>(tax_year().dollar.begin(), tax_year().dollar.end()));
  // The default payment date: the last weekday of the month (one day
  // earlier in December).
  Date pay = s.clock().today().end_of_month();
  if (pay.weekday() == 1) pay = pay - 2;
  if (pay.weekday() == 7) pay = pay - 1;
  if (pay.month() == 12) pay = pay - 1;
  v.declare("DF_PAGTO", pay);
}

void release_declaration_variables(Session& s) {
  for (auto name : kDeclarationNames) s.vars().release(name);
  for (auto name : kComputationNumbers) s.vars().release(name);
  auto& fields = s.part<DeclarationFieldNames>();
  for (const std::string& name : fields.names) s.vars().release(name);
  for (auto& [name, value] : fields.shadowed) {
    if (s.vars().has(name) && s.vars().get(name).type() == value.type()) {
      s.vars().set(name, value);
    } else {
      if (s.vars().has(name)) s.vars().release(name);
      s.vars().declare(name, value);
    }
  }
  fields.names.clear();
  fields.shadowed.clear();
}

}  // namespace kx
