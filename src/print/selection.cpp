/*
 * Backs the print menu items. print_choices builds the captions and help lines of the four choice
 * windows: captions come from list variables, and help lines depend on the current QUEIMP value.
 * select_print_item opens those windows, or asks the printer, display and copy questions, then
 * writes the answers into session variables and stores them in the configuration. escolhe_mes asks
 * the month range of month-based printouts, and escolhe_como adds its page, balance and
 * rural-summary questions on top of it.
 */
#include "print/selection.h"

#include <algorithm>

#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/var_reads.h"
#include "platform/ui/messages.h"
#include "platform/ui/pickers.h"
#include "platform/term/console.h"
#include "platform/ui/windows.h"
#include "print/printer.h"
#include "shell/prompts.h"
#include "shell/startup.h"

namespace kx {
namespace {

using namespace kx::literals;

// Returns empty when the variable is missing or is not a list. Elements that are not text become
// empty captions, so positions still line up with the help lines.
std::vector<std::string> list_texts(Session& s, std::string_view name) {
  std::vector<std::string> out;
  if (!s.vars().has(name) || !s.vars().is_list(name)) return out;
  for (const Value& v : s.vars().list(name)) out.push_back(v.is_text() ? v.text() : std::string());
  return out;
}

// Fifteen help lines, given by position, one per value of QUEIMP's clamped range 1-15.
const std::vector<std::string>& what_helps() {
  static const std::vector<std::string> h = {
      S("Imprime a Declaração no Lay out da Receita"_cp),
      S("Imprime a Declaração no Lay out da Zorv"_cp),
      "Imprime a Atividade Rural",
      "Imprime o Livro caixa Rural",
      "Imprime DARFs ",
      S("Imprime o Demostrativo da Apuração dos Ganhos de Capital "_cp),
      S("Imprime a Renda Variável "_cp),
      "Imprime a carta personalizada para os clientes",
      S("Imprime as Anotações especiais "_cp),
      "Imprime o Livro Caixa",
      S("Imprime o valores a cobrar pelo serviço realizado"_cp),
      "Imprime o cadastro de contribuintes",
      "Imprime os comprovantes de rendimento",
      "Imprime etiquetas para identificar o disquete",
      S("Imprime relatório do tempo de uso dos usuários"_cp)};
  return h;
}

const std::vector<std::string>& page_helps() {
  static const std::vector<std::string> h = {
      S("Imprime todo IR ,malha fina,ganhos de capital e renda variável"_cp),
      S("Imprime todo o IR ,malha fina,g.capital e renda variável sem o balanço"_cp),
      S("Imprime só IR sem o balanço, a malha fina ,ganho e Renda Variável"_cp),
      S("Imprime só IR com o balanço e sem a malha fina"_cp),
      S("Imprime os Rendimentos PJ, PFísica, Isentos e Trib. na Fonte"_cp),
      S("Imprime os Rendimentos PFísica detalhado mes a mes"_cp),
      "Imprime os Dependentes e Pagamentos efetuados",
      S("Imprime a Declaração de Bens, Dívidas, Rendimento cônjuge, espólio"_cp),
      S("Imprime a Identificação, Cálculo do imposto e Balanço"_cp),
      S("Imprime a Identificação, Cálculo do imposto "_cp),
      S("Imprime a MALHA FINA - Relatório com os todas as receitas e despesas"_cp)};
  return h;
}

// True only for an answer of exactly "S".
bool yes(Session& s, const std::string& question) { return avisosn(s, question, AskKind::YesNo).text() == "S"; }

}  // namespace

ChoiceList print_choices(Session& s, int item) {
  ChoiceList c;
  // An out-of-range QUEIMP is clamped so that the paper and pages windows still pick a branch: 0
  // behaves as 1, and 20 as 15.
  const int what = std::clamp(var_int(s, "QUEIMP"), 1, 15);
  switch (item) {
    case 1:
      c.captions = list_texts(s, "ALISTIMP");
      c.helps = what_helps();
      c.hot = "IDax GRPALSCrdU";
      break;
    case 2:
      // Paper depends on "what": for 1-4 only plain paper; for 5 the DARF forms; for 12 labels or
      // plain paper; for 14 the label models; for any other value plain paper.
      if (what <= 4) {
        c.captions = {"folha Avulsa       "};
        c.helps = {S("Imprime no formulário branco comum"_cp)};
      } else if (what == 5) {
        c.captions = list_texts(s, "MODO1OP");
        c.helps = {"Imprime na folha branca comum", S("Imprime no formulário contínuo próprio para DARF"_cp),
                   S("Imprime na folha pré-impressa com DARF em branco"_cp)};
      } else if (what == 12) {
        c.captions = list_texts(s, "MODOETI");
        c.helps = {S("Imprime em etiquetas Pimaco modelo 8923MC em formulário contínuo"_cp),
                   S("Imprime em formulário ou folha branca comum"_cp)};
      } else if (what == 14) {
        c.captions = list_texts(s, "MODETID");
        c.helps = {"Etiqueta 116x37mm de 1 coluna e 8 por folha (Pimaco 1023mc)",
                   "Etiqueta 90x24mm de 1 coluna e 12 por folha (Pimaco 8923mc)",
                   "Etiqueta 70x50mm de 2 coluna e 5 por folha", "Etiqueta Pimaco ou similar modelo 8296"};
      } else {
        c.captions = list_texts(s, "NOMCONT");
        c.helps = {"Imprime na folha branca comum"};
      }
      break;
    case 3:
      // Pages are offered per declaration part for "what" 1-2 and per rural page for 3. Any other
      // value gets one caption that follows the previous item.
      if (what <= 2) {
        c.captions = list_texts(s, "NOMEPAGR");
        c.helps = page_helps();
      } else if (what == 3) {
        c.captions = list_texts(s, "NOMEPRUR");
        c.helps = {"Imprime toda a Atividade Rural", S("Imprime a página 1 da Atividade RUral"_cp),
                   S("Imprime a página 2 da Atividade Rural"_cp)};
      } else {
        c.captions = list_texts(s, "MODOUNI");
        c.helps = {S("Imprime conforme seleção do item anterior"_cp)};
      }
      break;
    case 4:
      c.captions = list_texts(s, "NOMECON");
      c.helps = {"Permite a selecionar apenas um contribuinte", S("Seleciona vários contribuintes da pasta atual"_cp),
                 S("Imprime todos do diretório atual"_cp),
                 S("Imprime todos os diretórios da lista do terminal "_cp) + var_text(s, "NUSU"),
                 S("Imprime uma seleção predeterminada ou cria a seleção."_cp)};
      break;
    default:
      break;
  }
  return c;
}

MenuOutcome select_print_item(Session& s) {
  // Menu options 41-47 arrive in OPCAO_1 and are reduced to 1-7. Items 1-4 each edit one variable,
  // in the order of kVars.
  const int item = var_int(s, "OPCAO_1") - 40;
  static constexpr std::string_view kVars[] = {"QUEIMP", "QUEMOD", "QUEPAG", "QUECON"};
  if (item >= 1 && item <= 4) {
    const std::string_view name = kVars[item - 1];
    // The window starts on the stored choice and is placed by 3 + item and 20 + 2 * item, e.g. 5
    // and 24 for item 2. Esc (0) leaves both the variable and the configuration untouched.
    const int chosen = choose_in_window(s, print_choices(s, item), var_int(s, name), 3 + item, 20 + 2 * item);
    if (chosen > 0) {
      s.vars().set(name, Value(chosen));
      (void)store_configuration(s, {"QUEIMP", "QUEMOD", "QUEPAG", "QUECON"});
    }
    return MenuOutcome::Done;
  }
  switch (item) {
    case 5:
      return confimp(s);
    case 6: {
      // The three questions are asked in turn and stored as "S" or "N"; any answer other than yes
      // stores "N".
      s.vars().set("MOSIMP", Value(yes(s, "Mostre antes de imprimir as Impressoras Existentes") ? "S" : "N"));
      s.vars().set("MOSTEL", Value(yes(s, "Mostre antes de imprimir no video o texto a ser impresso") ? "S" : "N"));
      s.vars().set("MOSCPF", Value(yes(s, "Crie uma copia do arquivo TXT com o CPF do arquivo impresso?") ? "S" : "N"));
      (void)store_configuration(s, {"MOSIMP", "MOSTEL", "MOSCPF"});
      return MenuOutcome::Done;
    }
    case 7: {
      // The default is the stored copy count clamped to 1-9. An answer of 0 is stored as 1, and
      // Esc keeps the stored count.
      const auto n = ask_number(s, "Informe o nro vias (vezes) a imprimir", std::clamp(var_int(s, "NRO_VIAS"), 1, 9),
                                10, std::string("C"), "9");
      if (n) s.vars().set("NRO_VIAS", Value(std::max(1, *n)));
      return MenuOutcome::Done;
    }
    default:
      return MenuOutcome::Done;
  }
}

// Choice 1 returns the default 1-12 with single unset. Choice 2 returns one month with single set.
// Choice 3 returns a range whose upper bound starts at 12 and may not fall below the first, so
// from 4 it accepts 4-12. Esc at any step returns nothing.
std::optional<MonthRange> escolhe_mes(Session& s) {
  ChoiceList c;
  c.captions = {" Todos os meses ", S(" Somente o Mês  "_cp), " Faixa de meses "};
  c.helps = {"", "", ""};
  const int how = choose_in_window(s, c, 1, 8, 30, " Imprimir ");
  if (how == 0) return std::nullopt;
  MonthRange r;
  if (how == 2) {
    const auto m = ask_number(s, S("Somente o Mês "_cp), 1, 12, std::string("C"), "99",
                              [](const Value& v) { return v.number() >= Decimal(1) && v.number() <= Decimal(12); });
    if (!m) return std::nullopt;
    r.first = r.last = *m;
    r.single = true;
  } else if (how == 3) {
    const auto a = ask_number(s, S("do mês "_cp), 1, 12, std::string("C"), "99",
                              [](const Value& v) { return v.number() >= Decimal(1) && v.number() <= Decimal(12); });
    if (!a) return std::nullopt;
    const int first = *a;
    const auto b = ask_number(s, "ao ", 12, 12, std::string("C"), "99", [first](const Value& v) {
      return v.number() >= Decimal(first) && v.number() <= Decimal(12);
    });
    if (!b) return std::nullopt;
    r.first = first;
    r.last = *b;
  }
  return r;
}

std::optional<MonthRange> escolhe_como(Session& s, int kind) {
  auto r = escolhe_mes(s);
  if (!r) return std::nullopt;
  // A single month always gets its own page without asking. The previous balance is offered only
  // when the range does not start in January, and the rural summary only for kind 2.
  r->page_per_month = r->single || yes(s, S("Avança página em cada mês ?"_cp));
  r->previous_balance = r->first != 1 && yes(s, "Calcula e Imprime saldo anterior ?");
  r->rural_summary = kind == 2 && yes(s, "Deseja imprimir o Resumo de Todos os meses?");
  return r;
}

}  // namespace kx
