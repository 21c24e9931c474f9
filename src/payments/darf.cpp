// DARF slips: the dialog that chooses, dates and prices them, their printing and the log of the slips issued.
#include "payments/darf.h"

#include <algorithm>

#include "payments/darf_log.h"
#include "payments/darf_slip.h"
#include "platform/core/clock.h"
#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/var_reads.h"
#include "platform/os/paths.h"
#include "platform/printing/print_job.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/pickers.h"
#include "platform/ui/ui_field.h"
#include "platform/ui/windows.h"
#include "shell/identifiers.h"
#include "shell/prompts.h"
#include "store/field_values.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/selic.h"
#include "store/tables.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

using namespace kx::literals;
using namespace payments;

// The one DarfState of the session. The dialog, the loaders and the printing all read and change
// this same instance, so a choice made for one contributor is still there for the next.
DarfState& state(Session& s) { return s.part<DarfState>(); }

// Builds the Selic table from every month that read_selic returns. A failed read leaves the table
// empty, and the result of add is ignored, so pricing works only from the months that went in.
SelicRates rates_of(Session& s) {
  SelicRates r;
  if (auto months = read_selic(s); months.ok())
    for (const SelicMonth& m : *months) (void)r.add(m.anomes, m.rate);
  return r;
}

Decimal money_var(Session& s, std::string_view name) { return var_number(s, name); }

// The month's values of the monthly self-assessment row of the person.
std::optional<SelfAssessmentMonth> self_assessment_month(Session& s, int month) {
  // Scans the work copy of the monthly incomes and returns the first undeleted row of the chosen
  // person, reading each value from its column prefix followed by nn(month). It gives nothing when
  // the area is not open or no row matches. Any row of the person counts, even one whose values
  // for the month are all zero.
  Area* a = s.part<WorkAreas>().area(table::work_copy(table::MonthlyIncomes));
  if (!a) return std::nullopt;
  const DarfState& d = state(s);
  for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip()) {
    if (a->deleted()) continue;
    const std::string dep = text_field(*a, "CPFDEPEN");
    // The holder's row has an empty CPFDEPEN, while a dependent's row must carry exactly the CPF
    // chosen in choose_person.
    if (d.holder ? !dep.empty() : dep != d.dependent_cpf) continue;
    const std::string mm = nn(month);
    SelfAssessmentMonth m;
    m.from_individuals = number_field(*a, "I2_1" + mm);
    m.from_abroad = number_field(*a, "I2_2" + mm);
    m.cash_book = number_field(*a, "I2_3" + mm);
    m.deductions = number_field(*a, "I2_4" + mm);
    m.paid = number_field(*a, "I2_5" + mm);
    m.tax_due = number_field(*a, "I2_6" + mm);
    return m;
  }
  return std::nullopt;
}

// The capital-gain and variable-income rows of month m (table 7's copy).
MonthFigures gain_figures(Session& s, DarfKind kind, int month) {
  // Rows of asset type 1 to 3 feed the capital-gain figures and type 4 the variable-income ones.
  // Other types and deleted rows are skipped. A work copy that is not open leaves both lists
  // empty, so the figures are computed from nothing.
  std::vector<GainRow> gains;
  std::vector<VariableIncomeRow> lines;
  if (Area* a = s.part<WorkAreas>().area(table::work_copy(7))) {
    const std::string mm = nn(month);
    for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip()) {
      if (a->deleted()) continue;
      const int asset = static_cast<int>(number_field(*a, "TIPO_BEM").to_int64());
      if (asset >= 1 && asset <= 3)
        gains.push_back({asset, number_field(*a, "VAL_TRI" + mm), number_field(*a, "IMP_DEV" + mm),
                         number_field(*a, "IMP_PAG" + mm)});
      if (asset == 4)
        lines.push_back({asset, static_cast<int>(number_field(*a, "RVAR_NRO").to_int64()), text_field(*a, "DAY_TRADE"),
                         text_field(*a, "CPF_DEPE"), number_field(*a, "REC_MES" + mm)});
    }
  }
  // Any kind other than capital_gain is priced as variable income; load only calls this for those
  // two kinds.
  return kind == DarfKind::capital_gain ? capital_gain_figures(gains) : variable_income_figures(lines);
}

// BUS_IMPO and PREENCHE: quota or month n of the contributor loaded; nothing
// when there is nothing to pay for it (told in the dialog for one contributor).
std::optional<Slip> load(Session& s, int n, bool dialog, bool single) {
  // Each kind takes its figures from a different place: kind 1 from the quota variables, kind 2
  // from the monthly incomes row, kinds 3 and 4 from table 7, kind 5 from the fine variable and
  // kind 6 from the values typed into DarfState. Any other kind yields nothing.
  DarfState& d = state(s);
  const auto kind = static_cast<DarfKind>(d.kind);
  switch (kind) {
    case DarfKind::income_tax: {
      QuotaFigures q;
      q.value = money_var(s, "I13_37");
      q.count = var_int(s, "QTD_QUOTA");
      q.automatic_debit = var_text(s, "DEBITAUT") == "S";
      // A quota past QTD_QUOTA, or one under automatic debit, is never issued in a batch (single
      // false). Only for one contributor is the user told or asked.
      const QuotaCheck check = check_quota(n, q);
      if (check == QuotaCheck::beyond_count) {
        if (!single) return std::nullopt;
        // The message also needs the dialog; when printing, the missing quota is dropped silently.
        if (dialog) mens(s, msg::kFramedBox, S("Essa quota não existe !!"_cp));
        return std::nullopt;
      }
      if (check == QuotaCheck::automatic_debit) {
        if (!single) return std::nullopt;
        // This question depends only on single, not on dialog, so it is asked again from
        // darf_print for one contributor. Any answer but S drops the quota.
        if (avisosn(s, std::vector<std::string>{"Esse contribuinte optou pelo debito automatico!", "Imprime mesmo assim?"}, AskKind::YesNo)
                .text() != "S")
          return std::nullopt;
      }
      return quota_slip(n, q, quota_due_dates(s));
    }
    case DarfKind::self_assessment: {
      // Both a missing row for the person and figures with nothing to pay end here. The message is
      // shown only in the dialog for one contributor.
      const auto m = self_assessment_month(s, n);
      const auto f = m ? self_assessment_figures(*m) : std::nullopt;
      if (!f) {
        if (dialog && single) mens(s, msg::kFramedBox, S("Esse mês não tem Imposto do Carnê Leão a pagar !!"_cp));
        return std::nullopt;
      }
      return month_slip(kind, n, *f);
    }
    case DarfKind::capital_gain:
    case DarfKind::variable_income:
      // These kinds always give a slip, even with empty figures; darf_print later drops the ones
      // that printable rejects.
      return month_slip(kind, n, gain_figures(s, kind, n));
    case DarfKind::late_filing:
      // The fine is priced from I13_23, the first quota's due date and the payment date chosen in
      // the dialog.
      return late_filing_fine(money_var(s, "I13_23"), quota_due_dates(s)[0], d.payment).slip;
    case DarfKind::any: {
      // Kind 6 rebuilds the slip from the fields last typed, and always recomputes the next
      // business day from the typed due date.
      Slip slip;
      slip.code = d.code;
      slip.period = d.period;
      slip.due = d.due;
      slip.next_business_day = next_business_day(d.due);
      slip.principal = d.principal;
      slip.lines = d.lines;
      return slip;
    }
    default:
      return std::nullopt;
  }
}

// The slip of quota or month n in a batch's dialog: no contributor's values.
std::optional<Slip> batch_slip(Session& s, int n) {
  // Zeroed figures give the dates of quota or month n without reading any contributor. Kind 1
  // assumes eight quotas and no automatic debit, so every quota from 1 to 8 passes check_quota.
  // Kind 6 has no contributor values anyway, so it goes through load, which builds the typed slip.
  const DarfState& d = state(s);
  const auto kind = static_cast<DarfKind>(d.kind);
  switch (kind) {
    case DarfKind::income_tax: return quota_slip(n, QuotaFigures{Decimal(0), 8, false}, quota_due_dates(s));
    case DarfKind::self_assessment:
    case DarfKind::capital_gain:
    case DarfKind::variable_income: return month_slip(kind, n, MonthFigures{});
    case DarfKind::late_filing: return late_filing_fine(Decimal(0), quota_due_dates(s)[0], d.payment).slip;
    default: return load(s, n, true, false);
  }
}

// A slip's pricing as shown and printed: the fine and interest percentages and the resulting
// amounts. When interest_percent is empty, lacking holds the month whose Selic rate is missing,
// which the interest row then names.
struct Priced {
  Decimal fine_percent;
  std::optional<Decimal> interest_percent;
  Amounts amounts;
  int lacking = 0;
};

// CALCJU (and SO_JUROS for kind 6 with a typed percentage).
Priced price(Session& s, const Slip& slip, int n, const SelicRates& rates) {
  // Kind 5 carries no fine or interest, so its total is the principal itself. The other kinds take
  // both percentages from the Selic table for quota or month n, the due date and the payment date.
  const DarfState& d = state(s);
  const auto kind = static_cast<DarfKind>(d.kind);
  Priced p;
  if (kind == DarfKind::late_filing) {
    p.interest_percent = Decimal(0);
    p.amounts = {Decimal(0), Decimal(0), slip.principal};
    return p;
  }
  const Percentages pct = fine_and_interest(rates, kind, n, slip.due, d.payment);
  p.fine_percent = pct.fine;
  p.interest_percent = pct.interest;
  p.lacking = pct.lacking;
  p.amounts = amounts(slip.principal, pct);
  // For kind 6, a typed nonzero percentage replaces the Selic interest but keeps the computed
  // fine. It also clears lacking so that no missing-Selic text shows. A typed zero is kept as no
  // percentage, so it falls back to the Selic pricing above.
  if (kind == DarfKind::any && d.interest_percent) {
    p.interest_percent = *d.interest_percent;
    p.amounts = so_juros(slip.principal, p.amounts.fine, *d.interest_percent);
    p.lacking = 0;
  }
  return p;
}

// The DARF window (slot 20): rows 2 to 22 and the whole width, so that the
// contributor's window below is covered whole; the values fill rows 3 to 18.
constexpr int kBoxTop = 2, kBoxBottom = 22;
// "Confirma a alteração ?" below the values, over the window's last rows.
constexpr int kConfirmTop = 19;

// The form as it opens, before a quota or month is chosen: the labels, the
// person and the payment date, no values.
Priced blank_price() {
  // The interest percentage is set to zero so the empty form's interest row shows a percentage
  // rather than the missing-Selic text.
  Priced p;
  p.interest_percent = Decimal(0);
  return p;
}

// Kinds 5 and 6 always issue one slip. The others issue every quota or month from first to last
// inclusive, so first 2 and last 5 give 4 slips.
int count_of(const DarfState& d) { return d.kind == 5 || d.kind == 6 ? 1 : d.last - d.first + 1; }

// The values of the DARF being chosen, shown in the dialog's window.
void show_values(Session& s, const Slip& slip, const Priced& p) {
  // Fills rows 1 to 15 of window 20, each padded to 76 columns. Absent money values print as 13
  // blanks so the columns stay aligned.
  Windows& win = s.part<Windows>();
  const DarfState& d = state(s);
  auto money = [](const std::optional<Decimal>& v) { return v ? transform(Value(*v), "@Ez 99,999,999.99") : std::string(13, ' '); };
  // QUECON 1 means one contributor, whose CPF, name and phone are shown. Values 3 and 4 show the
  // all-names text and any other value shows the marked-names text, each with the all-marked CPF
  // column.
  const int whom = var_int(s, "QUECON");
  const std::string cpf = whom != 1       ? std::string("  Todos Marcados  ")
                          : d.holder      ? transform(Value(var_text(s, "CPF")), "@R 999.999.999-99")
                                          : transform(Value(d.dependent_cpf), "@R 999.999.999-99");
  const std::string name = whom == 3 || whom == 4 ? std::string("Todos nomes Cadastrados ")
                           : whom != 1            ? std::string("Nomes marcados com S conforme lista")
                           : d.holder             ? var_text(s, "NOMECONTR")
                                                  : d.dependent_name;
  const std::string rows[] = {
      " 01-Nome / Telefone: " + padr(name.substr(0, 35), 35) + "  " +
          (whom == 1 && !trim(var_text(s, "TELEFO")).empty() ? transform(Value(var_text(s, "TELEFO")), "@R 99999-9999")
                                                             : std::string()),
      S(" 03-Número do CPF/CNPJ: "_cp) + cpf + S("   05-Nro de referência:"_cp),
      S(" 02-Período de apuração: "_cp) + slip.period.dmy() + S("   04-Código da receita: "_cp) + slip.code,
      " 06-Data de Vencimento: " + slip.due.dmy() + S("   Prim. dia útil após Vcto: "_cp) + slip.next_business_day.dmy(),
      " Data Pgto.: " + d.payment.dmy(),
      " 07-Valor do principal " + money(slip.principal),
      " 08-Valor da Multa     " + money(p.amounts.fine) + "  " + transform(Value(p.fine_percent), "@EZ 99.99") + "%",
      " 09-Valor dos juros    " + money(p.amounts.interest) + "  " +
          (p.interest_percent ? transform(Value(*p.interest_percent), "@EZ 99.99") + "%" : S("Falta a Selic de ") + month_year_text(p.lacking)),
      " 10-Valor Total        " + money(p.amounts.total),
      " " + slip.lines[0],
      " " + slip.lines[1],
      " " + slip.lines[2],
      " " + slip.lines[3],
      " " + slip.lines[4],
  };
  for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) win.write_at(20, i + 1, 1, padr(rows[i], 76));
}

// VALI_DATA of the payment date: not before the next business day of a late
// payment, never on a weekend.
bool payment_date_ok(Session& s, Date payment, const Slip& slip) {
  // A payment after the due date must wait for the next business day. With the due date on the
  // 10th and the next business day on the 13th, the 11th and 12th are refused, while the 10th and
  // the 13th pass. A payment on or before the due date only faces the weekend checks.
  if (payment > slip.due && payment < slip.next_business_day) {
    mens(s, msg::kFramedBox, "O dia p/ pagamento deve ser maior ou igual a " + slip.next_business_day.dmy());
    return false;
  }
  // Weekday 1 is Sunday and 7 is Saturday, as the messages say.
  if (payment.weekday() == 1) {
    mens(s, msg::kFramedBox, S("Dia lançado para pagamento é um Domingo"_cp));
    return false;
  }
  if (payment.weekday() == 7) {
    mens(s, msg::kFramedBox, S("Dia lançado para pagamento é um Sabado"_cp));
    return false;
  }
  return true;
}

// Kind 7: the eight quota due dates and the dollar rate; DEFINE rewritten
// under its record lock (not had: the dates hold until the program ends).
void change_dates(Session& s) {
  // Edits copies (DV_1 to DV_8 and DV_DOLAR) so that Esc leaves DAT_VENC and VAL_DOLAR untouched.
  // Only on another key are the copies written back to the variables and then to the first record
  // of the office table.
  Vars& v = s.vars();
  Console& con = console_of(s);
  Windows& win = s.part<Windows>();
  open_box(s, 21, 9, 18, 19, 50);
  const WindowSlot* w = win.slot(21);
  std::vector<GetField> fields;
  for (int i = 1; i <= 8; ++i) {
    const std::string name = "DV_" + std::to_string(i);
    v.declare(name, v.at("DAT_VENC", i));
    win.write_at(21, i, 2, std::to_string(i) + "a quota");
    // Each date sits on row i of window 21, 14 columns in, after its label.
    fields.push_back(var_field(v, name, w->top + i, w->left + 14, "@d"));
  }
  v.declare("DV_DOLAR", Value(var_number(s, "VAL_DOLAR")));
  win.write_at(21, 9, 2, "Valor Us$");
  fields.push_back(var_field(v, "DV_DOLAR", w->top + 9, w->left + 14, "@z 99.9999"));
  ReadOptions opts;
  opts.edit_colour = colour_var(s, "COR_GET");
  opts.shown_colour = colour_var(s, "COR_TEL1");
  draw_fields(con, fields, opts.shown_colour);
  const bool kept = read_fields(con, fields, opts).last_key != key::Esc;
  win.close(21);
  if (kept) {
    std::vector<std::pair<std::string, Value>> values;
    for (int i = 1; i <= 8; ++i) {
      const Value d = v.get("DV_" + std::to_string(i));
      v.set_at("DAT_VENC", i, d);
      values.emplace_back("VCTO" + std::to_string(i), d);
    }
    // VAL_DOLAR is updated only if the variable exists, but its column is written to the table
    // either way.
    if (v.has("VAL_DOLAR")) v.set("VAL_DOLAR", v.get("DV_DOLAR"));
    values.emplace_back("VAL_DOLAR", v.get("DV_DOLAR"));
    WorkAreas& wa = s.part<WorkAreas>();
    // When the office table was closed it is opened just for this write and closed again
    // afterwards, so the work areas are left as they were.
    const bool was_open = wa.area(table::Office) != nullptr;
    if (!was_open) (void)abertura(s, table::Office);
    Area* office = wa.area(table::Office);
    bool stored = false;
    // Only the first record is written, and only when the table has one and its lock is obtained.
    // Otherwise nothing is stored and the user is told that the values last only for this run.
    if (office && office->go_top().ok() && !office->eof() && rec_lock_in(s, office, 5).ok()) {
      stored = office->replace(values).ok();
      (void)office->unlock();
    }
    if (!was_open) (void)wa.close(table::Office);
    if (!stored) mens(s, msg::kFramedBox, S("Datas não gravadas (DEFINE em uso): valem até sair do programa"_cp));
  }
  // The temporaries are released whether or not the edit was kept.
  for (int i = 1; i <= 8; ++i) v.release("DV_" + std::to_string(i));
  v.release("DV_DOLAR");
}

// Kind 2: the holder's DARF or a dependent's (asked when both have rows).
bool choose_person(Session& s) {
  DarfState& d = state(s);
  // Starts from the holder every time, so a dependent chosen for an earlier contributor does not
  // carry over.
  d.holder = true;
  d.dependent_cpf.clear();
  d.dependent_name.clear();
  Area* a = s.part<WorkAreas>().area(table::work_copy(table::MonthlyIncomes));
  bool holders = false, dependents = false;
  // One pass notes whether any undeleted row belongs to the holder (empty CPFDEPEN) and whether
  // any belongs to a dependent.
  if (a)
    for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip())
      if (!a->deleted()) (text_field(*a, "CPFDEPEN").empty() ? holders : dependents) = true;
  // Without dependent rows the holder is used without a question, even when the holder has no row
  // either.
  if (!dependents) return true;
  if (holders) {
    // When both are present, the answer 0 cancels, 1 picks the holder, and any other answer goes
    // on to the dependent's CPF.
    const auto answer = avisosn(s, S("Responda com Sim Darf do Titular Não do Dependente."_cp), AskKind::YesNoNumber).number();
    if (answer == Decimal(0)) return false;  // Esc
    if (answer == Decimal(1)) return true;
  }
  std::optional<std::string> cpf;
  // The CPF is asked again until VAL_CPF accepts it; Esc at the question cancels the whole choice.
  for (;;) {
    cpf = ask_text(s, "CPF do Dependente", {}, 11, 10, std::string("C"), "99999999999");
    if (!cpf) return false;
    if (VAL_CPF(s, trim(*cpf), true)) break;
  }
  d.holder = false;
  d.dependent_cpf = trim(*cpf);
  // Any row of that CPF is enough here, because month 1 only selects which columns are read. When
  // this returns false, holder stays false and the CPF stays set.
  if (!self_assessment_month(s, 1)) {
    mens(s, msg::kFramedBox, S("Esse dependente não tem rendimentos!"_cp));
    return false;
  }
  // The name comes from the dependents' work copy (table 3). With several rows of that CPF the
  // last one wins; with none the name stays empty.
  if (Area* deps = s.part<WorkAreas>().area(table::work_copy(3)))
    for (Status st = deps->go_top(); st.ok() && !deps->eof(); st = deps->skip())
      if (text_field(*deps, "CPFDEPEN") == d.dependent_cpf) d.dependent_name = text_field(*deps, "NOMEDEPEN");
  return true;
}


// The quota or month asked, or the range of them when several are issued; false when Esc leaves a question.
bool ask_quota_range(Session& s, DarfState& d, int kind) {
  // Kind 1 asks quotas from 1 to 8 with one digit; kinds 2 to 5 ask months from 1 to 12 with two.
  const bool quota = kind == 1;
  const int hi = quota ? 8 : 12;
  auto number = [&](const std::string& text, int initial, int lo) {
    return ask_number(s, text, initial, 22, std::string("C"), quota ? "9" : "99",
                      [lo, hi](const Value& v) { return v.number() >= Decimal(lo) && v.number() <= Decimal(hi); });
  };
  auto first = number(S("Quota ou mês Inicial"_cp), d.first, 1);
  if (!first) return false;
  // last is reset to first, so the final question proposes the first value. Its validation refuses
  // anything below first, so last is never below first.
  d.first = d.last = *first;
  if (d.several) {
    auto last = number(S("Quota ou mês Final"_cp), std::max(d.first, d.last), d.first);
    if (!last) return false;
    d.last = *last;
    // The future-interest question is asked only for a range of quotas. A single slip always
    // prices future interest, and a range of months keeps whatever the flag held before.
    if (quota)
      d.future_interest =
          avisosn(s,
                  std::vector<std::string>{"Ao imprimir Darfs com data futura imprime o Juros e o Total? (S/N) ",
                                           "Obs. Utilizar quando for quitar mais de uma quota em no mesmo mes ou",
                                           "para a segunda quota, pois o juros e conhecido de 1% "}, AskKind::YesNo)
              .text() == "S";
  } else {
    d.future_interest = true;
  }
  // For a kind 2 range, the first month moves forward to the first month in the range with tax
  // due. Months without a row count as zero, and when no month has tax the first month stays.
  if (kind == 2 && d.several) {
    std::array<Decimal, 12> due{};
    for (int m = 1; m <= 12; ++m)
      if (auto v = self_assessment_month(s, m)) due[static_cast<std::size_t>(m - 1)] = v->tax_due;
    if (auto r = first_month_with_tax(d.first, d.last, due)) d.first = r->first;
  }
  return true;
}

// "Darf Qualquer" (kind 6): every field of the slip typed, starting from the values last typed.
void add_typed_slip_fields(Session& s, const DarfState& d, const WindowSlot* w, std::vector<GetField>& fields) {
  // Each D6_ variable starts from the value last kept in DarfState, so a new kind 6 slip opens
  // with the previous slip's fields. darf_dialog releases them after the read.
  Vars& v = s.vars();
  Windows& win = s.part<Windows>();
  v.declare("D6_PER", Value(d.period));
  v.declare("D6_COD", Value(padr(d.code, 4)));
  v.declare("D6_PRI", Value(d.principal));
  v.declare("D6_JUR", Value(d.interest_percent.value_or(Decimal(0))));
  for (int i = 0; i < 5; ++i)
    v.declare("D6_L" + std::to_string(i + 1), Value(padr(d.lines[static_cast<std::size_t>(i)], 35)));
  // The labels go on rows 15 and 16 of window 20, and the five description lines on rows 10 to 14,
  // scrolling 35 characters wide. These fields come before the date fields, so they are read
  // first.
  win.write_at(20, 15, 1, S(" Período:               Código:"_cp));
  win.write_at(20, 16, 1, " Principal:             Juros %:");
  fields.push_back(var_field(v, "D6_PER", w->top + 15, w->left + 12, "@d"));
  fields.push_back(var_field(v, "D6_COD", w->top + 15, w->left + 33, "@r 9999"));
  fields.push_back(var_field(v, "D6_PRI", w->top + 16, w->left + 12, "@Ez 99,999,999.99"));
  fields.push_back(var_field(v, "D6_JUR", w->top + 16, w->left + 33, "@ez 999.99"));
  for (int i = 0; i < 5; ++i)
    fields.push_back(var_field(v, "D6_L" + std::to_string(i + 1), w->top + 10 + i, w->left + 2, "@S35"));
}

// Kind 6: the typed slip kept for the next one.
void keep_typed_slip(Vars& v, DarfState& d, Date due) {
  // The due date comes from DF_VCTO rather than from a D6_ field.
  d.due = due;
  d.period = v.get("D6_PER").date();
  d.code = trim(v.get("D6_COD").text());
  d.principal = v.get("D6_PRI").number();
  const Decimal pct = v.get("D6_JUR").number();
  d.interest_percent = pct.is_zero() ? std::nullopt : std::optional<Decimal>(pct);
  for (int i = 0; i < 5; ++i) d.lines[static_cast<std::size_t>(i)] = v.get("D6_L" + std::to_string(i + 1)).text();
}

}  // namespace

std::array<Date, 8> quota_due_dates(Session& s) {
  // DAT_VENC is indexed from 1, so out[0] is the first quota, the one kind 5 uses. An element that
  // is not a date gives an empty Date.
  std::array<Date, 8> out{};
  for (int i = 0; i < 8; ++i) {
    const Value& d = s.vars().at("DAT_VENC", i + 1);
    out[static_cast<std::size_t>(i)] = d.type() == Type::D ? d.date() : Date{};
  }
  return out;
}

DarfSlip slip_to_print(const Slip& slip, const Amounts& a, DarfKind kind, int n, Date payment, bool future_interest,
                       const DarfPerson& person) {
  DarfSlip out;
  out.period = slip.period;
  out.due = slip.due;
  out.valid_until = valid_until(kind, n, slip.due, payment);
  out.code = slip.code;
  out.cpf = person.cpf;
  out.name = person.name;
  out.phone = person.phone;
  out.principal = slip.principal;
  out.fine = a.fine;
  // This covers a later income-tax quota not yet due on the payment date, with future interest
  // declined. For example, quota 3 due after the payment date with the flag false gives
  // interest_known false and validity up to its due date. Quota 1, a quota already due, or the
  // flag true keep the computed interest.
  const bool future = kind == DarfKind::income_tax && n > 1 && slip.due > payment && !future_interest;
  out.interest_known = a.interest.has_value() && !future;
  if (future) out.valid_until = slip.due;  // no interest priced: valid up to its due date
  // Unknown interest and total are stored as zero; interest_known, not these zeros, marks them as
  // unknown, and log_printed checks it.
  out.interest = a.interest.value_or(Decimal(0));
  out.total = a.total.value_or(Decimal(0));
  out.lines = slip.lines;
  return out;
}

void log_printed(Session& s, const DarfSlip& printed, const std::string& contributor_cpf,
                 const std::string& dependent_cpf, int n, Date payment, int copies, int paper) {
  IssuedDarf log;
  // The date is the stored form of today, split into four, two and two characters and joined by
  // hyphens, followed by the time. last_issued later keeps only its first ten characters.
  const std::string day = s.clock().today().stored();
  log.when = day.substr(0, 4) + "-" + day.substr(4, 2) + "-" + day.substr(6, 2) + " " + s.clock().now().hhmmss();
  log.terminal = var_text(s, "NUSU");
  log.cpf = contributor_cpf;
  log.dependent_cpf = dependent_cpf;
  log.code = printed.code;
  log.quota_or_month = n;
  log.due = printed.due;
  log.payment = payment;
  log.principal = printed.principal;
  log.fine = printed.fine;
  // Interest and total are logged only when known; otherwise those cells keep IssuedDarf's
  // defaults.
  if (printed.interest_known) {
    log.interest = printed.interest;
    log.total = printed.total;
  }
  log.copies = copies;
  log.paper = paper;
  // A failed write is only reported as a notice and does not stop the printing.
  if (Status w = log_issued(s.os(), BAR_FORA(var_text(s, "LOCARQ")), log); !w.ok())
    store_notices(s).message("DARFEMIT.TXT: " + w.message());
}

void reset_darf_state(Session& s) {
  // Resets every choice, then sets quotas 1 to 8 and the default payment date for today. The paper
  // model comes from QUEMOD clamped to 1..3, so 0 becomes 1 and 9 becomes 3.
  DarfState& d = state(s);
  d = DarfState{};
  d.first = 1;
  d.last = 8;
  d.paper = std::clamp(var_int(s, "QUEMOD"), 1, 3);
  d.payment = default_payment_date(s.clock().today());
}

bool darf_dialog(Session& s) {
  DarfState& d = state(s);
  // The paper model and payment date are recomputed each time the dialog opens, so a payment date
  // typed for an earlier contributor gives way to the default.
  d.paper = std::clamp(var_int(s, "QUEMOD"), 1, 3);
  d.payment = default_payment_date(s.clock().today());
  const bool single = var_int(s, "QUECON") == 1;
  const std::vector<std::string> kinds = {"0211  I.Renda", S("0190  Carnê Leão"_cp), "4600  G.Capital",
                                          S("6015  R.variável"_cp), "5320  Multas", "Darf Qualquer", "Alterar datas"};
  for (;;) {
    // The menu opens on the kind last chosen and returns 0 on Esc, which resets the kind to 1.
    const int kind = choose_in_window(s, ChoiceList{kinds, {}, {}}, d.kind, 3, 32, S(" Código do DARF "_cp), 19);
    if (kind == 0) {
      d.kind = 1;
      return false;
    }
    d.kind = kind;
    if (kind == 7) {
      change_dates(s);
      return false;
    }
    d.several = false;
    // Several slips can be issued only for kinds 1 to 4.
    if (kind <= 4)
      d.several = choose_in_window(s, ChoiceList{{S("Só uma"_cp), S("Várias"_cp)}, {}, {}}, 1, 6, 40, " Quotas ", 19) == 2;
    if (kind == 2 && !choose_person(s)) return false;
    // The Selic table is read once per chosen kind and reused for every repricing below.
    const SelicRates rates = rates_of(s);
    if (selic_outdated(rates, s.clock().today())) mens(s, msg::kFramedBox, std::string(kSelicOutdated));
    Windows& win = s.part<Windows>();
    open_box(s, 20, kBoxTop, 0, kBoxBottom, 79);
    win.write_at(20, 0, 2, S(" MINISTÉRIO DA FAZENDA SRF - D A R F "_cp));
    show_values(s, Slip{}, blank_price());
    bool done = false, printing = false;
    // Each pass asks the quota or month, loads its slip, reads the dates and asks for
    // confirmation.
    while (!done) {
      // The quota or month (or the range).
      if (kind <= 5 && !ask_quota_range(s, d, kind)) break;
      // In a batch no contributor is loaded yet: the slip shows the dates only.
      auto slip = single ? load(s, d.first, true, single) : batch_slip(s, d.first);
      // A slip that cannot be loaded leaves the dialog only when the last key was Esc; otherwise
      // the quota or month is asked again.
      if (!slip) {
        if (console_of(s).last_key() == key::Esc) break;
        continue;
      }
      // The dates: due (kind 1 keeps a change for the run), payment, and for kind 6 the typed fields.
      Vars& v = s.vars();
      // The dates are edited in temporary variables, which are released after the read.
      v.declare("DF_VCTO", Value(slip->due));
      v.declare("DF_PGTO", Value(d.payment));
      v.declare("DF_UTIL", Value(slip->next_business_day));
      show_values(s, *slip, price(s, *slip, d.first, rates));
      std::vector<GetField> fields;
      const WindowSlot* w = win.slot(20);
      if (kind == 6) add_typed_slip_fields(s, d, w, fields);
      // The slip with the dates as typed so far (the next business day as typed while late).
      auto typed = [&](std::optional<Date> util = std::nullopt) {
        Slip out = *slip;
        if (const Date due = v.get("DF_VCTO").date(); !due.is_empty()) out.due = due;
        out.next_business_day = util ? *util : v.get("DF_UTIL").date();
        return out;
      };
      // util_row and util_col are screen positions inside window 20, reused to repaint the next
      // business day when the due date changes.
      const int util_row = w->top + 4, util_col = w->left + 64;
      fields.push_back(var_field(v, "DF_VCTO", util_row, w->left + 25, "@d"));
      // A due date changed: its next business day follows it.
      fields.back().on_accept = [&](const Value& x) {
        if (x.date().is_empty()) return;
        v.set("DF_UTIL", Value(next_business_day(x.date())));
        console_of(s).screen().write(util_row, util_col, v.get("DF_UTIL").date().dmy(), colour_var(s, "COR_TEL1"));
      };
      fields.push_back(var_field(v, "DF_PGTO", w->top + 5, w->left + 14, "@d"));
      fields.back().valid = [&](const Value& x) { return ValidResult::of(payment_date_ok(s, x.date(), typed())); };
      // The next business day after the due date, editable while the payment is late (a holiday).
      fields.push_back(var_field(v, "DF_UTIL", util_row, util_col, "@d"));
      // The next business day can be edited only while the payment is late. Otherwise it is
      // skipped and keeps the value computed from the due date.
      fields.back().when = [&] { return is_late(typed().due, v.get("DF_PGTO").date()); };
      fields.back().valid = [&](const Value& x) {
        // It must fall strictly after the due date. The payment date is then checked again against
        // this new next business day, so a payment inside the new gap is refused.
        if (x.date().is_empty() || !(typed().due < x.date())) {
          mens(s, msg::kFramedBox, S("O dia útil deve ser após o vencimento "_cp) + typed().due.dmy());
          return ValidResult::refuse();
        }
        return ValidResult::of(payment_date_ok(s, v.get("DF_PGTO").date(), typed(x.date())));
      };
      ReadOptions opts;
      opts.edit_colour = colour_var(s, "COR_GET");
      opts.shown_colour = colour_var(s, "COR_TEL1");
      const int last_key = read_fields(console_of(s), fields, opts).last_key;
      // After Esc nothing typed is kept, and the form keeps the values shown before the read.
      if (last_key != key::Esc) {
        const Date due = v.get("DF_VCTO").date();
        // Kind 1 writes a changed due date into DAT_VENC for the rest of the run, not into the
        // office table.
        if (kind == 1 && due != slip->due && !due.is_empty()) v.set_at("DAT_VENC", d.first, Value(due));
        if (kind == 6) keep_typed_slip(v, d, due);
        d.payment = v.get("DF_PGTO").date();
        // The slip priced again for the dates typed (not loaded again: no question twice).
        Slip again = kind == 6 ? load(s, d.first, true, single).value_or(*slip) : *slip;
        if (!due.is_empty()) again.due = due;
        // While late, the typed next business day is used; otherwise it is recomputed from the due
        // date.
        again.next_business_day = is_late(again.due, d.payment) ? v.get("DF_UTIL").date() : next_business_day(again.due);
        show_values(s, again, price(s, again, d.first, rates));
      }
      // Every temporary is released, including the D6_ ones declared only for kind 6.
      for (auto name : {"DF_VCTO", "DF_PGTO", "DF_UTIL", "D6_PER", "D6_COD", "D6_PRI", "D6_JUR", "D6_L1", "D6_L2", "D6_L3", "D6_L4", "D6_L5"})
        v.release(name);
      const std::string answer =
          avisosn(s, std::vector<std::string>{S("Confirma a alteração ?"_cp)}, AskKind::YesNoIgnore, kConfirmTop).text();
      if (answer == "S") {
        done = printing = true;
      } else if (answer == "I") {
        done = true;
      }
    }
    win.close(20);
    if (printing) return true;
    // done is false only after the break on Esc.
    if (!done) return false;  // Esc on a quota field
  }
}

bool darf_print(Session& s, bool single) {
  DarfState& d = state(s);
  PrintJob& job = s.part<PrintJob>();
  // Nothing is printed unless the print job's output is already open.
  if (!job.open()) return false;
  const SelicRates rates = rates_of(s);
  // The count is at least two, or at least one on paper 2, and at most nine. Paper 1 with NRO_VIAS
  // 1 gives 2, paper 2 with NRO_VIAS 1 gives 1, and any paper with NRO_VIAS 5 gives 5.
  const int copies = std::max(d.paper == 2 ? 1 : 2, std::clamp(var_int(s, "NRO_VIAS"), 1, 9));
  DarfPrintState print_state;
  // One print state carries the offset and printer strings across every slip and copy of this
  // contributor.
  print_state.offset = d.offset;
  print_state.laser = job.strings.laser;
  print_state.normal_pitch = job.strings.normal;
  if (job.strings.laser) (void)job.out->raw("\x1b&l0E\x1b&l74P");
  // The count of bytes sent shows at the end whether any slip reached the printer.
  const std::uint64_t before = job.out->sent();
  for (int n = d.first; n < d.first + count_of(d); ++n) {
    // Each quota or month is loaded without the dialog. Those with nothing to pay, or rejected by
    // printable, are skipped without a message.
    auto slip = load(s, n, false, single);
    if (!slip || !printable(*slip)) continue;
    const Priced p = price(s, *slip, n, rates);
    // The person is the holder, or the dependent chosen for kind 2, but the phone is always the
    // contributor's.
    const DarfPerson person{d.holder ? var_text(s, "CPF") : d.dependent_cpf,
                            d.holder ? var_text(s, "NOMECONTR") : d.dependent_name, var_text(s, "TELEFO")};
    const DarfSlip out = slip_to_print(*slip, p.amounts, static_cast<DarfKind>(d.kind), n, d.payment,
                                       d.future_interest, person);
    for (int c = 0; c < copies; ++c)
      if (Status st = print_darf(*job.out, out, static_cast<DarfPaper>(d.paper), print_state); !st.ok()) {
        mens(s, msg::kFramedBox, S("A impressão não foi completada: "_cp) + st.message());
        return false;
      }
    // The log is written once per slip, after all its copies, always with the holder's CPF as
    // contributor and with the dependent's CPF only for a dependent.
    log_printed(s, out, var_text(s, "CPF"), d.holder ? std::string() : d.dependent_cpf, n, d.payment, copies,
                d.paper);
  }
  // A laser page ejected after the contributor's slips (unless a slip's own eject just did it).
  if (job.strings.laser && job.out->sent() > before && (job.out->row() != 0 || job.out->col() != 0))
    (void)job.out->eject();
  return true;
}

}  // namespace kx
