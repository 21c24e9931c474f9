/*
 * Declares the main menu bar as static data: seven pull-downs whose items carry an id, caption,
 * help text, step bits and an optional check. create_main_menu builds the bar from that
 * declaration in the CORMENU colours, then monta_itens clamps the print-selection variables. It
 * fills items 41-47, declared only as "&1-" to "&7-" prefixes, with captions taken from the
 * session's lists, and mirrors them into ITEM1..ITEM7. Items 61, 62, 73 and 74 get their captions
 * from the caption functions here, which read OPTTRAN, SOESTE and XDRIVE. pulldown_of answers
 * which pull-down holds an item.
 */
#include "shell/main_menu.h"

#include <algorithm>

#include "platform/core/cp850.h"
#include "platform/term/keys.h"
#include "platform/core/session.h"
#include "platform/core/text.h"

namespace kx {
namespace {

using namespace kx::literals;

// The numeric variable truncated to int through to_int64.
int number(Session& s, std::string_view name) { return static_cast<int>(s.vars().n(name).to_int64()); }

// The variable clamped into lo..hi and stored back.
int clamp_var(Session& s, std::string_view name, int lo, int hi) {
  // The clamped value is stored back even when it was already in range, so QUEIMP 20 is written
  // back as 15.
  const int v = std::clamp(number(s, name), lo, hi);
  s.vars().set(name, Value(v));
  return v;
}

const std::string& list_text(Session& s, std::string_view list, int index) {
  return s.vars().at(list, index).text();
}

// Declares ITEMn on its first use and only sets it afterwards, so repeated calls keep a single
// variable.
void set_item_var(Session& s, int n, const std::string& caption) {
  const std::string name = "ITEM" + std::to_string(n);
  if (!s.vars().has(name)) s.vars().declare(name, Value(caption));
  else s.vars().set(name, Value(caption));
}

}  // namespace

// "SIM" only when OPTTRAN is exactly 1; any other value, 0 included, shows "NAO".
std::string auto_send_caption(Session& s) {
  return S("&Automático ao salvar "_cp) + (number(s, "OPTTRAN") == 1 ? "SIM" : "NAO");
}
// The SOESTE status goes through strzero with a width of 2.
std::string status_send_caption(Session& s) {
  return "apenas as com stat&us  " + strzero(s.vars().n("SOESTE"), 2);
}
// The drive letter of XDRIVE followed by a colon, for example "A:" when XDRIVE holds "A".
std::string compress_all_caption(Session& s) { return "&Compacta todos no " + s.vars().c("XDRIVE") + ":"; }
std::string uncompress_all_caption(Session& s) { return "&Descompacta todos do " + s.vars().c("XDRIVE") + ":"; }

int pulldown_of(int id) {
  // find writes the pull-down number into p only on a match, so p starts at 0 and an unknown id
  // returns 0.
  int p = 0;
  return main_menu_decl().find(id, &p) ? p : 0;
}

// Which list gives the paper and pages captions depends on QUEIMP. For QUEIMP 1-4, QUEMOD is
// forced to 1; pages come from NOMEPAGR (QUEPAG 1-11) for 1-2, NOMEPRUR (QUEPAG 1-3) for 3, and
// MODOUNI for 4. From 5 up, QUEPAG is 1 and the paper list depends on QUEIMP. For example, QUEIMP
// 12 with QUEMOD 5 stores QUEMOD 2, with paper MODOETI entry 2 and pages MODOUNI entry 1.
void monta_itens(Session& s, MenuBar& bar) {
  const int queimp = clamp_var(s, "QUEIMP", 1, 15);
  std::string paper, pages;
  if (queimp <= 4) {
    s.vars().set("QUEMOD", Value(1));
    paper = list_text(s, "MODO1OP", 1);
    if (queimp <= 2) {
      pages = list_text(s, "NOMEPAGR", clamp_var(s, "QUEPAG", 1, 11));
    } else if (queimp == 3) {
      pages = list_text(s, "NOMEPRUR", clamp_var(s, "QUEPAG", 1, 3));
    } else {
      s.vars().set("QUEPAG", Value(1));
      pages = list_text(s, "MODOUNI", 1);
    }
  } else {
    s.vars().set("QUEPAG", Value(1));
    pages = list_text(s, "MODOUNI", 1);
    switch (queimp) {
      case 5: paper = list_text(s, "MODO1OP", clamp_var(s, "QUEMOD", 1, 3)); break;
      case 12: paper = list_text(s, "MODOETI", clamp_var(s, "QUEMOD", 1, 2)); break;
      case 14: paper = list_text(s, "MODETID", clamp_var(s, "QUEMOD", 1, 4)); break;
      // Any QUEIMP from 6 to 15 other than 12 and 14 uses the first entry of NOMCONT, with QUEMOD
      // reset to 1.
      default:
        s.vars().set("QUEMOD", Value(1));
        paper = list_text(s, "NOMCONT", 1);
    }
  }
  const int quecon = clamp_var(s, "QUECON", 1, 5);
  const int vias = clamp_var(s, "NRO_VIAS", 1, 9);
  // NRO_VIAS is also kept as text in VIAS_CAR, for example "3" when it is 3.
  s.vars().set("VIAS_CAR", Value(std::to_string(vias)));
  const std::string captions[7] = {"&1-" + list_text(s, "ALISTIMP", queimp),
                                   "&2-" + paper,
                                   "&3-" + pages,
                                   "&4-" + list_text(s, "NOMECON", quecon),
                                   S("&5-Seleção Impressora"_cp),
                                   "&6-Configura NAO DOS",
                                   "&7-Vias " + std::to_string(vias)};
  // Caption i is written to ITEM(i+1) and to bar item 41+i. A bar that lacks the item still gets
  // the variable set.
  for (int i = 0; i < 7; ++i) {
    set_item_var(s, i + 1, captions[i]);
    if (MenuItem* it = bar.item(41 + i)) it->caption = captions[i];
  }
}

// Built once, on the first call, as a function-local static; every later call returns the same
// object. Contributors is another name for WithoutContributors, so items carrying it close table 9
// around their action. sep is a default MenuCommand, used as a separator line.
const MenuDecl& main_menu_decl() {
  using namespace main_step;
  constexpr MenuSteps Contributors = WithoutContributors;
  const MenuCommand sep{};
  static const MenuDecl menu{
      kMainMenu,
      {{" Dec&laração  "_cp,
        {{.id = 11, .caption = "&Declaração"_cp, .help = "Inicia ou modifica uma declaração"_cp},
         {.id = 12, .caption = "&Lancamentos", .help = "Prepara todos os lançamentos em um so local."_cp},
         {.id = 13, .caption = "&Conferência"_cp, .help = "Confere uma declaração antes de gerar o disquete"_cp},
         {.id = 14, .caption = "&Agenda", .help = "Agenda de compromissos."},
         {.id = 15, .caption = "&Pastas", .help = "Seleciona o Drive e a Pasta onde a declaração ficara"_cp},
         {.id = 16, .caption = "&Exclusão"_cp, .help = "Elimina um contribuinte do banco de dados"},
         {.id = 17, .caption = "&Importação"_cp, .help = "Importa os dados de declarações do ano anterior "_cp,
          .steps = Contributors | Background},
         sep,
         {.id = 18, .caption = "&Terminar", .help = "Sai do programa reorganizando os dados da pasta atual",
          .shortcut = key::AltT}}},
       {"O&pções"_cp,
        {{.id = 21, .caption = "&Area de trabalho",
          .help = "Seleciona drive e a pasta para guardar dados temporários"_cp, .steps = OfficeSettings},
         {.id = 22, .caption = "&Trans.declaração"_cp, .help = "Transfere a declaração de uma pasta para outra"_cp,
          .steps = OfficeSettings},
         {.id = 24, .caption = "&Mudar as cores",
          .help = "Seleciona as opções de ajustes nas cores e tonalidades do vídeo"_cp,
          .steps = OfficeSettings | RebuildBar | Background},
         {.id = 25, .caption = "&Valores a Cobrar", .help = "Cadastra os valores para o cálculo do custo da declaração"_cp,
          .steps = OfficeSettings},
         {.id = 26, .caption = "&Gravar os dados", .help = "Quando e como o programa deve salvar os dados",
          .steps = OfficeSettings, .office_fields = {"COMO_SAL", "TEMP_SAL", "TEMP_DES"}},
         {.id = 27, .caption = "Status &Declaração"_cp, .help = "Cadastra ou altera o status ou o número dos recibos"_cp,
          .steps = OfficeSettings},
         {.id = 28, .caption = "Cadastro &SELIC", .help = "Cadastra ou altera o valor da SELIC", .steps = OfficeSettings},
         {.id = 29, .caption = "&Reindexar Dados", .help = "Refaz os índices e reinicia o banco de dados"_cp,
          .steps = OfficeSettings},
         {.id = 30, .caption = "Mudar C&PF", .help = "Modifica ou altera o CPF da declaração inteira"_cp,
          .steps = OfficeSettings},
         {.id = 31, .caption = "&Copia Declaração"_cp, .help = "Copia uma declaração ou parte dela para outra"_cp,
          .steps = OfficeSettings},
         {.id = 32, .caption = "E&xporta Arquivo", .help = "Exporta arquivos no formato TXT para uso em outros locais",
          .steps = OfficeSettings},
         {.id = 33, .caption = "&Boletos", .help = "Configura,prepara ou gera um boleto para a cobranca",
          .steps = OfficeSettings},
         {.id = 34, .caption = "&E-mail", .help = "Configura,prepara ou gera um email", .steps = OfficeSettings},
         {.id = 35, .caption = "Ver Atuali&zação"_cp, .help = "Verifica se existe atualizações na versão atual"_cp,
          .steps = OfficeSettings, .office_fields = {"VER_ATUAL"}}}},
       {"Selecã&o"_cp,
        {{.id = 41, .caption = "&1-", .help = "Selecione O QUE será impresso."_cp, .steps = PrintCaptions},
         {.id = 42, .caption = "&2-", .help = "Selecione o tipo de papel a ser utilizado.", .steps = PrintCaptions},
         {.id = 43, .caption = "&3-", .help = "Selecione a página ou páginas a ser(em) impressa(s)."_cp,
          .steps = PrintCaptions},
         {.id = 44, .caption = "&4-", .help = "Escolha quantos contribuinte(s) serão impressos."_cp,
          .steps = PrintCaptions},
         {.id = 45, .caption = "&5-Seleção Impressora"_cp,
          .help = "Seleciona impressora e redirecionamento de impressão."_cp, .steps = PrintCaptions},
         {.id = 46, .caption = "&6-Configura NAO DOS", .help = "Como usar a impressora NAO-DOS", .steps = PrintCaptions},
         {.id = 47, .caption = "&7-Vias ", .help = "Informe o número de vias a ser(em) impressa(s)."_cp,
          .steps = PrintCaptions}}},
       {"&Impressão"_cp,
        {{.id = 51, .caption = "&Impressão"_cp, .help = "Inicia a Impressão conforme a seleção"_cp},
         sep,
         {.id = 52, .caption = "imp &Não Dos"_cp, .help = "Imprime o arquivo gerado anteriormente na impressão NAO-DOS"_cp,
          .check = check_print_file},
         {.id = 53, .caption = "&Cartas", .help = "Edita cartas ou texto para serem enviadas aos clientes"}}},
       {"&Env Receita",
        {{.id = 63, .caption = "&Somente um contribuinte", .help = "Seleciona um CPF para transferir para a receita",
          .check = check_send_one},
         {.id = 64, .caption = "os &Cpfs selecionados ", .help = "Envia para a receita os CPF selecionados",
          .check = check_send_many},
         {.id = 65, .caption = "&Todos os CPFs da pasta atual", .help = "Transfere todos os CPF dessa pasta",
          .check = check_send_many},
         sep,
         {.id = 61, .caption_of = auto_send_caption, .help = "Transfere para a receita ao terminar a declaração"_cp,
          .steps = SettingCaptions},
         {.id = 62, .caption_of = status_send_caption,
          .help = "Tranfere p/receita ao terminar só aquelas com o Estatus selecionado"_cp, .steps = SettingCaptions},
         sep,
         {.id = 66, .caption = "&Muda ou não Status"_cp,
          .help = "Permite o programa mudar o Status após a transferência."_cp},
         {.id = 67, .caption = "&Local do programa da Receita",
          .help = "Seleciona a pasta onde foi instalado o Programa da receita", .check = check_authority_folder_note},
         {.id = 68, .caption = "&Recupera Declaração do IRPF "_cp,
          .help = "Recupera as declarações sumidas no programa da Receita"_cp}}},
       {"&Backup",
        {{.id = 71, .caption = "&Fazer a cópia    "_cp,
          .help = "Faz a cópia de segurança dos arquivos em uma determinada pasta"_cp, .steps = Contributors},
         {.id = 73, .caption_of = compress_all_caption, .help = "Faz a cópia do bancos de dados de TODAS AS PASTAS"_cp,
          .steps = Contributors | SettingCaptions | Background, .check = check_backup_drive},
         {.id = 75, .caption = "C&ompacta uma Pasta", .help = "Copia compactando apenas uma PASTA selecionada",
          .steps = Contributors | Background},
         sep,
         {.id = 72, .caption = "&Recuperar a cópia"_cp,
          .help = "Recupera a cópia de segurança dos arquivos de uma pasta"_cp, .steps = Contributors},
         {.id = 74, .caption_of = uncompress_all_caption,
          .help = "Recupera a cópia do bancos de dados de TODAS AS PASTAS"_cp,
          .steps = Contributors | SettingCaptions | Background, .check = check_backup_drive},
         {.id = 76, .caption = "D&escompacta uma Pasta",
          .help = "Recupera dados descompactando apenas uma PASTA selecionada.", .steps = Contributors | Background},
         sep,
         {.id = 77, .caption = "I&nforma o Compactador", .help = "Informa qual programa vai usar para compactar.",
          .office_fields = {"PROCESSA", "PROGCOMP"}},
         {.id = 78, .caption = "&Informa o processador", .help = "Informa o tipo do processador desse computador.",
          .office_fields = {"PROCESSA", "PROGCOMP"}}}},
       {"&Sair", {{.id = 91, .caption = "Sai&r ", .help = "Sai do programa ", .shortcut = key::AltR}}}}};
  return menu;
}

// monta_itens must follow build_menu_bar, because it overwrites the bare "&1-" to "&7-" captions
// of items 41-47 on the built bar.
MenuBar create_main_menu(Session& s) {
  MenuBar bar = build_menu_bar(s, main_menu_decl(), MenuColours::from_spec(s.vars().c("CORMENU")));
  monta_itens(s, bar);
  return bar;
}

}  // namespace kx
