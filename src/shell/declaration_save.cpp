// The save of the declaration: the time spent banked (VETEMPO), the whole
// save (SALVATUDO: the values kept within their fields, the declaration's
// size, the DARF counters, the write-back, the usage log and the automatic
// sending of a final save), the intermediate save, the save of one table,
// the completion of a save cut short, and the save mode (item 26).
#include <algorithm>

#include "platform/core/cp850.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_pick_list.h"
#include "platform/ui/windows.h"
#include "shell/declaration_internal.h"
#include "shell/program.h"
#include "store/declaration_copy.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/area.h"

namespace kx {
using namespace declaration_detail;

namespace {

using namespace kx::literals;

void log_usage(Session& s, std::int64_t began) {
  if (!report_status(s, abertura(s, table::UsageLog))) return;
  Area* a = areas(s).area(table::UsageLog);
  if (a && add_rec_in(s, a, 5).ok()) {
    auto clock_text = [](std::int64_t t) { return TimeOfDay{static_cast<int>(t % 86400)}.hhmmss(); };
    const std::int64_t now = stamp(s);
    const Status st = a->replace({{"NOMEAG", Value(text(s, "NOMEAG"))},
                                  {"CPF", Value(text(s, "CPF"))},
                                  {"NOMECONTR", Value(text(s, "NOMECONTR"))},
                                  {"DATAUSO", Value(s.clock().today())},
                                  {"INIUSO", Value(clock_text(began))},
                                  {"FIMUSO", Value(clock_text(now))},
                                  {"TEMUSO", Value(clock_text(std::min<std::int64_t>(now - began, 86399)))}});
    (void)a->unlock();  // the write's failure is told next
    (void)report_status(s, st);
  }
  (void)areas(s).close(table::UsageLog);
}

// The summary values kept within their fields.
void clamp_summary(Session& s) {
  Vars& v = vars(s);
  if (v.has("INDGAS")) {
    Decimal g = v.get("INDGAS").number();
    if (g > Decimal(999)) g = Decimal(999);
    if (g < Decimal::of(-9999, 2)) g = Decimal::of(-9999, 2);
    v.set("INDGAS", Value(g));
  }
  if (v.has("SALDO") && v.get("SALDO").number() < Decimal::of(-9999999999, 2))
    v.set("SALDO", Value(Decimal::of(-9999999999, 2)));
}

// VETAMHO: the declaration's size, work copies 21 to 34.
void vetamho(Session& s) {
  std::int64_t size = 0;
  for (int n = table::work_copy(1); n <= table::work_copy(14); ++n)
    if (Area* a = areas(s).area(n))
      size += static_cast<std::int64_t>(a->record_size()) * a->reccount() + static_cast<std::int64_t>(a->header_size()) + 1;
  if (vars(s).has("TAM_USO")) vars(s).set("TAM_USO", Value(std::min<std::int64_t>(size, 999999)));
}

// After a final save: the usage logged, the automatic sending (every save
// 1, or only the status chosen 2), the copies closed.
void after_final_save(Session& s, std::int64_t began) {
  log_usage(s, began);
  const int how = number(s, "OPTTRAN");
  if (how == 1 || (how == 2 && number(s, "ESTATUS") == number(s, "SOESTE"))) {
    store_notices(s).bottom("Transferindo os dados para o programa da Receita....");
    if (const auto* send = find_part(s, part::kSend)) (*send)(s);
    else mens(s, msg::kFramedQuietBox, not_available_text());
    store_notices(s).bottom("");
  }
  close_work_copies(s);
}

}  // namespace

namespace declaration_detail {

bool locked_status(Session& s) {
  const int lock = number(s, "STATRAVA");
  return lock != 0 && number(s, "ESTATUS") == lock;
}

// Never a second twice, across midnight too, at most 999999.
void vetempo(Session& s) {
  Vars& v = vars(s);
  const std::int64_t now = stamp(s);
  const std::int64_t start = v.get("INI_DECLA").number().to_int64();
  if (!v.get("SEMHORA").logical() && now > start) {
    const std::int64_t total = std::min<std::int64_t>(999999, number(s, "TEM_USO") + (now - start));
    v.set("TEM_USO", Value(total));
  }
  v.set("INI_DECLA", Value(now));
}

bool salvatudo(Session& s, bool final, std::int64_t began) {
  const std::string cpf = text(s, "CPF");
  if (cpf.empty()) {
    mens(s, msg::kBox, "Sem CPF: nada foi salvo");
    return false;
  }
  if (final) window_line(s, 5, S("Salvando as informações"_cp));
  else mens(s, msg::kKept, S("Salvando as informações"_cp));
  vetempo(s);
  calc_part(s, CalcWhat::Summary);
  clamp_summary(s);
  vetamho(s);
  darf_counters(s);
  // Rural copies left without an activity (a reload cut short) are made
  // again from the folder, which holds what they held.
  Status st;
  if (text(s, "TEMRURAL") == "S" && loaded_activity(s).empty())
    st = reload_rural(s, cpf, text(s, "ATV_BRASIL").empty() ? "S" : text(s, "ATV_BRASIL"),
                      "Aguardando outro Terminal carregar dados...");
  if (st.ok()) st = store_fields(s, table::Contributors, cpf);
  if (st.ok()) st = store_fields(s, table::Summary, cpf);
  if (st.ok())
    st = write_back(s, cpf, loaded_activity(s), WriteBack{.final = final, .rural = text(s, "TEMRURAL") == "S"});
  if (!final) close_kept_window(s);
  if (!st.ok()) {
    // Nothing is lost: the declaration stays open and its copies hold it.
    report_status(s, st);
    return false;
  }
  vars(s).set("SEM_SALV", Value(stamp(s)));
  if (final) after_final_save(s, began);
  return true;
}

void sal_dec(Session& s, std::int64_t began) {
  if (locked_status(s)) {
    mens(s, msg::kBox, S("Declaração com Status de proteção contra alteração.Logo não é permitido salvar qualquer modificação!"_cp));
    return;
  }
  if (number(s, "TEMP_SAL") != 99) (void)salvatudo(s, false, began);
}

}  // namespace declaration_detail

void complete_interrupted_save(Session& s) {
  Status st = complete_pending_save(s, [](Session& x, const std::string& cpf) {
    mens(x, msg::kKept, S("Concluindo a gravação interrompida do CPF "_cp) + cpf + "...");
  });
  close_kept_window(s);
  if (st.code() == StatusCode::Busy && st.message().find("superseded") != std::string::npos) {
    auto rec = read_session_record(s);
    (void)avisosn(s, {S("A gravação interrompida do CPF "_cp) + (rec.ok() && *rec ? (*rec)->cpf : std::string()) +
                          S(" foi substituída por outra posterior;"_cp),
                      S("F4 recupera o que foi digitado nela."_cp)}, AskKind::Ok);
  } else if (!st.ok()) {
    report_status(s, st);
  }
}

bool salva_parc(Session& s, int n) {
  if (locked_status(s)) return false;  // a locked declaration is never written
  const std::string cpf = text(s, "CPF");
  Status st = cpf.empty() ? Status(StatusCode::Invalid, "save", "", 0, "no contributor")
                          : write_back(s, cpf, loaded_activity(s), WriteBack{.only = n});
  if (!st.ok()) report_status(s, st);
  return st.ok();
}

void time_spent(Session& s) { vetempo(s); }

MenuOutcome tip_grav(Session& s) {
  Vars& v = vars(s);
  const std::vector<std::string> choices{S("Automático"_cp), "Manual (Alt W)", S("Só no Final"_cp)};
  Windows& w = s.part<Windows>();
  w.define(12, number(s, "COR_TEL1"), number(s, "COR_TEL2"), number(s, "COR_TEL2"), 8, 30, 12, 50, 2);
  w.open(12);
  PickListOptions opts;
  opts.area = Rect{9, 31, 11, 49};
  const int minutes_now = number(s, "TEMP_SAL");
  opts.start = minutes_now == 0 ? 2 : minutes_now >= 99 ? 3 : 1;
  const int chosen = pick_list(console_of(s), choices, opts);
  w.close(12);
  if (chosen == 0) return MenuOutcome::Stopped;
  if (chosen == 1) {
    const int proposed = minutes_now == 0 || minutes_now >= 99 ? 15 : minutes_now;
    v.declare("NRO_PERG", Value(proposed));
    MensArgs m;
    m.style = msg::kFramedPrompt;
    m.text = "Gravar a cada    minutos";
    m.letters = "NRO_PERG";
    m.width = 2;
    m.picture = "99";
    m.valid = [](const Value& x) { return x.number() >= Decimal(1) && x.number() <= Decimal(98); };
    const Value n = mens(s, m);
    const bool esc = console_of(s).last_key() == key::Esc;
    v.release("NRO_PERG");
    if (esc) return MenuOutcome::Stopped;
    v.set("TEMP_SAL", Value(static_cast<int>(n.number().to_int64())));
  } else {
    v.set("TEMP_SAL", Value(chosen == 2 ? 0 : 99));
  }
  v.set("COMO_SAL", Value(chosen));
  return MenuOutcome::Done;
}

}  // namespace kx
