// The identifier checks of the session (CPF, CNPJ, NIT, punctuation) and the
// checks and steps of the record lists' cells: a payment's code and
// beneficiary, a dependent's CPF on an income row, the accumulated income's
// steps, the folder list's selection and new folder, F_TROCA.
#include "entry/field_check_parts.h"
#include "platform/core/cp850.h"
#include "shell/identifiers.h"
#include "store/folders.h"

namespace kx::field_checks {

using namespace kx::literals;

namespace {

CheckResult id_result(const IdVerdict& v, FieldContext& c) {
  if (!v.message.empty()) c.ui.notice(v.message);
  return CheckResult::of(v.accepted);
}

// The digits typed ("" for none).
std::string digits(const Value& v) {
  const std::string d = TIRA_PONTO(text_of(v));
  return d == " " ? "" : d;
}

CheckResult val_cpf(FieldContext& c) { return id_result(check_cpf(digits(c.value), c.arg(0) == 1), c); }
CheckResult val_cgc(FieldContext& c) { return id_result(check_cnpj(digits(c.value), c.arg(0) == 1), c); }
CheckResult val_nit(FieldContext& c) { return id_result(check_nit(text_of(c.value)), c); }
CheckResult cpfcgc(FieldContext& c) { return id_result(check_cpf_or_cnpj(text_of(c.value), c.arg(0) == 1), c); }

CheckResult poeponto(FieldContext& c) {
  const IdKind kind = c.arg(0) == 1 ? payment_id_kind(int_of(field(c, "I6_3"))) : IdKind::ByLength;
  return CheckResult::keep(Value(POEPONTO(text_of(c.value), kind)));
}

// List 4's code cell on entry: alimony needs its recipient first.
CheckResult payment_code_entry(FieldContext& c) {
  const int code = int_of(field(c, "I6_3"));
  if (code >= 30 && code <= 34 && var_num(c.s, "DESPALIM").is_zero()) {
    c.ui.notice({"Para lancar a pensao precisa antes cadastrar o alimentando"});
    return CheckResult::refuse();
  }
  return CheckResult::accept();
}

// List 4's beneficiary number: punctuated by the payment's code, then a
// NIT for a domestic employee (code 50), else a CPF or CNPJ.
CheckResult payee_id(FieldContext& c) {
  const int code = int_of(field(c, "I6_3"));
  const std::string shown = POEPONTO(text_of(c.value), payment_id_kind(code));
  const IdVerdict v = code == 50 ? check_nit(shown) : check_cpf_or_cnpj(shown, false);
  if (!v.message.empty()) c.ui.notice(v.message);
  if (!v.accepted) return CheckResult::refuse();
  return CheckResult::keep(Value(shown));
}

// The dependent's (or alimony recipient's) CPF of an income row: the CPF
// check's message is shown but does not refuse; the cell takes the CPF
// found or chosen, else the last one found while the list is open.
CheckResult cpf_dependente(FieldContext& c) {
  const std::string cpf = digits(c.value);
  if (!cpf.empty())
    if (const IdVerdict v = check_cpf(cpf, false); !v.message.empty()) c.ui.notice(v.message);
  (void)ve_reldep(c, c.arg(0, 1));
  const std::string found = var_text(c.s, "M_CPFDEPEN");
  return CheckResult::keep(Value(found.empty() ? cpf : found));
}

// List 20's steps on entry: the receipt date asked for; no alimony, no
// alimony CPF (the cell is passed over).
CheckResult data_recebimento(FieldContext& c) {
  if (c.value.type() == Type::D && c.value.date().is_empty()) c.ui.notice({"Deve ser informado a data do recebimento!"});
  return CheckResult::accept();
}
CheckResult ha_pensao(FieldContext& c) {
  return CheckResult::of(c.row && c.row->get("I1_12").type() == Type::N && c.row->get("I1_12").number().sign() > 0);
}

// The folder list: "S" makes the row the folder in hand.
CheckResult selec_pasta(FieldContext& c) {
  const std::string a = letter(c.value);
  if (a.empty() || a == "N") return CheckResult::accept();
  if (a != "S") {
    c.ui.notice({S("Digite (S)im ou (N)ão "_cp)});
    return CheckResult::refuse();
  }
  if (!c.row) return CheckResult::accept();
  if (c.row->is_new()) c.row->set("SELEC", Value("S"));  // the row first, then its selection
  (void)c.row->get("SELEC");                             // the list's table stands on the row
  return trocasim(c.s, 1) ? CheckResult::keep(Value("S")) : CheckResult::refuse();
}
CheckResult diretor_pasta(FieldContext& c) {
  const std::string folder = trim(text_of(c.value));
  if (folder.empty()) {
    c.ui.notice({S("É necessário preencher o nome do diretório"_cp)});
    return CheckResult::refuse();
  }
  return CheckResult::of(cri_ndir(c.s, folder, " KORVEX").ok());
}

// The value into the current row's field (the record added first on the empty row).
CheckResult f_troca(FieldContext& c) {
  if (c.row) c.row->set(c.name, c.value);
  return CheckResult::accept();
}

}  // namespace

std::span<const NamedCheck> cell_checks() {
  static constexpr NamedCheck kChecks[] = {
      {"VAL_CPF", val_cpf},
      {"VAL_CGC", val_cgc},
      {"VAL_NIT", val_nit},
      {"CPFCGC", cpfcgc},
      {"POEPONTO", poeponto},
      {"PAYMENT_CODE_ENTRY", payment_code_entry},
      {"PAYEE_ID", payee_id},
      {"CPF_DEPENDENTE", cpf_dependente},
      {"DATA_RECEBIMENTO", data_recebimento},
      {"HA_PENSAO", ha_pensao},
      {"SELEC_PASTA", selec_pasta},
      {"DIRETOR_PASTA", diretor_pasta},
      {"F_TROCA", f_troca},
  };
  return kChecks;
}

}  // namespace kx::field_checks
