/*
 * Each check passes its domain verdict to show, which puts a single message line in a MENS box and
 * several lines in an AVISOSN dialog with OK, shows nothing when there is no message, and returns
 * whether the number was accepted.
 */
#include "shell/identifiers.h"

#include "platform/ui/messages.h"

namespace kx {
namespace {

bool show(Session& s, const IdVerdict& v) {
  if (v.message.size() == 1) mens(s, msg::kBox, v.message.front());
  else if (!v.message.empty()) (void)avisosn(s, v.message, AskKind::Ok);
  return v.accepted;
}

}  // namespace

bool VAL_CPF(Session& s, std::string_view number, bool required) { return show(s, check_cpf(number, required)); }
bool VAL_CGC(Session& s, std::string_view number, bool required) { return show(s, check_cnpj(number, required)); }
bool VAL_NIT(Session& s, std::string_view number) { return show(s, check_nit(number)); }
bool CPFCGC(Session& s, std::string_view text, bool required) { return show(s, check_cpf_or_cnpj(text, required)); }

}  // namespace kx
