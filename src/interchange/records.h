// The declaration document of the export: its elements declared as data, the
// values they read, and the pure writers of the document's sections.
//
// Everything here is pure: the caller hands in the session's values (tables 1
// and 9, the settings) and the rows of the work copies as named values, and
// one instant; nothing reads a table, a file, the clock or the screen.  The
// totals the export recomputes (13th salaries, suspended income, the payment
// totals, the simplified discount) live in the Export, under the names of the
// session variables they stand for, in front of the session's values; the
// session itself is never written.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interchange/forms.h"
#include "interchange/xml.h"
#include "platform/core/date.h"
#include "platform/core/decimal.h"
#include "platform/core/value.h"
#include "platform/core/vars.h"

namespace kx {

// The authority's declaration namespace: the document's and the index's root
// carry it, and the recovery of the index writes it too.
inline constexpr std::string_view kDeclarationNamespace = "http://www.receita.fazenda.gov.br/declaracao";

// ---- Named values ---------------------------------------------------------------------

// Values by field or variable name (in capitals, as the tables name them).  A
// missing name reads as 0, "" or the empty date; a text read as a number is
// parsed ("12,5" and "12.5"; anything else is 0), a number read as a text is
// its plain digits.  Texts come back as stored (trailing blanks and all).
class NamedValues {
 public:
  virtual ~NamedValues() = default;
  virtual Decimal number(std::string_view name) const = 0;
  virtual std::string text(std::string_view name) const = 0;
  virtual Date date(std::string_view name) const = 0;
  virtual bool logical(std::string_view name) const = 0;
};

// A set of named values: one row of a work copy, or values built by hand.
class Fields final : public NamedValues {
 public:
  Fields() = default;
  Fields(std::initializer_list<std::pair<std::string_view, Value>> values);
  Fields& set(std::string_view name, Value value);
  bool has(std::string_view name) const;
  const Value* find(std::string_view name) const;

  Decimal number(std::string_view name) const override;
  std::string text(std::string_view name) const override;
  Date date(std::string_view name) const override;
  bool logical(std::string_view name) const override;

 private:
  std::map<std::string, Value, std::less<>> values_;
};

// The session's variables (lists read as missing).
class VarsValues final : public NamedValues {
 public:
  explicit VarsValues(const Vars& vars) : vars_(vars) {}
  Decimal number(std::string_view name) const override;
  std::string text(std::string_view name) const override;
  Date date(std::string_view name) const override;
  bool logical(std::string_view name) const override;

 private:
  const Value* find(std::string_view name) const;
  const Vars& vars_;
};

// `front` where it has the name, else `back`.
class LayeredValues final : public NamedValues {
 public:
  LayeredValues(const Fields& front, const NamedValues& back) : front_(front), back_(back) {}
  Decimal number(std::string_view name) const override;
  std::string text(std::string_view name) const override;
  Date date(std::string_view name) const override;
  bool logical(std::string_view name) const override;

 private:
  const Fields& front_;
  const NamedValues& back_;
};

// ---- Attribute values from their declared sources ---------------------------------

// Values given by the writing code, by attribute name; they take the place of
// the declared source.
using Given = std::vector<std::pair<std::string_view, std::string>>;

// The text of one attribute from its source (AttrDecl, xml.h) in its form.  An
// attribute without a source whose value is not given, or a malformed
// source, is a program error (std::logic_error).
std::string attr_value(const AttrDecl& a, const NamedValues& values);
// The text of a source in a form, as for an attribute.
std::string formed(const NamedValues& values, Form form, std::string_view source);
// Every attribute of an element in its declared order.  A given name that is
// not one of the element's attributes is a program error.
std::vector<std::string> attr_values(const ElementDecl& e, const NamedValues& values, const Given& given = {});
void write_element(XmlWriter& w, const ElementDecl& e, const NamedValues& values, Close close,
                   const Given& given = {}, TagText tag = {});

// ---- Identification ---------------------------------------------------------------------

// The identification attributes (cpf .. versaoBeta), read from the session
// values CPF, RETIFICA, NOVOEND, NOMECONTR, NRORECIBO, RECIBOANT, USAPADRAO,
// DECFINAL, DECSAIDA and the summary lines I13_36 and I13_38.  They form the
// index entry ("item"), the copy at the document's end ("copiaIdentificador")
// and the two identifiers inside "resumo"; the last one ends in "/>".
std::span<const AttrDecl> identification_attrs();
// The attributes no source names: the stamp, the declaration year, resultadoDeclaracao, tipoDeclaracaoAES.
Given identification_given(const NamedValues& values, std::string_view stamp);
// The index entry "<item" + the identification attributes, as written.
std::string index_item(const NamedValues& values, std::string_view stamp);

// ---- The export's input ----------------------------------------------------------------

// The rows of the contributor's work copies, in table order, as named fields.
struct ExportRows {
  std::vector<Fields> incomes;       // work copy 22 (table 2)
  std::vector<Fields> persons;       // 23 (table 3): dependents, alimony recipients, heirs
  std::vector<Fields> assets;        // 24 (table 4), in line order I7_0
  std::vector<Fields> debts;         // 25 (table 5), in line order I8_0
  std::vector<Fields> payments;      // 26 (table 6)
  std::vector<Fields> monthly;       // 32 (table 12)
  std::vector<Fields> savings;       // 34 (table 14)
  std::vector<Fields> heirs_shares;  // 40 (table 20)
};

// The one instant of an export: every stamp of the document and of the index.
struct Instant {
  Date today;
  TimeOfDay now;
};

// A person of table 3 other than an heir (code 100), as payments and
// accumulated income look them up.
struct PersonRef {
  int number = 0;  // NRODEPEN
  std::string name;
  int code = 0;
  std::string cpf;
};

// The J (holder) or D (dependents) records of table 2.
struct CompanyIncome {
  Decimal income, withheld, social_security, thirteenth;
  Decimal largest;             // I1_4 of the largest source
  std::string largest_source;  // its I1_3; "" when no record had income above zero
  Decimal suspended, deposits;  // sums of I1_19 and I1_20
};

// The first pass over the payments (blank payees and codes 90 and 98 left out).
struct PaymentTotals {
  int counted = 0;
  Decimal education, medical, alimony, deed_alimony, pension_plan, domestic;
  Decimal eca_gross, eca_net;
  int eca_count = 0;
  Decimal incentive;
  int incentive_count = 0;
  Decimal electoral;  // code 98 with a payee name
  int last_index() const { return counted > 0 ? counted - 1 : 0; }
};

struct Export {
  const NamedValues* session = nullptr;
  const ExportRows* rows = nullptr;
  Instant at;
  std::string stamp;
  bool abroad = false;  // UF is "EX"
  std::vector<PersonRef> persons;  // every person but heirs, in table order
  int dependents = 0;              // codes below 97: the monthly deduction
  CompanyIncome holder, dependent;
  PaymentTotals payments;
  // The recomputed values under their session names: I4_01, I4_07, I1_19,
  // I1_20 (the dependents' sums), I13_11T, I13_13T, I13_14, I13_15, I13_22T,
  // I13_24T, DESPADRAO.
  Fields totals;
  // Boxes to show, in order (CP850): one per payment with code 0.
  std::vector<std::string> notices;

  // The session's values with the recomputed ones in front.
  LayeredValues values() const { return LayeredValues(totals, *session); }
};

// Reads the rows once: the persons list, the income totals, the first pass
// over the payments, the simplified discount.  `session` and `rows` must
// outlive the Export.
Export prepare_export(const NamedValues& session, const ExportRows& rows, Instant at);

// ---- The document ---------------------------------------------------------------------

// The children of the root, in the document's order.  VariableIncome stands
// for rows 24-27 (rendaVariavel, rendaVariavelDependente, fundosInvestimentos,
// fundosInvestimentosDependente); it, AtividadeRural and GanhosDeCapital are
// written here in their forms for a contributor without such records.
enum class Section : unsigned char {
  Contribuinte, Conjuge, RendPJ, RendPJComExigibilidade, RendPFTitular, RendPFDependente, RendAcm,
  RendIsentos, RendTributacaoExclusiva, ImpostoPago, Dependentes, Alimentandos, Herdeiros, Pagamentos,
  Doacoes, Bens, Dividas, Espolio, Resumo, EstatutoCriancaAdolescente, Comparativo, DoacoesEleitorais,
  Saida, VariableIncome, AtividadeRural, GanhosDeCapital, MoedaEstrangeira, CopiaIdentificador,
};
inline constexpr Section kOutline[] = {
    Section::Contribuinte,      Section::Conjuge,
    Section::RendPJ,            Section::RendPJComExigibilidade,
    Section::RendPFTitular,     Section::RendPFDependente,
    Section::RendAcm,           Section::RendIsentos,
    Section::RendTributacaoExclusiva, Section::ImpostoPago,
    Section::Dependentes,       Section::Alimentandos,
    Section::Herdeiros,         Section::Pagamentos,
    Section::Doacoes,           Section::Bens,
    Section::Dividas,           Section::Espolio,
    Section::Resumo,            Section::EstatutoCriancaAdolescente,
    Section::Comparativo,       Section::DoacoesEleitorais,
    Section::Saida,             Section::VariableIncome,
    Section::AtividadeRural,    Section::GanhosDeCapital,
    Section::MoedaEstrangeira,  Section::CopiaIdentificador,
};

void write_section(XmlWriter& w, const Export& ex, Section s);
// The root's start tag "<classe xmlns=... classeJava=... dataHoraSalvamento=...>".
void write_document_start(XmlWriter& w, const Export& ex);

// Writers of sections that records of other kinds replace (variable income,
// rural activity, capital gains); an empty one leaves the section's form for
// a contributor without such records.
struct LaterSections {
  std::function<void(XmlWriter&)> variable_income = {};  // rows 24-27
  std::function<void(XmlWriter&)> rural = {};            // row 28
  std::function<void(XmlWriter&)> capital_gains = {};    // row 29
};

// The whole document: the XML declaration and CR LF, the root, every section
// in order, "</classe>" (no line break after it).
void write_declaration(XmlWriter& w, const Export& ex, const LaterSections& later = {});

// ---- Assets and debts -----------------------------------------------------------------

// One line of the assets (or debts) as the code walk sees it.
struct GroupLine {
  int item = 0;         // I7_1 / I8_1: 0 when the line has no item number
  bool valued = false;  // either year's value is not zero
  int code = 0;         // I7_5 / I8_5
};
// The code written for each line.  A valued line stands alone with its own
// code.  A line without values starts a group that takes the following lines
// without item number and without values, and the next line without item
// number that has a value as its last; a numbered line or the end ends it
// before.  The group's code is its first line's; when that is zero, its last
// line's when the group did not end on a valued line; zero codes become
// `default_code` (99 for assets, 16 for debts), also for a group ending on a
// valued line.
std::vector<int> group_codes(std::span<const GroupLine> lines, int default_code);

// ---- Variable-income sheets ----------------------------------------------------------

// The sheet of one month: 28 lines by 2 columns (1 common operations, 2 day
// trade); cell(l, c) with l 1-28 and c 1-2.
struct SheetMonth {
  std::array<std::array<Decimal, 2>, 28> cells{};
  Decimal& cell(int line, int column) {
    return cells.at(static_cast<std::size_t>(line - 1)).at(static_cast<std::size_t>(column - 1));
  }
  const Decimal& cell(int line, int column) const {
    return cells.at(static_cast<std::size_t>(line - 1)).at(static_cast<std::size_t>(column - 1));
  }
};
// The month element of a sheet (name padded to nine characters in both tags).
void write_sheet_month(XmlWriter& w, int month, const SheetMonth& sheet);
// The month element of the investment funds (lines 1-6 of column 1).
void write_fund_month(XmlWriter& w, int month, const std::array<Decimal, 6>& lines);

}  // namespace kx
