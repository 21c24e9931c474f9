// The field checks through their registry, on a started program folder with
// small reference fixtures and a recording UI.
#include "entry/checks.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "entry/check_ui.h"
#include "entry/lookups.h"
#include "platform/core/cp850.h"
#include "shell/program.h"
#include "shell/session_vars.h"
#include "store/declaration_copy.h"
#include "store/reference_tables.h"
#include "store/tables.h"
#include "store/xbase/work_areas.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "support/program_fixture.h"

namespace kx {
namespace {

using namespace kx::literals;
Decimal D(std::string_view s) { return *Decimal::parse(s); }

// A row of a record list in memory.
class MemoryRow final : public ListRow {
 public:
  std::map<std::string, Value, std::less<>> values;
  bool fresh = false;
  std::vector<std::vector<std::pair<std::string, Value>>> added;
  Value get(std::string_view f) const override {
    auto it = values.find(f);
    return it == values.end() ? Value() : it->second;
  }
  void set(std::string_view f, const Value& v) override { values[std::string(f)] = v; }
  bool is_new() const override { return fresh; }
  void add(const std::vector<std::pair<std::string, Value>>& v) override { added.push_back(v); }
};

struct Desk : test::ProgramRun {
  RecordingCheckUi ui;
  Desk() {
    EXPECT_EQ(start_up(s(), ""), std::nullopt) << log_text();
    declare_declaration_variables(s());
    register_entry_checks(s());
    import(table::Municipalities,
           "NOMEMUNI,UNIFED,NROMUNI\nSão Paulo,SP,7107\nCampinas,SP,6291\nAmericana,SP,7001\nRio de Janeiro,RJ,6001\n");
    import(table::Embassies, "CD_EX,NM_CIDADE,NM_PAIS,NM_REP\n101,Lisboa,Portugal,Consulado\n");
    vars().set("CPF", Value("11144477735"));
  }
  void import(int table, std::string_view csv) {
    std::vector<std::string> report;
    ASSERT_TRUE(import_reference(os, dir.path(), table, csv, "test.csv", {}, clock.today(), report).ok());
  }
  struct Run {
    CheckResult result;
    std::vector<std::string> changed;
    bool repaint = false;
  };
  Run run(std::string_view binding, std::string name, Value value, Value read_with = {}, ListRow* row = nullptr) {
    FieldContext c(s(), ui, std::move(name), std::move(value), std::move(read_with), row);
    Run r{checks(s()).run(binding, c), c.changed, c.repaint};
    if (r.result.kind == CheckResult::Kind::Keep) last = r.result.value;
    return r;
  }
  std::string text(std::string_view v) { return rtrim(vars().get(v).text()); }
  // The work copies of a contributor, with these persons in table 3.
  void persons(std::vector<std::tuple<int, int, std::string, std::string>> rows) {
    ASSERT_TRUE(copy_out(s(), "11144477735", "S").ok());
    Area& a = *s().part<WorkAreas>().area(table::work_copy(table::Dependents));
    for (auto& [code, number, name, cpf] : rows) {
      ASSERT_TRUE(a.append_blank().ok());
      ASSERT_TRUE(a.replace({{"CPF", Value("11144477735")}, {"CODIDEPEN", Value(code)}, {"NRODEPEN", Value(number)},
                             {"NOMEDEPEN", Value(name)}, {"CPFDEPEN", Value(cpf)}}).ok());
    }
  }
  Value last;
};

TEST(Checks, CodesOfListsAndTheirNotices) {
  Desk t;
  t.vars().set("OPCIR_1", Value(42));
  EXPECT_EQ(t.run("TES_COD(3)", "CODIDEPEN", Value(97)).result.value.number(), Decimal(99));
  EXPECT_EQ(t.run("TES_COD(3)", "CODIDEPEN", Value(98)).result.value.number(), Decimal(98));
  EXPECT_EQ(t.ui.count("notice"), 2u);  // the alimony notice every time
  t.vars().set("OPCIR_1", Value(41));
  EXPECT_EQ(t.run("TES_COD(3)", "CODIDEPEN", Value(11)).result.value.number(), Decimal(11));
  EXPECT_TRUE(t.ui.saw("notice", S("Cônjuge"_cp)));
  // Unknown: the list, and its choice; Esc gives 0.
  t.ui.choices = {std::string("21"), std::nullopt};
  EXPECT_EQ(t.run("TES_COD(3)", "CODIDEPEN", Value(7)).result.value.number(), Decimal(21));
  EXPECT_EQ(t.run("TES_COD(3)", "CODIDEPEN", Value(7)).result.value.number(), Decimal(0));
  // Payments: alimony without a recipient; a code chosen is written into the row.
  t.vars().set("DESPALIM", Value(0));
  EXPECT_EQ(t.run("TES_COD(4)", "I6_3", Value(30)).result.value.number(), Decimal(0));
  EXPECT_TRUE(t.ui.saw("notice", S("Para lançar a pensão precisa antes cadastrar o alimentando"_cp)));
  MemoryRow row;
  t.ui.choices = {std::string("10")};
  t.vars().set("JA_CALC", Value(true));
  EXPECT_EQ(t.run("TES_COD(4)", "I6_3", Value(3), {}, &row).result.value.number(), Decimal(10));
  EXPECT_EQ(row.get("I6_3").number(), Decimal(10));
  EXPECT_FALSE(t.vars().l("JA_CALC"));
  // A missing table gives an empty list and the no-choice result, never a crash.
  t.ui.choices = {std::string("1")};
  EXPECT_EQ(t.run("TES_COD(35)", "CODIGO", Value(5)).result.value.number(), Decimal(0));
}

TEST(Checks, PersonNumbersFillThePayee) {
  Desk t;
  t.persons({{21, 1, "FILHO EXEMPLO", "52998224725"}, {99, 2, "ALIMENTANDO EXEMPLO", "11144477735"}});
  MemoryRow row;
  row.set("I6_3", Value(31));
  EXPECT_FALSE(t.run("CONF_DEP", "I6_6", Value(2), {}, &row).result.accepted());
  EXPECT_TRUE(t.ui.saw("notice", S("Não existe alimentando no exterior com esse número."_cp)));
  EXPECT_TRUE(t.ui.saw("notice", S("ou o código 31 não está correto!"_cp)));
  row.set("I6_3", Value(30));
  EXPECT_TRUE(t.run("CONF_DEP", "I6_6", Value(2), {}, &row).result.accepted());
  EXPECT_EQ(rtrim(row.get("I6_1").text()), "ALIMENTANDO EXEMPLO");
  EXPECT_EQ(rtrim(row.get("I6_2").text()), "111.444.777-35");
  EXPECT_TRUE(t.run("CONF_DEP", "I6_6", Value(0), {}, &row).result.accepted());
  EXPECT_TRUE(t.ui.saw("notice", S("Obrigatório informar o Nro do Alimentando conforme a relação."_cp)));
  row.set("I6_3", Value(41));
  EXPECT_FALSE(t.run("CONF_DEP", "I6_6", Value(1), {}, &row).result.accepted());  // passed over
  // The dependent's CPF: found, remembered; unknown, the list of dependents.
  EXPECT_TRUE(t.run("VE_RELDEP(1)", "I1_8", Value("52998224725")).result.accepted());
  EXPECT_EQ(t.text("M_CPFDEPEN"), "52998224725");
  t.ui.choices = {std::nullopt};
  EXPECT_TRUE(t.run("VE_RELDEP(2)", "I1_8", Value("52998224725")).result.accepted());
  EXPECT_TRUE(t.ui.saw("notice", S("CPF digitado não consta na relação dos alimentandos"_cp)));
  EXPECT_EQ(t.ui.shown.back(), (std::vector<std::string>{"ALIMENTANDO EXEMPLO"}));
}

TEST(Checks, YesNoAnswersAndTheirEffects) {
  Desk t;
  Vars& v = t.vars();
  // Departure: the final estate mark goes, complete model, one quota.
  v.set("DECFINAL", Value("S"));
  v.set("QTD_QUOTA", Value(4));
  EXPECT_TRUE(t.run("VESESAIDA", "DECSAIDA", Value("S")).result.accepted());
  EXPECT_EQ(t.text("DECFINAL"), "N");
  EXPECT_EQ(t.text("USAPADRAO"), "N");
  EXPECT_EQ(v.n("QTD_QUOTA"), Decimal(1));
  EXPECT_FALSE(t.run("VESESAIDA", "DECSAIDA", Value("X")).result.accepted());
  // Rectifying: the receipt of this year becomes the previous one.
  v.set("RECIBOATU", Value("123456789091"));
  const auto r = t.run("VE_RETIF", "RETIFICA", Value("S"));
  EXPECT_EQ(t.text("NRORECIBO"), "123456789091");
  EXPECT_EQ(t.text("RECIBOATU"), "");
  EXPECT_EQ(r.changed, (std::vector<std::string>{"NRORECIBO", "RECIBOATU"}));
  // Final estate: "S" different from before repaints and clears the spouse.
  v.set("I9_2", Value(D("100.00")));
  v.set("I13_43", Value(D("100.00")));
  v.set("DECJUDI", Value(" "));
  const auto f = t.run("VESEFINAL(1)", "DECFINAL", Value("S"), Value("N"));
  EXPECT_TRUE(f.repaint);
  EXPECT_TRUE(v.n("I9_2").is_zero());
  EXPECT_TRUE(v.n("I13_43").is_zero());
  EXPECT_EQ(t.text("DECJUDI"), "S");
  EXPECT_FALSE(t.run("VESEFINAL(1)", "DECFINAL", Value("S"), Value("S")).repaint);
  // Judicial changed: the clearings, and the opposite letter drawn.
  v.set("QTD_QUOTA", Value(3));
  EXPECT_TRUE(t.run("VESEFINAL(2)", "DECJUDI", Value("N"), Value("S")).repaint);
  EXPECT_EQ(v.n("QTD_QUOTA"), Decimal(1));
  EXPECT_EQ(v.c("OCUPACAO").size(), 69u);
  EXPECT_TRUE(t.ui.saw("draw", "S"));
  // Joint declaration with the spouse's result typed: "N" is kept.
  EXPECT_EQ(t.run("VE_CONJUN", "CONJUNTA", Value("S")).result.kind, CheckResult::Kind::Accept);
  v.set("I9_2", Value(D("5.00")));
  EXPECT_EQ(t.run("VE_CONJUN", "CONJUNTA", Value("S")).result.value.text(), "N");
  // Typing the spouse's values on a joint declaration: the mark goes after Sim.
  v.set("CONJUNTA", Value("S"));
  t.ui.answers = {true};
  EXPECT_TRUE(t.run("PRENC_MANU", "I9_5", Value("S")).result.accepted());
  EXPECT_EQ(t.text("CONJUNTA"), "N");
  EXPECT_EQ(t.text("CONJPAD"), "S");
  v.set("CONJUNTA", Value("S"));
  t.ui.answers = {false};
  EXPECT_EQ(t.run("PRENC_MANU", "I9_5", Value("S")).result.value.text(), "N");
  v.set("I13_1C", Value(D("10.00")));
  v.set("I13_4C", Value(D("3.00")));
  (void)t.run("SOMA_CONJ", "I13_5C", Value(D("1.00")));
  EXPECT_EQ(v.n("I9_2"), D("8.00"));
  EXPECT_EQ(v.n("I13_43"), D("8.00"));
  // Fetching the spouse's values is not there yet: a box, and I9_4 stays "N".
  EXPECT_EQ(t.run("BUSCA_CONJU", "I9_4", Value("S")).result.value.text(), "N");
  EXPECT_EQ(t.ui.count("not available"), 1u);
}

TEST(Checks, ReceiptsAddressesAndOccupation) {
  Desk t;
  Vars& v = t.vars();
  EXPECT_EQ(t.run("VENROREC", "NRORECIBO", Value("1234567890  ")).result.value.text(), "123456789091");
  EXPECT_FALSE(t.run("VENROREC", "NRORECIBO", Value("123456789092")).result.accepted());
  EXPECT_TRUE(t.run("VENROREC", "NRORECIBO", Value("            ")).result.accepted());
  EXPECT_FALSE(t.run("VENROREC", "NRORECIBO", Value("123456789   ")).result.accepted());

  // Abroad: Brasilia 9701, the country and the consulate.
  v.set("UF", Value("EX"));
  v.set("CODPAIS", Value("   "));
  t.ui.choices = {std::string("023"), std::string("101")};
  EXPECT_TRUE(t.run("VEESTADO(1)", "UF", Value("EX")).result.accepted());
  EXPECT_EQ(v.c("MUNICIPIO"), "Brasilia                      ");
  EXPECT_EQ(t.text("CODMUNI"), "9701");
  EXPECT_EQ(t.text("CODPAIS"), "023");
  EXPECT_EQ(t.text("CODEMB"), "101");
  // A state: the municipality found by name takes its code.
  v.set("MUNICIPIO", Value("campinas"));
  EXPECT_TRUE(t.run("VEESTADO(1)", "UF", Value("SP")).result.accepted());
  EXPECT_EQ(t.text("CODMUNI"), "6291");
  EXPECT_EQ(t.text("CODPAIS"), "");
  // The other state's municipality stays; Esc on the list blanks its code.
  v.set("MUNICIPIO", Value("Rio de Janeiro"));
  t.ui.choices = {std::nullopt};
  EXPECT_TRUE(t.run("VEESTADO(1)", "UF", Value("SP")).result.accepted());
  EXPECT_EQ(t.text("CODMUNI"), "");
  EXPECT_EQ(t.ui.shown.back(), (std::vector<std::string>{"Americana", "Campinas", S("São Paulo"_cp)}));  // name order
  // An unknown state: the list of states; Esc refuses.
  t.ui.choices = {std::nullopt};
  EXPECT_FALSE(t.run("VEESTADO(1)", "UF", Value("XX")).result.accepted());
  t.ui.choices = {S("RJ - Rio de Janeiro")};
  EXPECT_TRUE(t.run("VEESTADO(1)", "UF", Value("XX")).result.accepted());
  EXPECT_EQ(t.text("UF"), "RJ");

  // Nature 81 has no occupation.
  v.set("CDPRO", Value("123"));
  v.set("OCUPACAO", Value("ALGO"));
  EXPECT_TRUE(t.run("NAT_OCU", "CODAT", Value("81")).result.accepted());
  EXPECT_EQ(t.text("CDPRO"), "");
  EXPECT_EQ(v.c("OCUPACAO").size(), 69u);
  EXPECT_EQ(t.text("DESCRAT").empty(), false);
  // An unknown code, nothing chosen from the list: refused with a word, the
  // fields as they were (never blanked in silence).
  const std::string nature = t.text("DESCRAT");
  t.ui.choices = {std::nullopt};
  EXPECT_FALSE(t.run("NAT_OCU", "CODAT", Value("77")).result.accepted());
  EXPECT_TRUE(t.ui.saw("notice", S("Código 77 não consta da tabela de naturezas da ocupação"_cp)));
  EXPECT_EQ(t.text("CODAT"), "81");
  EXPECT_EQ(t.text("DESCRAT"), nature);
  EXPECT_FALSE(t.run("VE_OCUP", "CDPRO", Value("")).result.accepted() && t.text("CODAT") == "81");

  // The main occupation alike: a code in the table sets its name; one not
  // in it (the list left with Esc, or typed as a name) is refused with a word.
  t.import(table::Occupations, "CDPRO,OCUPACAO\n212,ENGENHEIRO\n");
  v.set("CODAT", Value("11"));
  EXPECT_TRUE(t.run("VERPROF", "CDPRO", Value("212")).result.accepted());
  EXPECT_EQ(t.text("OCUPACAO"), "ENGENHEIRO");
  for (const auto& [field, typed, told] :
       {std::tuple{"CDPRO", "999", S("Código 999 não consta da tabela de ocupações"_cp)},
        std::tuple{"OCUPACAO", "ASTRONAUTA", S("ASTRONAUTA não consta da tabela de ocupações"_cp)}}) {
    t.ui.choices = {std::nullopt};
    EXPECT_FALSE(t.run("VERPROF", field, Value(typed)).result.accepted()) << field;
    EXPECT_TRUE(t.ui.saw("notice", told)) << field;
    EXPECT_EQ(t.text("CDPRO"), "212") << field;
    EXPECT_EQ(t.text("OCUPACAO"), "ENGENHEIRO") << field;
  }

  // Age: 10/07/1970 is 42 years and 5 months at the end of 2012.
  (void)t.run("DIZANOS", "NASCIMENTO", Value(*Date::from_ymd(1970, 7, 10)));
  EXPECT_TRUE(t.ui.saw("draw", " 42"));
  EXPECT_TRUE(t.ui.saw("draw", " 5"));
  // Status: an unknown code shows 13 blanks.
  EXPECT_EQ(t.run("VE_STAT(3)", "ESTATUS", Value(77)).result.value.text(), std::string(13, ' '));
  EXPECT_EQ(rtrim(t.run("VE_STAT(3)", "ESTATUS", Value(1)).result.value.text()), "Nova");
}

// Every screen the console showed, the one before each key first.
struct Frames final : Display {
  std::vector<Screen> shown;
  void present(const Screen& s) override { shown.push_back(s); }
  void bell() override {}
};

TEST(Checks, ThePickListOnTheScreen) {
  Desk t;
  Frames frames;
  t.con().attach(t.keys(), &frames);
  ConsoleCheckUi ui(t.s());
  auto pick = [&](PickKind kind, std::initializer_list<int> keys) {
    t.keys().keys(keys);
    FieldContext c(t.s(), ui, "MUNICIPIO", Value(""));
    return geral(c, kind, "SP");
  };
  // Name order first: Enter takes Americana; F1 switches to the code order.
  EXPECT_EQ(pick(PickKind::Municipality, {key::Enter})->text(), "7001");
  const Screen& open = frames.shown.back();
  EXPECT_EQ(open.text(8, 6, 1), S("┌"_cp));
  EXPECT_EQ(open.text(9, 7, 19), S("Nome dos municípios"_cp));
  EXPECT_EQ(rtrim(t.text("MUNICIPIO")), "Americana");
  EXPECT_EQ(pick(PickKind::Municipality, {key::F1, key::CtrlPgUp, key::Enter})->text(), "6291");
  // A letter seeks by name, a digit by code.
  EXPECT_EQ(pick(PickKind::Municipality, {'S', key::Enter})->text(), "7107");
  EXPECT_EQ(pick(PickKind::Municipality, {'7', key::Enter})->text(), "7001");
  EXPECT_FALSE(pick(PickKind::Municipality, {key::Esc}));
  // Typed characters do nothing in the asset codes.
  EXPECT_EQ(pick(PickKind::AssetCode, {'9', key::Enter})->number(), Decimal(1));
  EXPECT_EQ(t.keys().remaining(), 0u);
}

TEST(Checks, CodesAreWholeChoicesLandWhereTheyBelong) {
  Desk t;
  Vars& v = t.vars();
  // A country code is the code itself, never a longer one that begins with it.
  t.ui.choices = {std::nullopt, std::nullopt};
  EXPECT_EQ(t.run("TES_PAIS(2)", "I7_8", Value("02 ")).result.value.text(), "");
  EXPECT_EQ(t.run("TES_PAIS(3)", "CODPAIS", Value("   ")).result.value.text(), "");
  EXPECT_EQ(t.ui.count("pick"), 2u);
  // GERAL2 twice with codes of other types: COD follows the choice.
  v.set("QUALHLP", Value("MUNICIPIO"));
  v.set("UF", Value("SP"));
  t.ui.choices = {std::nullopt, std::string("Campinas")};
  (void)t.run("GERAL2", "MUNICIPIO", Value(""));
  EXPECT_EQ(v.get("COD").number(), Decimal(0));
  (void)t.run("GERAL2", "MUNICIPIO", Value(""));
  EXPECT_EQ(v.get("COD").text(), "6291");
  // A print range keeps the list's choice.
  t.ui.choices = {std::string("1")};
  EXPECT_EQ(t.run("TES_COD(40)", "I7_5", Value(999)).result.value.number(), Decimal(1));
  // The state of a real-estate row is the row's, never the contributor's.
  MemoryRow asset;
  asset.set("UFIMO", Value("XX"));
  t.ui.choices = {S("RJ - Rio de Janeiro"), std::nullopt};
  EXPECT_TRUE(t.run("VEESTADO(2)", "UFIMO", Value("XX"), {}, &asset).result.accepted());
  EXPECT_EQ(asset.get("UFIMO").text(), "RJ");
  EXPECT_EQ(t.text("UF"), "SP");
  // Status drawn beside its field, counted from the window.
  FieldContext c(t.s(), t.ui, "ESTATUS", Value(1));
  c.window_row = 4;
  c.window_col = 9;
  (void)checks(t.s()).run("VE_STAT(1)", c);
  EXPECT_TRUE(t.ui.saw("draw", "5,36"));
  // Values typed by hand stay when "N" is answered to fetching them.
  v.set("I9_5", Value("S"));
  v.set("I13_1C", Value(D("1000.00")));
  (void)t.run("BUSCA_CONJU", "I9_4", Value("N"));
  EXPECT_EQ(v.n("I13_1C"), D("1000.00"));
  // The spouse's fetch question is read once the spouse's CPF is filled.
  v.set("CPFCONJU", Value("52998224725"));
  EXPECT_TRUE(t.run("INFO_VAZIA(CPFCONJU, 1)", "I9_4", Value(" ")).result.accepted());
  v.set("CPFCONJU", Value(""));
  EXPECT_FALSE(t.run("INFO_VAZIA(CPFCONJU, 1)", "I9_4", Value(" ")).result.accepted());
}

TEST(Checks, ChoosingADependentOnTheEmptyRowAddsTheRow) {
  Desk t;
  t.persons({{21, 1, "FILHO EXEMPLO", "52998224725"}});
  MemoryRow empty;
  empty.fresh = true;
  t.ui.choices = {std::string("FILHO EXEMPLO")};
  EXPECT_TRUE(t.run("VE_RELDEP(1)", "I1_8", Value(""), {}, &empty).result.accepted());
  ASSERT_EQ(empty.added.size(), 1u);
  EXPECT_EQ(empty.added[0][0].second.text(), "D");
  EXPECT_EQ(empty.added[0][1].second.text(), "52998224725");
  EXPECT_EQ(t.text("M_CPFDEPEN"), "52998224725");
}

TEST(Checks, EveryNameTheScreensAndListsBindResolves) {
  Desk t;
  // Names the screens and lists bind (the computation's are added by it).
  const char* names[] = {"TES_COD", "TES_MES", "TES_PAIS", "CONF_DEP", "POEPONTO", "CPFCGC", "VAL_NIT", "VAL_CPF",
                         "VAL_CGC", "VE_RELDEP", "VERCPFDEPE", "VE_LETRSN", "TEMRURAL", "MUDA_ATV", "ESIMOUNAO",
                         "DIZANOS", "VE_ESPO", "CPF_CONJU", "VE_CONJUN", "VE_RETIF", "VENROREC", "SE_RETIFI",
                         "VELOGRA", "VEESTADO", "EXTERI", "VESIGLA", "NAT_OCU", "VERPROF", "VE_OCUP", "VE_OCUP1",
                         "VE_STAT", "INFO_VAZIA", "BUSCA_CONJU", "INF_VAZ", "PRENC_MANU", "PMANU", "SOMA_CONJ",
                         "VESEFINAL", "VEMORTE", "VESESAIDA", "VAL_DATDEC", "ANO_CERTO", "FAZCONF", "GERAL", "GERAL2",
                         "VEJA_IMOV", "ANEXHER", "F_TROCA", "FI7_T", "FI8_T"};
  for (const char* n : names) EXPECT_NE(checks(t.s()).find(n), nullptr) << n;
  EXPECT_EQ(checks(t.s()).pending_names().size(), 19u);  // assets balance, rural activity, check
  EXPECT_THROW(checks(t.s()).run("NO_SUCH_CHECK", *std::make_unique<FieldContext>(t.s(), t.ui, "X", Value())),
               std::logic_error);
  EXPECT_EQ(Checks::parse("CALC_RAA( 0, 1 )").second, (std::vector<std::string>{"0", "1"}));
}

}  // namespace
}  // namespace kx
