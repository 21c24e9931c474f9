// The field-list builder, the registry of table structures, default records
// and the opening catalogue.
#include "store/catalog_fields.h"

#include "store/tables.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/core/decimal.h"

namespace kx {

// ---- Builder ------------------------------------------------------------------

std::string nn(int n, int digits) {
  // Converts with std::to_string and pads only when the result is shorter than `digits`, so a
  // longer number is returned whole: nn(2013, 2) stays "2013".
  std::string s = std::to_string(n);
  // Inserts the missing count of '0' characters at the front: nn(7) gives "7" of size 1, so one
  // zero is inserted and the result is "07".
  if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<std::size_t>(digits) - s.size(), '0');
  return s;
}

// The field name is left empty here; FieldList::add fills it in when the default is attached to a
// field, so these helpers carry only the kind and the value text.
FieldDefault text(std::string_view v) { return {{}, DefaultKind::Text, std::string(v)}; }
FieldDefault number(std::string_view v) { return {{}, DefaultKind::Number, std::string(v)}; }
FieldDefault date(int year, int month, int day) {
  // Builds the stored yyyymmdd text that Date::parse_stored reads back in default_values:
  // date(2013, 4, 30) gives "2013" + "04" + "30" = "20130430".
  return {{}, DefaultKind::Date, nn(year, 4) + nn(month) + nn(day)};
}
// A Blank default adds nothing to the values default_values returns, whatever the field's type.
FieldDefault blank() { return {{}, DefaultKind::Blank, {}}; }
// Carries only the kind; the value is taken from the DefaultContext when default_values runs.
FieldDefault placeholder(DefaultKind kind) { return {{}, kind, {}}; }

namespace {
// Fixed widths of the types whose width the declaration does not choose.
constexpr int kDateWidth = 8, kLogicalWidth = 1, kMemoWidth = 10;
}  // namespace

// The default's field name is copied from f before f is moved into `fields`, because the
// moved-from name could be empty. Only fields given a default appear in `defaults`, in declaration
// order.
FieldList& FieldList::add(dbf::FieldDef f, std::optional<FieldDefault> def) {
  if (def) {
    def->field = f.name;
    defaults.push_back(std::move(*def));
  }
  fields.push_back(std::move(f));
  return *this;
}

FieldList& FieldList::c(std::string_view name, int width, std::optional<FieldDefault> def) {
  return add({std::string(name), 'C', width, 0}, std::move(def));
}
FieldList& FieldList::n(std::string_view name, int width, int decimals, std::optional<FieldDefault> def) {
  return add({std::string(name), 'N', width, decimals}, std::move(def));
}
FieldList& FieldList::money(std::string_view name, std::optional<FieldDefault> def) { return n(name, 12, 2, std::move(def)); }
// Date, logical and memo widths are fixed by the constants above. The l and m builders take no
// default, so logical and memo fields never get one.
FieldList& FieldList::d(std::string_view name, std::optional<FieldDefault> def) {
  return add({std::string(name), 'D', kDateWidth, 0}, std::move(def));
}
FieldList& FieldList::l(std::string_view name) { return add({std::string(name), 'L', kLogicalWidth, 0}); }
FieldList& FieldList::m(std::string_view name) { return add({std::string(name), 'M', kMemoWidth, 0}); }

// The list forms take no default parameter, so every field they add starts without a default.
FieldList& FieldList::c(std::initializer_list<std::string_view> names, int width) {
  for (auto name : names) c(name, width);
  return *this;
}
FieldList& FieldList::n(std::initializer_list<std::string_view> names, int width, int decimals) {
  for (auto name : names) n(name, width, decimals);
  return *this;
}
FieldList& FieldList::money(std::initializer_list<std::string_view> names) { return n(names, 12, 2); }

// The bound is inclusive and nothing is added when from > to. family("X", 8, 10, 2, 12, 2, "A")
// adds X08A, X09A and X10A as N 12,2, and a number longer than `digits` is not cut.
FieldList& FieldList::family(std::string_view prefix, int from, int to, int digits, int width, int decimals,
                             std::string_view suffix) {
  for (int i = from; i <= to; ++i)
    n(std::string(prefix) + nn(i, digits) + std::string(suffix), width, decimals);
  return *this;
}

// A linear scan with an exact, case-sensitive comparison; the first match wins.
int TableDecl::find(std::string_view name) const {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == name) return static_cast<int>(i);
  return -1;
}

// ---- Registry -----------------------------------------------------------------

namespace {

// Only Office gets a record at creation, and only Configuration, Colours and PrinterSetup get one
// per terminal; every other number, including declaration tables and work copies, gets none.
DefaultRow default_row_of(int number) {
  switch (number) {
    case table::Office: return DefaultRow::AtCreation;
    case table::Configuration: case table::Colours: case table::PrinterSetup: return DefaultRow::PerTerminal;
    default: return DefaultRow::None;
  }
}

// Any number not listed falls to Program, which includes the declaration tables and their work
// copies.
Supply supply_of(int number) {
  using namespace table;
  switch (number) {
    case HelpTexts: case AssetCodes: case DependentCodes: case DebtCodes: case PaymentCodes: case Banks:
    case Occupations: case OccupationNatures: case Countries: case StreetNames: case OtherAssetCodes:
      return Supply::Shipped;
    case Selic: case CheckMessages: case Accounts: case Statuses: case PrinterModels:
      return Supply::Kept;
    case Embassies: case Municipalities: case ServiceCities:
      return Supply::Imported;
    default:
      return Supply::Program;
  }
}

using Registry = std::array<std::optional<TableDecl>, kLastTable + 1>;

// Slots left empty by `put` stay nullopt, which is what makes table_decl return nullptr for 0, 71
// and any number whose builders return an empty list.
Registry build_registry() {
  Registry r;
  auto put = [&](int number, FieldList list) {
    if (list.fields.empty()) return;
    r[static_cast<std::size_t>(number)] =
        TableDecl{number, std::move(list.fields), std::move(list.defaults), default_row_of(number), supply_of(number)};
  };
  // declaration_table is called twice because `put` moves the list's vectors away. The work copy
  // keeps the same fields under its own number, so default_row_of and supply_of are evaluated on n
  // + 20.
  for (int n = 1; n <= 20; ++n) {
    put(n, catalog_detail::declaration_table(n));
    put(n + 20, catalog_detail::declaration_table(n));  // the terminal's work copy
  }
  // The office list is tried first and reference_table only when it is empty, so a number declared
  // by both builders gets the office version.
  for (int n = 41; n <= kLastTable; ++n) {
    FieldList list = catalog_detail::office_table(n);
    put(n, list.fields.empty() ? catalog_detail::reference_table(n) : std::move(list));
  }
  return r;
}

const Registry& registry() {
  // A function-local static, built on the first call; C++ guarantees its initialisation runs once
  // even with concurrent callers.
  static const Registry r = build_registry();
  return r;
}

}  // namespace

const TableDecl* table_decl(int number) {
  // The range check comes before indexing the fixed-size array. The returned pointer points into
  // the static registry and stays valid for the rest of the run.
  if (number < 0 || number > kLastTable) return nullptr;
  const auto& slot = registry()[static_cast<std::size_t>(number)];
  return slot ? &*slot : nullptr;
}

// Walks the defaults in declaration order and throws std::logic_error when a default names a field
// the table lacks, or when its kind does not fit the field's type letter.
std::vector<FieldValue> default_values(const TableDecl& t, const DefaultContext& ctx) {
  std::vector<FieldValue> out;
  for (const FieldDefault& d : t.defaults) {
    const int i = t.find(d.field);
    if (i < 0) throw std::logic_error("default for unknown field " + d.field);
    const char type = t.fields[static_cast<std::size_t>(i)].type;
    auto bad = [&] { return std::logic_error("default of " + d.field + " does not fit its type"); };
    switch (d.kind) {
      case DefaultKind::Blank:
        // `continue` skips the type check as well, so a Blank default passes on any field type,
        // numeric ones included.
        continue;
      case DefaultKind::Text:
        if (type != 'C') throw bad();
        out.push_back({d.field, Value(d.value)});
        break;
      case DefaultKind::Number: {
        // The text is parsed before the checks, and the default is rejected either when the field
        // is not N or when the text does not parse; "3.00" on an N 5,2 field becomes a Decimal
        // value.
        auto v = Decimal::parse(d.value);
        if (type != 'N' || !v) throw bad();
        out.push_back({d.field, Value(*v)});
        break;
      }
      case DefaultKind::Date: {
        // Expects the yyyymmdd text produced by date() above.
        auto v = Date::parse_stored(d.value);
        if (type != 'D' || !v) throw bad();
        out.push_back({d.field, Value(*v)});
        break;
      }
      case DefaultKind::Today:
        if (type != 'D') throw bad();
        out.push_back({d.field, Value(ctx.today)});
        break;
      case DefaultKind::Terminal:
      case DefaultKind::ProgramFolder:
      case DefaultKind::HomeVariable:
      // All four context placeholders require a C field. The chained conditional picks the
      // matching DefaultContext string, with SystemPrinter as the remaining case.
      case DefaultKind::SystemPrinter: {
        if (type != 'C') throw bad();
        const std::string& v = d.kind == DefaultKind::Terminal        ? ctx.terminal
                               : d.kind == DefaultKind::ProgramFolder ? ctx.program_folder
                               : d.kind == DefaultKind::HomeVariable  ? ctx.home_variable
                                                                      : ctx.system_printer;
        out.push_back({d.field, Value(v)});
        break;
      }
    }
  }
  return out;
}

std::string creation_notice(int number) {
  // Work copies are mapped back to their declaration number by (number - 1) % LastDeclaration + 1.
  // With declaration tables 1-20, 27 gives (26 % 20) + 1 = 7, so the notice reads "Criando
  // IMP07.DBF", the same as for table 7.
  if (number >= table::FirstDeclaration && number <= kLastWorkCopy)
    return "Criando IMP" + nn((number - 1) % table::LastDeclaration + 1) + ".DBF";
  if (number == table::FolderList) return "Criando DIRETOR.DBF";
  return {};
}

std::span<const UpgradeMarker> upgrade_markers() {
  // Static storage, so the returned span stays valid for the whole run.
  static constexpr UpgradeMarker kMarkers[] = {
      {1, "NOMCOMPA", 'C'}, {2, "NEW1", 'L'}, {7, "FOIDIFE", 'C'}, {9, "NUSUAT", 'C'}, {15, "OPT_20E", 'C'},
  };
  return kMarkers;
}

// ---- Opening catalogue --------------------------------------------------------

std::string declaration_base(int table, std::string_view year) {
  // The table number is padded to two digits and the year text is appended as given: (15, "13")
  // gives "IMP1513".
  return "IMP" + nn(table) + std::string(year);
}

std::string declaration_pattern() { return "IMP??" + std::string(year_suffix()) + ".DBF"; }

std::string CatalogEntry::file(std::string_view terminal) const {
  // The terminal text goes straight after the base with no separator: "DIRET" and "03" give
  // "DIRET03".
  return per_terminal ? base + std::string(terminal) : base;
}

namespace {

// One catalogue row, written as a chain that reads like the catalogue:
//   row(55, "BANCOS").key("NUMBAN").key("NOMEBAN", "BANCOSB").closes_window()
struct Row {
  CatalogEntry e;
  Row(int number, std::string base, Folder folder = Folder::Program) {
    e.number = number;
    e.base = std::move(base);
    e.folder = folder;
  }
  // An empty file means the table's own compound index. Keys keep their call order, so the first
  // key called becomes the active order.
  Row& key(std::string_view k, std::string_view file = {}) {
    e.indexes.push_back({std::string(file), std::string(k)});
    return *this;
  }
  Row& exclusive() { e.mode = OpenAs::Exclusive; return *this; }
  Row& honours_flag() { e.exclusive_flag_honoured = true; return *this; }
  Row& closes_window() { e.closes_progress_window = true; return *this; }
  Row& per_terminal() { e.per_terminal = true; return *this; }
  Row& needs_memo() { e.needs_memo_file = true; return *this; }
  Row& seeds_folder() { e.seeds_program_folder = true; return *this; }
  // temporary_key, note and fields_read store string_views, so their text must outlive the
  // catalogue; every call here passes literals.
  Row& temporary(std::string_view k) { e.temporary_key = k; return *this; }
  Row& note(std::string_view n) { e.note = n; return *this; }
  Row& reads(std::initializer_list<std::string_view> fields) { e.fields_read = fields; return *this; }
};

// First key of declaration table n in the folder.
std::string_view declaration_key(int n) {
  switch (n) {
    // The line-number keys pad with STR to the field width, 4 for I7_0 and I8_0, so that
    // CPF+number sorts by number within a contributor.
    case table::Assets: return "CPF+STR(I7_0,4)";
    case table::Debts: return "CPF+STR(I8_0,4)";
    case table::Payments: return "CPF+STR(I6_3,2)";
    case table::RuralResult: case table::RuralProperties: case table::RuralAssets: case table::RuralDebts:
      return "CPF+ATV_BRASIL";
    case table::RuralCashBook: return "CPF+ATV_BRASIL+DTOS(DT_LC)";
    default: return "CPF";
  }
}

// Key of the work copy of declaration table n while a session has it open.
std::string_view work_copy_key(int n) {
  switch (n) {
    case table::Assets: return "I7_0";
    case table::Debts: return "I8_0";
    case table::Gains: return "STR(BEM_NRO,2)+STR(RVAR_NRO,2)+DAY_TRADE";
    case table::GainDetails: return "STR(BEM_NRO,2)+STR(RVAR_NRO,2)";
    case table::AssetUpkeep: return "CODDESP";
    case table::Notes: return "CODERR";
    case table::RuralResult: case table::RuralProperties: return "CPF+ATV_BRASIL";
    case table::RuralAssets: return "I8R_0";
    case table::RuralDebts: return "I9R_0";
    default: return "CPF";
  }
}

// Rows are collected in any order and then placed by table number. A slot that gets no row keeps a
// default entry whose number, 0, does not match its index, so catalog_entry rejects it.
std::vector<CatalogEntry> build_catalogue() {
  std::vector<Row> rows;
  // The open-everything step has no file name and no folder.
  rows.push_back(Row(table::OpenEverything, "", Folder::None).note("open-everything step"));
  for (int n = table::FirstDeclaration; n <= table::LastDeclaration; ++n) {
    Row r(n, declaration_base(n), Folder::Data);
    // Every declaration table is shared unless the caller's exclusive flag is honoured; its first
    // key comes from declaration_key.
    r.key(declaration_key(n)).honours_flag();
    if (n == table::Contributors)
      r.key("UPPER(NOMECONTR)", declaration_base(n) + "B").key("ESTATUS", declaration_base(n) + "C");
    rows.push_back(std::move(r));
  }
  for (int n = table::FirstDeclaration; n <= table::LastDeclaration; ++n) {
    // Work copies are per terminal and exclusive, named "TMP_" plus the declaration number: table
    // 9 on terminal 07 gives "TMP_0907". The work_copy flag is set on the entry directly because
    // Row has no setter for it.
    Row r(table::work_copy(n), "TMP_" + nn(n), Folder::Work);
    r.per_terminal().exclusive().key(work_copy_key(n));
    r.e.work_copy = true;
    if (n == table::CashBook) r.note("no work copy in a declaration session; the cash book is edited in the folder");
    rows.push_back(std::move(r));
  }
  rows.push_back(Row(table::PrinterModels, "PRINTS"));
  rows.push_back(Row(table::Configuration, "CONFIG").key("NRO_TERM").closes_window());
  rows.push_back(Row(table::Office, "DEFINE").closes_window());
  rows.push_back(Row(table::Corrections, "IMPCORRIG").exclusive());
  rows.push_back(Row(table::HelpTexts, "HELPTXT").key("UPPER(NOME)").needs_memo().reads({"NOME", "TEXTO"}));
  rows.push_back(Row(table::AssetCodes, "CODBENS").key("CODBEM").reads({"CODBEM", "DESCBENS", "DESPBEM"}));
  rows.push_back(Row(table::DependentCodes, "CODEPEN").key("CODDEP").reads({"CODDEP", "DESCRICAO"}));
  rows.push_back(Row(table::DebtCodes, "CODDIVI").key("CODDIV").reads({"CODDIV", "DESCDIV"}));
  rows.push_back(Row(table::PaymentCodes, "DESPESA").key("CODDES").reads({"CODDES", "DESCDOA"}));
  rows.push_back(Row(table::FolderList, "DIRET").per_terminal().exclusive().key("UPPER(DIRETOR)").seeds_folder());
  rows.push_back(Row(table::Selic, "UFIRM").key("ANOMES").reads({"ANOMES", "TJM"}));
  // The description is C 512; its key is the first 240 characters, the
  // longest key an index holds.
  rows.push_back(Row(table::AssetDescriptions, "AUXBENS").key("LEFT(DESCRICAO,240)"));
  rows.push_back(Row(table::Payees, "AUXPAG").key("NOME"));
  rows.push_back(Row(table::CheckMessages, "LisErro").key("CODERR"));
  rows.push_back(Row(table::Banks, "BANCOS").key("NUMBAN").key("NOMEBAN", "BANCOSB").closes_window().reads({"NUMBAN", "NOMEBAN"}));
  rows.push_back(Row(table::Colours, "CORES").key("NRO_TERM").closes_window());
  rows.push_back(Row(table::PrinterSetup, "CONFIMP").key("NRO_TERM").closes_window());
  rows.push_back(Row(table::Occupations, "OCUPACAO").key("CDPRO").key("UPPER(OCUPACAO)", "OCUPACAB").reads({"CDPRO", "OCUPACAO"}));
  rows.push_back(Row(table::OccupationNatures, "CODNATUR").key("CODAT").key("UPPER(DESCRAT)", "CODNATB").closes_window()
                     .reads({"CODAT", "DESCRAT"}));
  rows.push_back(Row(table::Countries, "TABPAIS").key("CODPAIS").closes_window().reads({"CODPAIS", "NOMPAIS"}));
  rows.push_back(Row(table::Embassies, "TABEMBA").key("CD_EX").closes_window().reads({"CD_EX", "NM_CIDADE", "NM_PAIS", "NM_REP"}));
  rows.push_back(Row(table::Accounts, "CONTAS").key("CDCONTA").closes_window().reads({"CDCONTA", "NMDESCRICA"}));
  rows.push_back(Row(table::IncomeStatements, "FOLHAPG").key("CPF").closes_window());
  // No index is declared here, so callers build the temporary key themselves.
  rows.push_back(Row(table::Municipalities, "TABMUNI").closes_window().temporary("UPPER(NOMEMUNI)+UNIFED")
                     .reads({"NOMEMUNI", "UNIFED", "NROMUNI"}));
  rows.push_back(Row(table::StreetNames, "TABLOGR").key("UPPER(NOMELOGRA)").closes_window().reads({"NOMELOGRA"}));
  rows.push_back(Row(table::Statuses, "STATUS").key("COD").honours_flag().closes_window().reads({"COD", "DESCRICAO"}));
  rows.push_back(Row(table::BankSlips, "BOLETO").key("NOSSONRO").honours_flag().closes_window());
  rows.push_back(Row(table::BalanceDetail, "DETALH").per_terminal().exclusive());
  rows.push_back(Row(table::OtherAssetCodes, "CODABENS").key("CODBEM").reads({"CODBEM", "DESCBENS"}));
  rows.push_back(Row(table::ImportList, "LISNOME").key("NOMECONTR").key("CPF", "LISNOMEB").exclusive());
  rows.push_back(Row(table::Agenda, "AGENDA").key("NOMEAG").key("HORAG+DTOS(DATAG)", "AGENDAB"));
  rows.push_back(Row(table::UsageLog, "USOLOG").key("NOMEAG").key("CPF", "USOLOGB"));
  rows.push_back(Row(table::IncomeSources, "AUXFON").key("NOME"));
  rows.push_back(Row(table::ServiceCities, "ECACIDAD").key("NOME").reads({"UF", "CIDADE", "CNPJ"}));

  // Sized for every number up to kLastTable; a second row with the same number would overwrite the
  // first.
  std::vector<CatalogEntry> out(kLastTable + 1);
  for (auto& r : rows) out[static_cast<std::size_t>(r.e.number)] = std::move(r.e);
  // Setting -1 keeps the number check in catalog_entry from ever matching slot 71.
  out[71].number = -1;  // no table 71
  return out;
}

}  // namespace

const CatalogEntry* catalog_entry(int number) {
  // Built on the first call, even when that call's number is out of range.
  static const std::vector<CatalogEntry> catalogue = build_catalogue();
  if (number < 0 || number > kLastTable) return nullptr;
  const CatalogEntry& e = catalogue[static_cast<std::size_t>(number)];
  // The number comparison is what rejects slots that no row filled.
  return e.number == number ? &e : nullptr;
}

std::string catalog_file(int number, std::string_view terminal) {
  const CatalogEntry* e = catalog_entry(number);
  // An unknown number yields an empty name instead of a null pointer.
  return e ? e->file(terminal) : std::string();
}

}  // namespace kx
