/*
 * Asks the questions that come before a print batch and stores the answers in the session's
 * BatchAnswers, which is reset at the start of every call. ask_batch_questions first asks for a
 * payment range (pages 7) or an asset range (pages 8) when `what` is 1 or 2. Then it asks whatever
 * the given `what` needs, and it returns false as soon as any question is cancelled or refused.
 * pega_carta looks for a letter file in the program folder, and the helpers read number ranges and
 * check asset codes.
 */
#include "print/questions.h"

#include <algorithm>

#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/var_reads.h"
#include "platform/os/files.h"
#include "platform/os/os.h"
#include "platform/os/paths.h"
#include "platform/printing/printouts.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_hotkeys.h"
#include "print/printer.h"
#include "print/selection.h"
#include "shell/prompts.h"
#include "store/field_values.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

using namespace kx::literals;

// Both bounds are inclusive and compared as decimals.
bool in_range(const Value& v, int lo, int hi) { return v.number() >= Decimal(lo) && v.number() <= Decimal(hi); }

// Two two-digit numbers, the second not below the first; nothing on Esc.
std::optional<std::pair<int, int>> ask_range(Session& s, const std::string& first, const std::string& second,
                                             int lo, int hi) {
  // The first number starts at lo and must lie in [lo, hi]. The second starts at hi and must lie
  // in [from, hi]. Example with 0 and 99: typing 10 first allows 10 to 99 for the second.
  auto a = ask_number(s, first, lo, 12, std::string("C"), "99", [lo, hi](const Value& v) { return in_range(v, lo, hi); });
  if (!a) return std::nullopt;
  const int from = *a;
  auto b = ask_number(s, second, std::max(from, hi), 12, std::string("C"), "99",
                      [from, hi](const Value& v) { return in_range(v, from, hi); });
  if (!b) return std::nullopt;
  return std::pair{from, *b};
}

// Opens the asset code table when it is not open and leaves it open. The search is a linear scan
// comparing each trimmed CODBEM with the code.
bool asset_code_exists(Session& s, const std::string& code) {
  WorkAreas& wa = s.part<WorkAreas>();
  if (!wa.area(table::AssetCodes)) (void)abertura(s, table::AssetCodes);
  Area* a = wa.area(table::AssetCodes);
  if (!a) return false;
  for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip())
    if (trim(text_field(*a, "CODBEM")) == code) return true;
  return false;
}

// The folder is ARQDEF's value passed through BAR_FORA; both the letter list and the letter path
// are built from it.
std::string program_folder(Session& s) { return BAR_FORA(var_text(s, "ARQDEF")); }

bool has_rural(Session& s) { return var_text(s, "TEMRURAL") == "S"; }

}  // namespace

std::optional<std::string> pega_carta(Session& s) {
  HotKeys& hot = s.part<HotKeys>();
  auto keys = hot.push("letter name");
  // F1 lists only names ending in .TXT (any case), without the extension, comma-joined. A new row
  // starts before one would pass 70 characters, for example "A, B" then "C" when adding C would
  // overflow.
  keys.bind(key::F1, [&s](HotKeyContext&) {
    std::vector<std::string> lines = {S("Cartas disponíveis:"_cp)};
    auto names = s.os().list(program_folder(s));
    std::string row;
    if (names.ok())
      for (const std::string& n : *names) {
        if (n.size() < 5 || cp850::upper(n.substr(n.size() - 4)) != ".TXT") continue;
        if (row.size() + n.size() + 2 > 70) {
          lines.push_back(row);
          row.clear();
        }
        row += (row.empty() ? "" : ", ") + n.substr(0, n.size() - 4);
      }
    lines.push_back(row.empty() ? std::string("Nenhuma carta") : row);
    (void)avisosn(s, lines, AskKind::Ok);
  });
  for (;;) {
    store_notices(s).bottom(S("Tecle F1 para ver as cartas disponíveis"_cp));
    auto name = ask_text(s, "Nome da Carta:", {}, 12, 10, std::string("C"), "@!");
    store_notices(s).bottom("");
    if (!name) return std::nullopt;
    std::string n = trim(*name);
    if (n.empty()) return std::nullopt;
    // A name without a dot gets ".TXT". The part before the last dot must pass valid_print_name,
    // and a '/' anywhere is refused; both refusals ask again.
    if (n.find('.') == std::string::npos) n += ".TXT";
    if (!valid_print_name(n.substr(0, n.rfind('.'))) || n.find('/') != std::string::npos) {
      mens(s, msg::kFramedBox, S("Carta não encontrada!"_cp));
      continue;
    }
    // The joined path goes through found_or before the existence check; a file that is not there
    // is told and the name is asked again.
    const std::string path = found_or(s.os(), join_path(program_folder(s), n));
    if (!file_exists(s.os(), path)) {
      mens(s, msg::kFramedBox, S("Carta não encontrada!"_cp));
      continue;
    }
    return path;
  }
}

bool ask_batch_questions(Session& s, int what, int pages, bool single) {
  BatchAnswers& a = s.part<BatchAnswers>();
  a = BatchAnswers{};
  // A Yes answer comes back as "S". Only then is the payment code range asked, from 0 to 99.
  if ((what == 1 || what == 2) && pages == 7) {
    a.only_payments = avisosn(s,
                              std::vector<std::string>{S(" Não - Imprime os Isentos/Trib Exclus. e Pagamentos "_cp),
                                                       S(" Sim - Imprime só Pagamentos podendo ser selecionado"_cp)}, AskKind::YesNo)
                          .text() == "S";
    if (a.only_payments) {
      auto r = ask_range(s, S("Imprime os pagamentos do código "_cp), S(" ao código "_cp), 0, 99);
      if (!r) return false;
      a.payment_from = r->first;
      a.payment_to = r->second;
    }
  }
  // Any answer but Yes means only some assets, and then both codes are asked.
  if ((what == 1 || what == 2) && pages == 8) {
    a.all_assets = avisosn(s,
                           std::vector<std::string>{" Sim - Imprime todos os bens       ",
                                                    S(" Não - Imprime só determinados bens"_cp)}, AskKind::YesNo)
                       .text() == "S";
    if (!a.all_assets) {
      // Each code is asked until it exists in the asset table or Esc is pressed, and the second
      // starts from the first code's value.
      auto code = [&s](const std::string& text, const std::string& initial) -> std::optional<std::string> {
        for (;;) {
          auto c = ask_text(s, text, initial, 2, 12, std::string("C"), "99");
          if (!c) return std::nullopt;
          const std::string t = trim(*c);
          if (asset_code_exists(s, t)) return t;
          mens(s, msg::kFramedBox, S("Código de bem inexistente: "_cp) + t);
        }
      };
      auto from = code(S("Imprime os Bens do código "_cp), "");
      if (!from) return false;
      auto to = code(S(" ao código "_cp), *from);
      if (!to) return false;
      a.asset_from = *from;
      a.asset_to = *to;
    }
  }
  switch (what) {
    case 8: {
      auto letter = pega_carta(s);
      if (!letter) return false;
      a.letter = *letter;
      break;
    }
    case 9: {
      ChoiceList c;
      c.captions = {" Todos os status   ", " do status   ao    "};
      c.helps = {"", ""};
      // 0 means the window was left; 2 asks the status range from 1 to 99. Choice 1 leaves both
      // bounds at their reset values.
      const int how = choose_in_window(s, c, 1, 9, 28, " Imprimir ");
      if (how == 0) return false;
      if (how == 2) {
        auto r = ask_range(s, "do status ", "ao ", 1, 99);
        if (!r) return false;
        a.status_from = r->first;
        a.status_to = r->second;
      }
      break;
    }
    // Only a single contributor is checked for rural activity, through TEMRURAL; a batch of
    // several goes on without asking.
    case 3:
      if (single && !has_rural(s)) {
        mens(s, msg::kFramedBox, "Contribuinte sem atividade rural");
        return false;
      }
      break;
    case 4:
    case 10: {
      if (what == 4 && single && !has_rural(s)) {
        mens(s, msg::kFramedBox, "Sem atividade rural para o Livro caixa");
        return false;
      }
      // escolhe_como is given 2 for item 4 and 1 for item 10, and its month range and flags are
      // copied as returned.
      auto r = escolhe_como(s, what == 4 ? 2 : 1);
      if (!r) return false;
      a.month_from = r->first;
      a.month_to = r->last;
      a.page_per_month = r->page_per_month;
      a.previous_balance = r->previous_balance;
      a.rural_summary = r->rural_summary;
      break;
    }
    case 5:
      // The vertical offset is asked only when QUEMOD is 3; otherwise it keeps its reset value.
      if (var_int(s, "QUEMOD") == 3) {
        auto n = ask_number(s, "Informe deslocamento vertical: ", 0, 12, std::string("C"), "99");
        if (!n) return false;
        a.vertical_offset = *n;
      }
      break;
    case 13: {
      auto who = ask_text(s, "Informe nome do Responsavel: ", {}, 40, 12, std::string("C"), "@!");
      if (!who) return false;
      a.responsible = trim(*who);
      break;
    }
    case 15:
      // Any answer but Yes asks for one user's name, which is stored trimmed and upper-cased.
      if (avisosn(s, S("Relatório de todos usuários?"_cp), AskKind::YesNo).text() != "S") {
        auto user = ask_text(s, S("Informe o nome do Usuário:"_cp), {}, 22, 12, std::string("C"), "@!");
        if (!user) return false;
        a.user = cp850::upper(trim(*user));
      }
      break;
    default:
      break;
  }
  return true;
}

}  // namespace kx
