/*
 * Pairs pure decisions with session wrappers. The decisions work out kept amounts, excesses and
 * message lines from plain values: exempt_pension, payment_amount, non_deductible,
 * check_accumulated, donation_available and gift_payee. The wrappers (limit3, limit2, fdoapag,
 * fconfndedu, calc_raa, raa_option) read session variables and the current row of the incomes or
 * payments work copy and call the decisions. They show messages through check_ui, write results
 * into the current row under its lock, and recompute where totals change. When limit3 scans a work
 * copy it returns to the row it started from, so the caller's current row is unchanged.
 */
#include "tax/limits.h"

#include <algorithm>

#include "platform/core/cp850.h"
#include "platform/core/picture.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/vars.h"
#include "entry/check_ui.h"
#include "entry/field_rules.h"
#include "platform/ui/messages.h"
#include "store/field_values.h"
#include "store/notices.h"
#include "store/tables.h"
#include "domain/tax_year.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"
#include "tax/calc.h"

namespace kx::tax {

using namespace kx::literals;

namespace {

std::string money(const Decimal& d) { return transform(Value(d), "@EZ 999,999.99"); }
// Kept amounts carry two decimals even when nothing is kept.
Decimal zero() { return Decimal::of(0, 2); }

}  // namespace

// ---- Decisions ----------------------------------------------------------------------

ExemptPension exempt_pension(const Decimal& typed, bool holder, Date birth, const std::string& nature,
                             const Decimal& others, const Decimal& taxable, const Constants& k) {
  ExemptPension r;
  r.keep = zero();
  const std::string person = holder ? "contribuinte" : "dependente";
  // A zero typed value keeps 0.00 with no alert and no question.
  if (typed.is_zero()) return r;
  // A person without a birth date cannot be shown to be 65 (the holder
  // neither): nothing exempt until the date is typed.
  if (birth.is_empty()) {
    r.alert = {"Falta data do nascimento do " + person + "."};
    return r;
  }
  // Age at the end of the year: days / 365.25, compared exactly.
  const std::int64_t days = *Date::from_ymd(calendar_year(), 12, 31) - birth;
  // The bound is 65 × 365.25 = 23741.25 days, so 23741 days at 31 December is refused and 23742
  // passes.
  if (days * 100 < 65 * 36525) {
    r.alert = {"O " + person + " tem menos de 65 anos", S("e não pode usar desse beneficio!"_cp)};
    return r;
  }
  // Only the holder is asked about the nature code, and only when CODAT is not "61"; limit3 asks
  // the question.
  r.ask_nature = holder && nature != "61";
  const bool turned_65 = birth.year() == calendar_year() - 65;
  // A person turning 65 this year gets a monthly share: birth in March gives pension_month × 11,
  // birth in January × 13. Anyone older gets the yearly cap.
  r.limit = turned_65 ? k.pension_month * Decimal(14 - birth.month()) : k.pension_year;
  std::string note_line;
  if (turned_65)
    note_line = S("Obs. O limite é menor pois o "_cp) + person + S(" fez 65 anos no mês "_cp) +
                std::to_string(birth.month());
  r.keep = typed;
  // Example: limit 1000, other rows 300, typed 900 gives excess 200 and keeps 700. When the other
  // rows alone reach the limit, 0.00 is kept.
  if (typed + others > r.limit) {
    r.excess = typed + others - r.limit;
    r.keep = r.limit > others ? r.limit - others : zero();
    r.excess_question = {S("O limite para esse ano é de R$ "_cp) + money(r.limit) + " e o excedente",
                         "de R$ " + money(r.excess) + " deve ser " +
                             (taxable.is_zero() ? S("lançado no"_cp) : S("somado ao")) +
                             S(" rendimento tributável"_cp),
                         S("       Deseja que o programa faça isso?"_cp), note_line};
  }
  return r;
}

PaymentAmount payment_amount(int code, const Decimal& paid, const Decimal& official_social_security) {
  PaymentAmount r;
  const Constants& k = Constants::year();
  // Example: education cap 3000 and 3500 paid gives a part of 500, while paying under the cap
  // gives 0.00; code 50 works the same against the domestic cap. Other codes leave part unset, and
  // fdoapag tests for that.
  if (code >= 1 && code <= 6) r.part = paid > k.education ? paid - k.education : zero();
  else if (code == 50) r.part = paid > k.domestic_cap ? paid - k.domestic_cap : zero();
  else if ((code == 36 || code == 38) && official_social_security.is_zero())
    r.warning = {S("Atenção! As contribuições de previdência complementar cujo o ônus "_cp),
                 S("seja do próprio contribuinte fica condicionado a contribuição para"_cp),
                 S("a previdência oficial, exceto se já aposentado. Na previdência dos"_cp),
                 S("dependentes menores de 16 anos só podem ser deduzidas se o titular"_cp),
                 S("contribuir a P. Oficial e se maior de 16 o próprio dependente deve"_cp),
                 S("recolher a Previdência. Veja lei 10.887 de 18/06/04 artigo 13.   "_cp)};
  // Codes 39 to 46 are flagged for reallocation whatever the branches above decided.
  r.reallocate = code >= 39 && code <= 46;
  return r;
}

NonDeductible non_deductible(int code, const Decimal& typed, const Decimal& paid) {
  NonDeductible r;
  r.keep = typed;
  // Codes above 27 always clear the field and explain why. Codes 8 to 27 refuse an amount above
  // the paid value and otherwise keep it and ask for new totals. Codes below 8 are kept with no
  // retotal.
  if (code > 27) {
    r.keep = zero();
    r.message = {S("Valores não dedutíveis só deve ser preenchido para convênios"_cp),
                 S("hospitalares ou médicos quando o contribuinte é reembolsado"_cp),
                 S("do valor gasto. Esse campo será preenchido pelo programa nas"_cp),
                 S("situações onde os valores ultrapassam o limite permitido"_cp)};
  } else if (code >= 8 && typed > paid) {
    r.keep = zero();
    r.message = {S("O valor não dedutível ou reembolsado"_cp), S("não pode ser maior que o valor pago "_cp)};
  } else if (code >= 8) {
    r.retotal = true;
  }
  return r;
}

Decimal employer_share(const Decimal& gps) { return rules::employer_share(gps); }

AccumulatedCheck check_accumulated(const IncomeRow& row, bool strict) {
  AccumulatedCheck r;
  r.tax = zero();
  // Only rows with at_source "N" are checked; every other row gets a tax of 0.00 and no refusal.
  if (row.at_source != "N") return r;
  // A month count of zero or less is refused only in strict mode; otherwise the check goes on to
  // the date checks.
  if (row.v[21].sign() <= 0 && strict) {
    r.refusal = {S("É necessário informar a quantidade de meses"_cp)};
    return r;
  }
  if (row.received.is_empty()) {
    r.refusal = {S("É necessário informar a data do recebimento"_cp)};
    return r;
  }
  if (row.received.year() != calendar_year()) {
    r.refusal = {"O ano do recebimento deve ser " + std::to_string(calendar_year())};
    return r;
  }
  r.tax = accumulated_tax(row);  // no months: nothing divided, no tax
  return r;
}

Decimal donation_available(const Decimal& tax, const std::vector<PaymentRow>& payments) {
  Decimal incentives, funds;
  for (const PaymentRow& p : payments) {
    if (p.code >= 40 && p.code <= 44) incentives += p.paid - p.part;
    if (p.code == 39) funds += p.paid - p.part;
  }
  // Example: a tax of 10000 with incentives of 200 and fund gifts of 100 gives a joint limit of
  // 400 and a fund limit of 200, so 200.00 is returned. The result can be negative, which
  // direct_donation treats as nothing available.
  const Decimal joint = tax * Decimal::of(6, 2) - incentives;
  const Decimal fund = tax * Decimal::of(3, 2) - funds;
  return std::min(joint, fund).round(2);
}

std::pair<std::string, std::string> gift_payee(const Gift& g) {
  // Kind 1, and any kind other than 2 or 3, gives the national payee with its fixed number.
  switch (g.kind) {
    case 2: return {"Estadual - " + g.state, g.cnpj};
    case 3: return {g.city + " - " + g.state, g.cnpj};
    default: return {"Nacional", "99.999.999/9999-99"};
  }
}

// ---- In a session ----------------------------------------------------------------------

namespace {

Area* copy_of(Session& s, int table) { return s.part<WorkAreas>().area(table::work_copy(table)); }

Decimal typed_number(const Value& v) { return v.type() == Type::N ? v.number() : Decimal(); }

bool yes(Session& s, const std::vector<std::string>& lines) { return check_ui(s).ask(lines); }

// Writes `values` into the current row of `a` under its lock.
void write_current(Session& s, Area& a, const std::vector<std::pair<std::string, Value>>& values) {
  // Without a current row (end of file or record 0) nothing is written and nothing is reported.
  // The unlock runs whether or not the lock or the replace worked.
  if (a.eof() || a.recno() == 0) return;
  Status st = a.lock_record();
  if (st.ok()) st = a.replace(values);
  (void)a.unlock();
  if (!st.ok()) (void)report_status(s, st);
}

void clear_flag(Session& s, std::string_view name) {
  // Sets the flag to false only when it already exists; it is never created here.
  if (s.vars().has(name)) s.vars().set(name, Value(false));
}

}  // namespace

Value limit3(Session& s, const Value& typed, int /*mode*/, const std::string& cpf) {
  Vars& v = s.vars();
  const std::string holder_cpf = v.has("CPF") ? rtrim(v.c("CPF")) : "";
  // An empty CPF, or one equal to the holder's trimmed CPF, is taken as the holder.
  const bool holder = rtrim(cpf).empty() || rtrim(cpf) == holder_cpf;
  Date birth;
  if (holder) {
    if (v.has("NASCIMENTO") && v.get("NASCIMENTO").type() == Type::D) birth = v.d("NASCIMENTO");
  } else if (Area* d = copy_of(s, table::Dependents)) {
    const std::uint32_t at = d->recno();
    for (Status st = d->go_top(); st.ok() && !d->eof(); st = d->skip())
      if (text_field(*d, "CPFDEPEN") == rtrim(cpf)) {
        auto b = d->get("DATADEPEN");
        if (b.ok() && b->type() == Type::D) birth = b->date();
        break;
      }
    if (at) (void)d->go_to(at);
  }
  // The same column of the person's other rows.
  Decimal others;
  Decimal taxable;
  Area* inc = copy_of(s, table::Incomes);
  if (inc) {
    const std::uint32_t at = inc->recno();
    // The current income row's taxable amount is read before the scan moves the area.
    taxable = inc->eof() ? Decimal() : number_field(*inc, "I1_4");
    for (Status st = inc->go_top(); st.ok() && !inc->eof(); st = inc->skip()) {
      if (inc->recno() == at) continue;
      const std::string kind = text_field(*inc, "I1_1");
      // Adds I1_17 from the person's other rows: kind J for the holder, kind D with a matching
      // I1_8 for a dependent. The current row is skipped by record number, so its own value is not
      // counted.
      if (holder ? kind == "J" : kind == "D" && text_field(*inc, "I1_8") == rtrim(cpf)) others += number_field(*inc, "I1_17");
    }
    if (at) (void)inc->go_to(at);
  }
  const std::string nature = v.has("CODAT") ? rtrim(v.c("CODAT")) : "";
  const ExemptPension r = exempt_pension(typed_number(typed), holder, birth, nature, others, taxable);
  if (!r.alert.empty()) {
    check_ui(s).notice(r.alert);
    return Value(Decimal::of(0, 2));
  }
  // Reached with an empty alert, so a zero typed value here returns 0.00 without any question.
  if (typed_number(typed).is_zero()) return Value(Decimal::of(0, 2));
  if (r.ask_nature && !yes(s, {S("ATENÇÃO! Esse campo só pode ser usado por"_cp), " aposentados, reformados ou pensionistas.",
                               S("A situação é essa mesmo c/código errado? "_cp)}))
    return Value(Decimal::of(0, 2));
  // The excess is added to the current row's I1_4 only when the user agrees. The field keeps
  // r.keep either way.
  if (!r.excess_question.empty() && yes(s, r.excess_question) && inc)
    write_current(s, *inc, {{"I1_4", Value(taxable + r.excess)}});
  return Value(r.keep);
}

Value limit2(Session& s, const Value& typed) {
  const Decimal value = typed_number(typed);
  if (value.is_zero()) return Value(Decimal::of(0, 2));
  const std::string nature = s.vars().has("CODAT") ? rtrim(s.vars().c("CODAT")) : "";
  // Nature "62" accepts the value without asking; any other nature must be confirmed or the field
  // becomes 0.00.
  if (nature == "62") return Value(value);
  if (!yes(s, {S("ATENÇÃO! Esse campo só pode ser usado  "_cp), "por aposentados ou reformados. Preencha",
               S("o código correto da natureza na tela 6."_cp), S(" Você deseja usá-lo assim mesmo ?      "_cp)}))
    return Value(Decimal::of(0, 2));
  return Value(value);
}

Value fdoapag(Session& s, const Value& typed) {
  // JA_CALC is cleared on every call, even when there is no current payment row.
  clear_flag(s, "JA_CALC");
  Area* pay = copy_of(s, table::Payments);
  if (!pay || pay->eof()) return typed;
  const int code = static_cast<int>(number_field(*pay, "I6_3").to_int64());
  const Decimal official = s.vars().has("I13_09") ? s.vars().n("I13_09") : Decimal();
  const PaymentAmount r = payment_amount(code, typed_number(typed), official);
  if (!r.warning.empty()) check_ui(s).notice(r.warning);
  if (r.part) write_current(s, *pay, {{"I6_5", Value(*r.part)}});
  if (r.reallocate) {
    // For codes 39 to 46 the paid value is stored in I6_4 before the summary recomputes, so the
    // totals include it.
    write_current(s, *pay, {{"I6_4", Value(typed_number(typed))}});
    calc(s, CalcWhat::Summary);
  }
  return typed;
}

Value fconfndedu(Session& s, const Value& typed) {
  Area* pay = copy_of(s, table::Payments);
  if (!pay || pay->eof()) return typed;
  const int code = static_cast<int>(number_field(*pay, "I6_3").to_int64());
  // Codes 1 to 7 keep the typed value with no check at all.
  if (code >= 1 && code <= 7) return typed;
  const NonDeductible r = non_deductible(code, typed_number(typed), number_field(*pay, "I6_4"));
  if (!r.message.empty()) check_ui(s).notice(r.message);
  if (r.retotal) {
    write_current(s, *pay, {{"I6_5", Value(r.keep)}});
    clear_flag(s, "JA_CALC");
    calc(s, CalcWhat::PaymentTotals, CalcShow::Advice);
  }
  // Returns the kept amount, which is 0.00 whenever non_deductible refused the typed value.
  return Value(r.keep);
}

bool calc_raa(Session& s, bool show, bool strict) {
  Area* inc = copy_of(s, table::Incomes);
  if (!inc || inc->eof()) return true;
  const AccumulatedCheck r = check_accumulated(income_row(*inc), strict);
  if (!r.refusal.empty()) {
    check_ui(s).notice(r.refusal);
    return false;
  }
  // I1_20 is written even when the tax is 0.00, as it is for rows whose at_source is not "N".
  write_current(s, *inc, {{"I1_20", Value(r.tax)}});
  (void)show;  // the list redraws its row from the work copy
  return true;
}

bool raa_option(Session& s, const Value& typed) {
  const std::string t = typed.is_text() ? rtrim(typed.text()) : "";
  // Only an exact "S" or "N" after trimming the right side passes; leading spaces or lower case
  // are refused.
  if (t == "S" || t == "N") return true;
  check_ui(s).notice({S("Informe com S (sim) se deseja lançar os rendimentos no Ajuste Anual"_cp),
                      S("ou N (Não) se deseja lançar os rendimentos no Tributado na Fonte  "_cp)});
  return false;
}

}  // namespace kx::tax
