/*
 * Runs the contributor register over a print batch. ask_settings puts the questions into a
 * RegisterSettings: label geometry and pitch on "NAO DOS" label paper, then order, month, status
 * and tax filters, then summary or complete form. print_register goes folder by folder: it reads
 * the batch's contributors into RegisterEntry values with register_entry, drops those
 * register_includes rejects, sorts the rest and hands them to a RegisterPrinter. Labels share one
 * printer across folders so they run on, while each list folder gets its own printer, finished
 * with its count. The print output is opened only when a folder first has something to print.
 */
#include "print/register_run.h"

#include <algorithm>
#include <map>

#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/var_reads.h"
#include "platform/ui/messages.h"
#include "print/printer.h"
#include "print/register.h"
#include "print/selection.h"
#include "shell/declaration.h"
#include "shell/prompts.h"
#include "store/field_values.h"
#include "store/folders.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

using namespace kx::literals;


}  // namespace


// Copies the fields of the row the area stands on. The status description is looked up by the
// ESTATUS code in `statuses` and stays blank when the code is absent. ESTATUS and QTD_QUOTA are
// narrowed to int through to_int64.
RegisterEntry register_entry(Area& a, const std::map<int, std::string>& statuses) {
  RegisterEntry e;
  e.cpf = text_field(a, "CPF");
  e.nome = text_field(a, "NOMECONTR");
  e.tipoend = text_field(a, "TIPOEND");
  e.endereco = text_field(a, "ENDERECO");
  e.numero = text_field(a, "NUMERO");
  e.complem = text_field(a, "COMPLEM");
  e.bairro = text_field(a, "BAIRRO");
  e.municipio = text_field(a, "MUNICIPIO");
  e.uf = text_field(a, "UF");
  e.cep = text_field(a, "CEP");
  e.telefo = text_field(a, "TELEFO");
  e.nascimento = date_field(a, "NASCIMENTO");
  e.estatus = static_cast<int>(number_field(a, "ESTATUS").to_int64());
  if (auto it = statuses.find(e.estatus); it != statuses.end()) e.status_text = it->second;
  e.imppgre = number_field(a, "IMPPGRE");
  e.qtd_quota = static_cast<int>(number_field(a, "QTD_QUOTA").to_int64());
  e.valorec = number_field(a, "VALOREC");
  e.senacesso = text_field(a, "SENACESSO");
  e.codacesso = number_field(a, "CODACESSO");
  e.marked = text_field(a, "IMPRE") == "S";
  return e;
}

namespace {

// Both bounds are inclusive and compared as Decimal; it serves as the validator of the status
// prompts.
bool in_range(const Value& v, int lo, int hi) { return v.number() >= Decimal(lo) && v.number() <= Decimal(hi); }

// A choice of a few lines in a framed box; 0 on Esc.
int box_choice(Session& s, const std::string& title, const std::vector<std::string>& lines) {
  // Help lines are blank, one per caption, so both lists have the same length; the window starts
  // on choice 1.
  ChoiceList c;
  c.captions = lines;
  c.helps.assign(lines.size(), std::string());
  return choose_in_window(s, c, 1, 9, 24, title);
}

// The questions of the register; false when one was cancelled.
bool ask_settings(Session& s, RegisterSettings& r, int paper) {
  // Label geometry is asked only on label paper with the "NAO DOS" model. Each answer is stored
  // back in its variable, so it becomes the next default. Label and page lines are raised to at
  // least 5: for example, 3 typed for LINETI becomes 5.
  if (paper == 1 && r.nao_dos) {
    const std::pair<const char*, std::string> geometry[] = {
        {"MARESQ", S("Informe a distância da margem esquerda "_cp)},
        {"INIFOL", S("Informe a distância do inicio da folha "_cp)},
        {"LINETI", S("Informe o número de linhas da etiqueta "_cp)},
        {"NRO_LIN", S("Informe o número de linhas da página   "_cp)}};
    int values[4];
    for (int i = 0; i < 4; ++i) {
      auto n = ask_number(s, geometry[i].second, var_int(s, geometry[i].first), 10, std::string("C"), "99");
      if (!n) return false;
      values[i] = i >= 2 ? std::max(*n, 5) : *n;
      s.vars().set(geometry[i].first, Value(values[i]));
    }
    r.margin = values[0];
    r.top = values[1];
    r.label_lines = values[2];
    r.page_lines = values[3];
    r.condensed = avisosn(s, "Reduz os caracteres para imprimir etiquetas?", AskKind::YesNo).text() == "S";
  } else if (paper == 1) {
    r.margin = 0;
    r.top = 0;
    r.label_lines = 6;
    r.page_lines = 60;
    r.condensed = true;
  }
  // Order and filters are asked only when several contributors are printed. A single contributor
  // keeps order 1 and the defaults that let every status and tax pass.
  if (r.several) {
    auto pad = [](std::string t) { return padr(t, 29); };
    const auto order = avisosn(s,
                              {pad(S("Informe a ordem de impressão"_cp)), pad("escolhendo um dos nros abaixo"),
                               pad("(1) por CPF"), pad("(2) pelo nome"), pad("(3) pelo Status"),
                               pad(S("(4) pelo Mês do Nascimento"_cp)), pad("(5) pelo valor do imposto"),
                               pad("(6) pelo valor cobrado"), pad(S("(7) Cancela a Impressão"_cp))}, AskKind::OneToSeven)
                          .number()
                          .to_int64();
    // Answer 7, or anything outside 1-6, cancels the whole run.
    if (order < 1 || order > 6) return false;
    r.order = static_cast<int>(order);
    if (order == 4) {
      auto months = escolhe_mes(s);
      if (!months) return false;
      // All twelve months, whether chosen as "all" or as the range 1 to 12, means no month filter
      // (0/0). A single month keeps first equal to last: March gives 3/3.
      if (months->first == 1 && months->last == 12 && !months->single) {
        r.month_from = r.month_to = 0;
      } else {
        r.month_from = months->first;
        r.month_to = months->last;
      }
    }
    const int status = box_choice(s, " Imprimir ", {" Todos os status ", " do status   ao "});
    if (status == 0) return false;
    if (status == 2) {
      // The "ao" bound is checked against the first one, so the range cannot run backwards. From
      // 5, the second prompt starts at 5 and refuses 4.
      auto from = ask_number(s, "do status ", 1, 12, std::string("C"), "99", [](const Value& v) { return in_range(v, 1, 99); });
      if (!from) return false;
      const int first = *from;
      auto to = ask_number(s, "ao ", first, 12, std::string("C"), "99",
                           [first](const Value& v) { return in_range(v, first, 99); });
      if (!to) return false;
      r.status_from = first;
      r.status_to = *to;
    }
    // The box index is used directly as the tax_filter code: 1 any, 2 exempt, 3 refund, 4 tax to
    // pay.
    const int tax = box_choice(s, " Imprimir ",
                               {" Independe o imposto ", " Apenas os isentos ", S(" Somente c/devolução "_cp),
                                " Somente c/Imposto "});
    if (tax == 0) return false;
    r.tax_filter = tax;
  }
  // Plain paper (2) offers summary or complete only for orders 1-3; orders 4-6 always print the
  // complete entry. Label paper always prints labels.
  if (paper == 2) {
    if (r.order <= 3) {
      const std::string a =
          mens_ask(s, msg::kFramedQuestion, "Selecione digitando nro (1) Cadastro resumido   (2) Cadastro completo  ", "12");
      if (a != "1" && a != "2") return false;
      r.form = a == "1" ? RegisterForm::Summary : RegisterForm::Complete;
    } else {
      r.form = RegisterForm::Complete;
    }
  } else {
    r.form = RegisterForm::Labels;
  }
  return true;
}

}  // namespace

// QUEMOD is clamped to 1 (labels) or 2 (paper). whom 1 is one contributor, 2 the marked ones, 4
// all folders, 5 a group; any other value is taken as the current folder.
bool print_register(Session& s, BatchSet& set) {
  const int paper = std::clamp(var_int(s, "QUEMOD"), 1, 2);
  RegisterSettings r;
  r.nao_dos = cp850::upper(var_text(s, "NOMEIMP")) == "NAO DOS";
  r.several = set.whom != 1;
  r.coverage = set.whom == 2   ? Coverage::Marked
               : set.whom == 4 ? Coverage::AllFolders
               : set.whom == 5 ? Coverage::Group
                               : Coverage::Folder;
  r.group = set.group;
  r.today = s.clock().today();
  const PrintJob& job = print_job(s);
  r.normal = job.strings.normal;
  r.condensed_pitch = job.strings.condensed;
  if (!ask_settings(s, r, paper)) return false;
  const std::map<int, std::string> statuses = status_texts(s);
  const std::string here = var_text(s, "ROTADOANO");
  // The closing count and page come only for lists of a whole folder, of every folder or of a
  // group. Labels, a single contributor and a marked selection finish without them.
  const bool whole = r.form != RegisterForm::Labels && r.several && r.coverage != Coverage::Marked;
  int printed = 0;
  bool stopped = false;
  // Labels run on over the folders; each folder's list has its own header
  // and count.
  std::unique_ptr<RegisterPrinter> labels;
  for (BatchFolder& f : set.folders) {
    if (stopped) break;
    // On all folders each folder is entered first. A folder that cannot be entered is skipped, as
    // is one whose contributor table cannot be had.
    if (set.whom == 4 && !mudadir(s, f.path).ok()) continue;
    Area* a = contributor_table(s);
    if (!a) continue;
    std::vector<RegisterEntry> entries;
    // All folders take every undeleted row. Otherwise the batch's CPFs are sought one by one under
    // index 1, and the previous index is restored afterwards; CPFs not found are left out.
    if (set.whom == 4) {
      for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip())
        if (!a->deleted()) entries.push_back(register_entry(*a, statuses));
    } else {
      const std::size_t order = a->order();
      (void)a->set_order(1);
      for (const std::string& cpf : f.cpfs)
        if (a->seek(Value(cpf)).ok() && a->found()) entries.push_back(register_entry(*a, statuses));
      (void)a->set_order(order);
    }
    std::erase_if(entries, [&r](const RegisterEntry& e) { return !register_includes(e, r); });
    // A folder with no entries left prints nothing and does not open the output.
    if (entries.empty()) continue;
    sort_register(entries, r.order);
    // The output opens with the first contributor to print.
    PrintJob& out = print_job(s);
    // The output is prepared only when it is not open yet; if prep_imp fails, the run stops.
    if (!out.open() && !prep_imp(s)) {
      stopped = true;
      break;
    }
    RegisterSettings folder_settings = r;
    // Each folder's copy of the settings names the folder for the header: the folder's path on all
    // folders, else ROTADOANO.
    folder_settings.folder = set.whom == 4 ? f.path : here;
    std::unique_ptr<RegisterPrinter> list;
    RegisterPrinter* printer = nullptr;
    // The label printer is made for the first folder with entries and then kept, so its row
    // carries over and later folders' settings do not reach it.
    if (r.form == RegisterForm::Labels) {
      if (!labels) labels = std::make_unique<RegisterPrinter>(*out.out, folder_settings);
      printer = labels.get();
    } else {
      list = std::make_unique<RegisterPrinter>(*out.out, folder_settings);
      printer = list.get();
    }
    // Counting the difference keeps the total right for the shared label printer, whose printed()
    // keeps growing across folders.
    const int before = printer->printed();
    for (const RegisterEntry& e : entries) {
      // A failed print, or a stop reported by pareimp, ends every folder, and the current list or
      // labels are left unfinished.
      if (!printer->print(e).ok() || pareimp(s)) {
        stopped = true;
        break;
      }
    }
    if (list && !stopped) (void)list->finish(whole);
    printed += printer->printed() - before;
  }
  if (labels && !stopped) (void)labels->finish(false);
  // The return to ROTADOANO happens even after a stop.
  if (set.whom == 4) (void)mudadir(s, here);  // back to the folder in hand; a failure is told
  // The empty-selection message is shown only when nothing printed and the run was not stopped.
  if (printed == 0 && !stopped) mens(s, msg::kFramedBox, S("Não houve contribuinte nas condições escolhidas"_cp));
  return !stopped;
}

}  // namespace kx
