// The catalogue of the declaration's screens and of the windows opened over
// them: frames, titles, labels, drawn values and fields in reading order.
// Places count from the window's origin (its top-left corner, the frame).
#include "entry/screens.h"

#include <span>

#include "domain/tax_year.h"
#include "platform/core/cp850.h"

namespace kx {

using namespace kx::literals;

// The index line listing the screens by number.
const char* const kScreenIndexLine =
    "1=PJ 2=PF 3=Ise 4=Pgto 5=Bem 6=Iden 7=Cal 8=GCap 9=RVar 10=Balan 11=notas 12=TLM";

namespace {

// A money picture. @E swaps the decimal and thousands marks, @Z blanks a zero, and the mask takes
// 14 columns.
constexpr std::string_view kMoney = "@Ez 999,999,999.99";
// Every digit of a money field (N 12,2) in 13 columns where 14 do not fit:
// only the thousands are set apart.
constexpr std::string_view kMoney13 = "@Ez 999999,999.99";
// @R shows the literal dots and dashes without storing them in the value.
constexpr std::string_view kCpf = "@R 999.999.999-99";
constexpr std::string_view kCnpj = "@R 99.999.999/9999-99";
constexpr std::string_view kReceipt = "@R 9999999999-99";
constexpr std::string_view kPhone = "@R #9999-9999";
// The condition that gates the estate window's fields, so they are only open on a final
// declaration.
constexpr std::string_view kFinal = "VAR_IS(DECFINAL,S)";

// Screen 3, page 1: the exempt lines, typed or drawn at column 65.
ScreenDecl exempt_page1() {
  // Screen 3, item 31, variant 0, framed from row 1 to 23 and column 0 to 79.
  ScreenDecl d{3, 31, 0, "RENDIMENTOS ISENTOS E NÃO TRIBUTÁVEIS"_cp, 1, 0, 23, 79, 0,
               "Alt H=Help Alt I=Índice Próxima página  ALT F6 Aux. Rend"_cp};
  const std::string_view labels[] = {
      "01.Bolsa de Estudo que não representa vantagem ou serviço"_cp,
      "02.Capital ou prêmio de seguro pago por morte ou invalidez"_cp,
      "03.Indenizações por rescisão ou acidentes de trabalho,PDV, FGTS"_cp,
      "04.Lucro venda bens de peq.valor,ou único imóvel, redução ganho"_cp,
      "05.Lucros e dividendos recebidos pelo titular e dependentes   *"_cp,
      "06.Parcela isenta da reserva remunerada/aposent.Maior 65 anos *"_cp,
      "07.Pensão,aposentadoria ou reforma  moléstia grave/invalidez  *"_cp,
      "08.Rendimentos de caderneta de poupança e letras hipotecárias"_cp,
      "09.Rendimentos de Sócio ou Titular de ME/EPP exceto ProLabor  *"_cp,
      "10.Transferência patrimonial  - doações e heranças            *"_cp,
      "11.Parcela isenta correspondente à atividade rural"_cp,
      "12.IR de anos anteriores compensado judicialmente nesse ano"_cp,
      "13.75% rend. recebido por servidor no exterior convertido R$  *"_cp,
      "14.Incorporação de reservas ao capital/Bonificação em ações   *"_cp,
      "15.Bolsa de estudo recebida como doação por Medico residente  *"_cp,
      "16.Benefícios indiretos voluntario FIFA na org. copa 2014     *"_cp,
      "17.Transferência patrimonial- meações,dissolução soc.conjugal *"_cp,
      "18.Ganhos liquido em mercado a vista na bolsa até 20mil ao mes*"_cp,
      "19.Ganhos liquido em ouro, ativo financeiro até 20mil ao mes  *"_cp,
      "20.Recuperação de prejuízos em Renda Variável"_cp,
  };
  // One variable per label, in the same order. Index i is line i+1.
  static const char* const vars[] = {"I3_01", "I3_02", "I3_03", "I3_04", "I3_05", "I3_06", "I3_07",
                                     "I3_08", "I3_09", "I3_10", "I3_11", "I3_12", "I3_13", "I3_14",
                                     "I3_15", "I3_16", "I3_17", "I3_18", "I3_19", "I3_20"};
  for (int i = 0; i < 20; ++i) {
    d.labels.push_back({i + 1, 1, labels[i]});
    const int line = i + 1;
    if (line == 1 || line == 2 || line == 3 || line == 8 || line == 12)
      d.fields.push_back({line, 65, vars[i], kMoney, "", "", "CALC(3,1);CALC(7,0)"});
    else if (line == 4)
      d.fields.push_back({line, 65, vars[i], kMoney, "", "GANHO_ISENTO", "CALC(3,1);CALC(7,0)"});
    else
      d.values.push_back({line, 65, vars[i], kMoney});
  }
  d.labels.push_back({21, 1, "(itens com * lancar na tela 1)   Sub-total"});
  // The page subtotal, carried again to row 1 of page 2.
  d.values.push_back({21, 65, "I13_44A", kMoney});
  return d;
}

// Screen 3, page 2: the rest of the exempt lines and the exclusive taxation.
ScreenDecl exempt_page2() {
  // Same screen and frame as page 1, as item 32.
  ScreenDecl d{3, 32, 0, "RENDIMENTOS ISENTOS E NÃO TRIBUTÁVEIS - continuação"_cp, 1, 0, 23, 79, 0,
               "Alt H=Help Alt I=Índice Próxima página  ALT F6 Aux. Rend"_cp};
  d.labels = {
      {1, 1, "Transporte da página anterior de isentos"_cp},
      {2, 1, "21.Rendimentos bruto até 60% transp. carga,trator,terraplan."_cp},
      {3, 1, "22.Rendimentos bruto até 40% transporte de passageiros"_cp},
      {4, 1, "23.Restituição do imposto de renda de anos anteriores"_cp},
      {5, 1, "24.Outros"},
      {6, 1, "25.Demais Rendimentos isentos dos dependentes                 *"},
      {7, 1, "Total dos rendimentos isentos e não tributáveis"_cp},
      {9, 1, "RENDIMENTOS SUJEITOS A TRIBUTAÇÃO EXCLUSIVA NA FONTE"_cp},
      {10, 1, "01.Décimo terceiro salário"_cp},
      {11, 1, "02.Ganhos de capital na alienação de bens e ou direitos"_cp},
      {12, 1, "03.Ganhos líquidos em renda variável(bolsa,mercadorias,futuros)"_cp},
      {13, 1, "04.Rendimentos de aplicações financeiras"_cp},
      {14, 1, "05.Rendimentos recebidos acumuladamente"},
      {15, 1, "06.Outros"},
      {16, 1, "Dependentes"},
      {17, 1, "07.Décimo terceiro salário"_cp},
      {18, 1, "08.Rendimentos recebidos acumuladamente"},
      {19, 1, "09.Outros"},
      {20, 1, "Total dos rendimentos sujeitos a tributação exclusiva"_cp},
  };
  // Drawn only: the carried page 1 subtotal, the totals I13_44 and I13_45, and the amounts
  // computed elsewhere.
  d.values = {{1, 65, "I13_44A", kMoney}, {6, 65, "I3_25", kMoney},  {7, 65, "I13_44", kMoney},
              {10, 65, "I4_01", kMoney},  {11, 65, "I4_02", kMoney}, {12, 65, "I4_03", kMoney},
              {14, 65, "I4_06", kMoney},  {17, 65, "I4_07", kMoney}, {18, 65, "I4_08", kMoney},
              {20, 65, "I13_45", kMoney}};
  // The three descriptions at column 11 (@S53 scrolls them in 53 columns) share their rows with
  // I3_24, I4_05 and I4_09. These are the descriptions and amounts that fcalpoupa() rebuilds and
  // fills.
  d.fields = {
      {2, 65, "I3_21", kMoney, "", "", "CALC(3,1);CALC(7,0)"},
      {3, 65, "I3_22", kMoney, "", "", "CALC(3,1);CALC(7,0)"},
      {4, 65, "I3_23", kMoney, "", "", "CALC(3,1);CALC(7,0)"},
      {5, 11, "I3_OUTI", "@S53"},
      {5, 65, "I3_24", kMoney, "", "", "CALC(3,1);CALC(7,0)"},
      {13, 65, "I4_04", kMoney, "", "", "CALC(3,1);CALC(7,0)"},
      {15, 11, "I4_05D", "@S53"},
      {15, 65, "I4_05", kMoney, "", "", "CALC(3,1);CALC(7,0)"},
      {19, 11, "I4_09D", "@S53"},
      {19, 65, "I4_09", kMoney, "", "", "CALC(3,1);CALC(7,0)"},
  };
  return d;
}

// The exempt capital-gain window over page 1 (the check of line 04).
ScreenDecl exempt_gain_window() {
  // Rows 5 to 12, columns 13 to 78, over page 1.
  ScreenDecl d{3, 30, 0, "Ganho de capital isento"_cp, 5, 13, 12, 78, 2};
  // Typed amounts go in the "Informado" column (36) and computed ones in "Calculado" (51). Row 6
  // shows both totals.
  d.labels = {{1, 36, "Informado"},
              {1, 51, "Calculado"},
              {2, 1, "Bens de pequeno valor"},
              {3, 1, "Único imóvel nos últimos 5 anos"_cp},
              {4, 1, "Outros bens imóveis(Valor redução)"_cp},
              {5, 1, "Moeda extrangeira em espécie"_cp},
              {6, 1, "Totais....."}};
  d.values = {{2, 51, "I3_04GCPVC", kMoney}, {3, 51, "I3_04UNICC", kMoney}, {4, 51, "I3_04REDUC", kMoney},
              {6, 36, "I3_04D", kMoney},     {6, 51, "I3_04C", kMoney}};
  // Each typed amount reruns CALC(5,1). Row 5 (foreign currency) has no computed counterpart.
  d.fields = {{2, 36, "I3_04GCPV", kMoney, "", "", "CALC(5,1)"},
              {3, 36, "I3_04UNIC", kMoney, "", "", "CALC(5,1)"},
              {4, 36, "I3_04REDU", kMoney, "", "", "CALC(5,1)"},
              {5, 36, "I3_04EXTR", kMoney, "", "", "CALC(5,1)"}};
  return d;
}

// Screen 6: the identification of the contributor.
ScreenDecl identification() {
  // The labels name the years; the catalogue outlives every screen, so these texts live as long.
  static const std::string this_receipt = std::string("Último recibo de "_cp) + std::to_string(declaration_year());
  static const std::string last_receipt = std::string("Último recibo em "_cp) + std::to_string(calendar_year());
  // Screen 6, item 61, framed from row 2. It has no title; the labels start right at row 1.
  ScreenDecl d{6, 61, 0, "", 2, 0, 23, 79, 11};
  d.untitled = true;
  // The two labels at row 3, column 49 carry opposite conditions, so exactly one of them is drawn:
  // the spouse's CPF, or the co-owner's on a final declaration.
  d.labels = {
      {1, 1, "CPF"},
      {1, 20, "Tem Atividade Rural"},
      {1, 42, "no Brasil"},
      {2, 1, "Nome"},
      {2, 58, "Idade"},
      {2, 67, "anos"},
      {2, 74, "meses"},
      {3, 1, "Nascimento"},
      {3, 23, "Tit.Eleitor"},
      {3, 49, "CPF do Cônjuge "_cp, "!VAR_IS(DECFINAL,S)"},
      {3, 49, "CPF do Meeiro  ", "VAR_IS(DECFINAL,S)"},
      {4, 1, "Declaração Conjunta?"_cp},
      {4, 24, "Retificadora?"},
      {4, 39, "Número do Recibo Anterior"_cp},
      {5, 2, this_receipt},
      {5, 43, last_receipt},
      {6, 1, "Devolução/débito automat?"_cp},
      {6, 29, "Banco"},
      {6, 40, "Agência"_cp},
      {6, 56, "Conta"},
      {7, 2, "Um dos declarantes é pessoa com doença grave ou deficiente?"_cp},
      {8, 1, "Endereço"_cp},
      {9, 1, "Tipo"},
      {9, 17, "Logradouro"},
      {9, 66, "Novo End."},
      {10, 1, "Número"_cp},
      {10, 16, "Complemento"},
      {10, 50, "Bairro"},
      {11, 1, "CEP"},
      {11, 15, "UF"},
      {11, 23, "Município"_cp},
      {11, 66, "Código"_cp},
      {12, 24, "DDD"},
      {12, 33, "Telefone"},
      {12, 53, "FAX"},
      {13, 2, "Correio Eletrônico (Email)"_cp},
      {15, 1, "Ocupação principal"_cp},
      {16, 2, "Nat"},
      {17, 1, "Cód"_cp},
  };
  // CPF and NOMEAG are drawn, not typed. The country and consulate codes appear only when UF is
  // EX.
  d.values = {{1, 5, "CPF", kCpf},
              {1, 55, "NOMEAG"},
              {11, 73, "CODMUNI"},
              {14, 10, "CODPAIS", "", "VAR_IS(UF,EX)"},
              {14, 26, "CODEMB", "", "VAR_IS(UF,EX)"}};
  // Living abroad: the country and the consulate.
  d.labels.push_back({14, 5, "País"_cp, "VAR_IS(UF,EX)"});
  d.labels.push_back({14, 16, "Consulado", "VAR_IS(UF,EX)"});
  // Typed fields in reading order: row by row, left to right. CDPRO and OCUPACAO carry
  // !VAR_IS(CODAT,81) in their conditions.
  d.fields = {
      {1, 40, "TEMRURAL", "!", "", "TEMRURAL"},
      {1, 52, "ATV_BRASIL", "!", "VAR_IS(TEMRURAL,S)", "ESIMOUNAO;MUDA_ATV"},
      {2, 5, "NOMECONTR"},
      {3, 12, "NASCIMENTO", "@D", "", "DIZANOS"},
      {3, 35, "TITULO", "@R 99999999999-99", "VE_ESPO(1)"},
      {3, 64, "CPFCONJU", kCpf, "CPF_CONJU(1)", "CPF_CONJU(2)"},
      {4, 22, "CONJUNTA", "!", "", "VE_CONJUN"},
      {4, 38, "RETIFICA", "!", "", "VE_RETIF"},
      {4, 65, "NRORECIBO", kReceipt, "SE_RETIFI", "VENROREC"},
      {5, 24, "RECIBOATU", kReceipt, "", "VENROREC"},
      {5, 65, "RECIBOANT", kReceipt, "", "VENROREC"},
      {6, 27, "DEBITAUT", "!", "VE_DEBIT", "VE_LETRSN"},
      {6, 35, "BANCO", "@R ###", "", "QUALBAN"},
      {6, 48, "AGENCIA", "@R !!!!!-!"},
      {6, 62, "CONTACO", "@R !!!!!!!!!!!!!-!!"},
      {7, 62, "E_INVALIDO", "!", "", "VE_LETRSN"},
      {9, 6, "TIPOEND", "", "VELOGRA", "VELOGRA"},
      {9, 28, "ENDERECO"},
      {9, 76, "NOVOEND", "!", "", "VE_LETRSN"},
      {10, 8, "NUMERO"},
      {10, 28, "COMPLEM"},
      {10, 57, "BAIRRO"},
      {11, 5, "CEP", "@R 99999-999"},
      {11, 18, "UF", "@!", "", "VEESTADO(1)"},
      {11, 33, "MUNICIPIO", "", "EXTERI", "VEESTADO(1)"},
      {12, 28, "DDDTEL", "@R ##99"},
      {12, 42, "TELEFO", kPhone},
      {12, 57, "NROFAX", kPhone},
      {13, 29, "EMAIL", "", "VE_ESPO(1)"},
      {16, 6, "CODAT", "99", "", "NAT_OCU"},
      {16, 9, "DESCRAT", "@K ", "VAR_IS(CODAT,)", "NAT_OCU"},
      {17, 5, "CDPRO", "999", "VE_ESPO(1);!VAR_IS(CODAT,81)", "VERPROF"},
      {17, 9, "OCUPACAO", "@K ", "VAR_IS(CDPRO,);!VAR_IS(CODAT,81)", "VERPROF"},
  };
  return d;
}

// Screen 11: the situation of the declaration (the notes list below it).
ScreenDecl situation() {
  // Screen 11, item 62, rows 1 to 23, columns 9 to 70.
  ScreenDecl d{11, 62, 0, "Situação da Declaração"_cp, 1, 9, 23, 70, 20};
  d.labels = {{1, 17, "Status"},
              {1, 41, "DDD Fax"},
              {2, 1, "Celular"},
              {2, 19, "Escritório"_cp},
              {2, 40, "Secretária"_cp},
              {3, 3, "última alienação Residencial usando Lei 11.196"_cp},
              {4, 5, "última alienação de imóvel a qualquer título"_cp},
              {5, 1, "Verificar situação:Senha"_cp},
              {5, 42, "Código"_cp}};
  d.fields = {{1, 24, "ESTATUS", "99", "", "VE_STAT(1)"},
              {1, 49, "DDDFAX", "@R ##99"},
              {2, 9, "TELCELU", kPhone},
              {2, 30, "TELESCR", kPhone},
              {2, 51, "TELSECR", kPhone},
              {3, 50, "ULTRESI", "@D"},
              {4, 50, "ULTIMOV", "@D"},
              {5, 26, "SENACESSO"},
              {5, 49, "CODACESSO", "@ 999999999999"}};
  return d;
}

// Screen 5's windows: the spouse (56), the estate (57, in three variants)
// and the departure (58).
ScreenDecl spouse_window() {
  // Rows 3 to 14, columns 19 to 60.
  ScreenDecl d{5, 56, 0, "INFORMAÇÕES DO CONJUGE"_cp, 3, 19, 14, 60, 2};
  d.labels = {{1, 1, "CPF"},
              {1, 20, "Busca"},
              {1, 29, "Manual"},
              {3, 1, "+Base de cálculo"_cp},
              {4, 1, "-Total de imposto pago"},
              {5, 1, "Rend.Isent e N.Trib."},
              {6, 1, "Rend.Trib Exclusiva"},
              {7, 1, "Rend.PJ (Exig.Suspensa)"},
              {9, 1, " Resultado"}};
  // The result line is drawn at row 9 from I9_2.
  d.values = {{9, 25, "I9_2", kMoney}};
  // The five amounts carry PMANU and SOMA_CONJ. I9_4 carries INFO_VAZIA(CPFCONJU,1), I9_5 INF_VAZ.
  d.fields = {{1, 5, "CPFCONJU", kCpf, "CPF_CONJU(1)", "CPF_CONJU(3)"},
              {1, 26, "I9_4", "!", "INFO_VAZIA(CPFCONJU,1)", "BUSCA_CONJU"},
              {1, 36, "I9_5", "!", "INF_VAZ", "PRENC_MANU"},
              {3, 25, "I13_1C", kMoney, "PMANU", "", "SOMA_CONJ"},
              {4, 25, "I13_4C", kMoney, "PMANU", "", "SOMA_CONJ"},
              {5, 25, "I13_2C", kMoney, "PMANU", "", "SOMA_CONJ"},
              {6, 25, "I13_3C", kMoney, "PMANU", "", "SOMA_CONJ"},
              {7, 25, "I13_5C", kMoney, "PMANU", "", "SOMA_CONJ"}};
  return d;
}

// variant 0 is the non-final estate, 1 the final one with a judicial sharing, 2 the final one with
// a public deed.
ScreenDecl estate_window(int variant) {
  // 12 rows high; with the lower box of a final declaration 19, the box
  // by the judicial answer (1 judicial, 2 public deed).
  ScreenDecl d{5, 57, variant, "Declaração de Espólio"_cp, 3, 10, variant ? 21 : 14, 69, 2};
  d.labels = {{1, 1, "Inventariante"},
              {2, 1, "CPF"},
              {3, 1, "Nome"},
              {4, 1, "Endereço"_cp},
              {5, 1, " Declaração de encerramento ?"_cp}};
  d.fields = {{2, 6, "CPFINVENT", kCpf, "", "VAL_CPF(1)"},
              {3, 11, "NOMINVENT", "", "INFO_VAZIA(CPFINVENT,1)"},
              {4, 11, "ENDINVENT", "@S46", "INFO_VAZIA(CPFINVENT,1)"},
              {5, 31, "DECFINAL", "!", "", "VESEFINAL(1)"}};
  // Variant 0 has only the first five rows and applies while DECFINAL is not S.
  if (variant == 0) {
    d.applies = "!VAR_IS(DECFINAL,S)";
    return d;
  }
  // CPFCOMPA and NOMCOMPA open only when the declaration is final, both died, and the inventory is
  // joint.
  const std::string_view both = "VAR_IS(DECFINAL,S);VAR_IS(MORTE2,S);VAR_IS(INVCONJ,S)";
  // Rows 7 to 12 are shared by variants 1 and 2.
  d.labels.insert(d.labels.end(), {{7, 1, " Morte de ambos?"},
                                   {7, 22, "Inventario em conjunto?"},
                                   {8, 1, "CPF"},
                                   {8, 21, "Nome"},
                                   {9, 1, " Judicial     Escritura pública"_cp},
                                   {12, 1, "Ano do óbito"_cp}});
  d.fields.insert(d.fields.end(), {{7, 18, "MORTE2", "!", kFinal, "VEMORTE"},
                                   {7, 46, "INVCONJ", "!", "VAR_IS(DECFINAL,S);VAR_IS(MORTE2,S)", "ESIMOUNAO"},
                                   {8, 6, "CPFCOMPA", kCpf, both, "VAL_CPF"},
                                   {8, 26, "NOMCOMPA", "@S31", both},
                                   {9, 11, "DECJUDI", "!", "INFO_VAZIA(2)", "VESEFINAL(2)"},
                                   {12, 14, "ANOOBITO", "@Z 9999", kFinal}});
  if (variant == 1) {
    // Together with variant 0's and variant 2's conditions, exactly one estate variant applies for
    // any DECFINAL and DECJUDI.
    d.applies = "VAR_IS(DECFINAL,S);!VAR_IS(DECJUDI,N)";
    d.labels.insert(d.labels.end(), {{13, 1, "Nro. do processo judicial"},
                                     {14, 1, "Vara Cível      Comarca                           UF"_cp},
                                     {15, 1, "Data da decisão judicial da partilha"_cp},
                                     {16, 1, "Data do trânsito em julgado da decisão"_cp}});
    // Rows 13 to 16 hold the judicial data. UFPROCES sits at row 14, column 54 in both final
    // variants.
    d.fields.insert(d.fields.end(), {{13, 27, "NROPROCES", "", kFinal},
                                     {14, 12, "VARACIVIL", "", kFinal},
                                     {14, 25, "COMARCA", "", kFinal},
                                     {14, 54, "UFPROCES", "@!", kFinal, "VESIGLA"},
                                     {15, 40, "DATAPARTI", "@D", kFinal},
                                     {16, 40, "DATADECIS", "@D", kFinal, "VAL_DATDEC"}});
  } else {
    // The public-deed variant: DECJUDI answered N.
    d.applies = "VAR_IS(DECFINAL,S);VAR_IS(DECJUDI,N)";
    d.labels.insert(d.labels.end(), {{13, 1, "Nome Cartório"_cp},
                                     {14, 1, "Município                                         UF"_cp},
                                     {15, 1, "Livro         Folhas          CNPJ"},
                                     {16, 1, "Data da Lavratura"}});
    d.fields.insert(d.fields.end(), {{13, 15, "NOMECARTO", "@S40", kFinal},
                                     {14, 11, "MUNICARTO", "", kFinal},
                                     {14, 54, "UFPROCES", "@!", kFinal, "VESIGLA"},
                                     {15, 6, "LIVRCARTO", "@ 9999999", kFinal},
                                     {15, 21, "FOLHCARTO", "@ 9999999", kFinal},
                                     {15, 36, "CNPJCARTO", kCnpj, kFinal, "VAL_CGC(1)"},
                                     {16, 19, "DATALAVRA", "@D", kFinal}});
  }
  return d;
}

ScreenDecl departure_window() {
  // Rows 3 to 12, columns 10 to 69.
  ScreenDecl d{5, 58, 0, "Declaração de Saída"_cp, 3, 10, 12, 69, 2};
  // Every field below DECSAIDA opens only once the departure is answered S.
  const std::string_view leaving = "VAR_IS(DECSAIDA,S)";
  d.labels = {{1, 1, " Declaração de Saída definitiva do país?"_cp},
              {2, 1, "Procurador"},
              {3, 1, "CPF"},
              {4, 1, "Nome"},
              {5, 1, "Endereço"_cp},
              {6, 1, " Data da caracterização de não residente"_cp},
              {7, 1, " Data da caracterização de residente"_cp}};
  // These use the same variable names as the estate window (CPFINVENT, NOMINVENT, ENDINVENT,
  // DATADECIS).
  d.fields = {{1, 42, "DECSAIDA", "!", "", "VESESAIDA"},
              {3, 6, "CPFINVENT", kCpf, leaving, "VAL_CPF"},
              {4, 11, "NOMINVENT", "", leaving},
              {5, 11, "ENDINVENT", "@S46", leaving},
              {6, 43, "DATASAIDA", "@D", leaving, "ANO_CERTO(1)"},
              {7, 43, "DATADECIS", "@D", leaving, "ANO_CERTO(2)"}};
  return d;
}

// Screen 7, the result: the summary's labels and values are the
// computation's layouts; here the fields read over them and the texts
// around them, per model.
// A line of the summary: its label, its number and its value (a sum).
struct SummaryLine {
  // Row of the window that the line takes.
  int row;
  std::string_view label;
  // Index into numbers, from 00 to 38.
  int line;
  // Expression drawn as the value, such as "I13_03+I13_49".
  std::string_view value;
};

// Adds each line's label (when it has one) and its two-digit number. The value is drawn only when
// no field already sits at that row and value_col, so the fields must be set before this runs.
void summary_lines(ScreenDecl& d, std::span<const SummaryLine> lines, int label_col, int number_col, int value_col) {
  static const char* const numbers[] = {"00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12",
                                        "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25",
                                        "26", "27", "28", "29", "30", "31", "32", "33", "34", "35", "36", "37", "38"};
  for (const SummaryLine& l : lines) {
    if (!l.label.empty()) d.labels.push_back({l.row, label_col, l.label});
    d.labels.push_back({l.row, number_col, numbers[l.line]});
    // Lines typed on the screen are its fields, not drawn values.
    bool typed = false;
    for (const ScreenField& f : d.fields) typed = typed || (f.row == l.row && f.col == value_col);
    if (!typed) d.values.push_back({l.row, value_col, l.value, kMoney});
  }
}

ScreenDecl result_simplified() {
  // Screen 7, item 71, variant 1, rows 1 to 24, columns 1 to 79.
  ScreenDecl d{7, 71, 1, "Declaração Simplificada"_cp, 1, 1, 24, 79, 17};
  // This model and result_complete() carry opposite conditions on USAPADRAO, so only one applies.
  d.applies = "VAR_IS(USAPADRAO,S)";
  // A narrower money mask for the box at column 66 of row 3.
  constexpr std::string_view kBox = "@Ez 9999,999.99";
  d.labels = {{1, 63, "  Para pagar  "},  {2, 63, "um imposto de "}, {4, 63, "A renda devera"},
              {5, 63, "    ser de    "},  {21, 63, " Mudar para o  "}, {22, 63, "   completo    "}};
  d.values = {{6, 64, "NSRECEITA", kMoney13}};
  d.fields = {{22, 76, "NUSACOMP", "!", "", "VIRA_COMP"},
              {16, 49, "I13_31", kMoney, "", "", "CALC(7,1)"},
              {17, 49, "I13_33", kMoney, "", "", "CALC(7,1)"},
              {21, 24, "QTD_QUOTA", "@Z 9", "VE_QUOT", "CSIMPLES(1,1)"},
              {3, 66, "NSIMPOSTO", kBox, "", "SIMUL(2)"}};
  // The summary: labels from column 2 of the screen, numbers at 47, values at 50.
  static const SummaryLine lines[] = {
      {1, "Rend.Tributável P.Jurídica do Titular"_cp, 1, "I13_01"},
      {2, "Rend.Tributável P.Jurídica dependentes"_cp, 2, "I13_02"},
      {3, "Rend.Tributável P.Física/Exterior do Titular"_cp, 3, "I13_03+I13_49"},
      {4, "Rend.Tributável P.Física/Exterior do Depend."_cp, 4, "I13_04+I13_50"},
      {5, "Rend.Recebidos Acumuladamente do Titular", 5, "I13_05"},
      {6, "Rend.Recebidos Acumuladamente do Dependente", 6, "I13_06"},
      {7, "Rend.Tributável da Atividade Rural"_cp, 7, "I13_07"},
      {8, "      TOTAL DOS RENDIMENTOS ................", 8, "I13_08"},
      {9, "Desconto Simplificado", 9, "DESPADRAO"},
      {10, "Base de Cálculo do Imposto"_cp, 10, "I13_20"},
      {11, "Imposto devido Recebido Acumuladamente", 11, "I13_25"},
      {12, "      TOTAL DO IMPOSTO DEVIDO ..............", 12, "I13_26"},
      {13, "Imp.Renda Retido na fonte do titular", 13, "I13_27"},
      {14, "Imp.Renda Retido na fonte dos dependentes", 14, "I13_28"},
      {15, "Carnê Leão recolhido do titular+dependentes"_cp, 15, "I13_29+I13_30"},
      {16, "Imposto complementar", 16, "I13_31"},
      {17, "Imposto Lei 11.033/2004", 17, "I13_33"},
      {18, "Imposto retido RRA", 18, "I13_34"},
      {19, "       TOTAL DO IMPOSTO PAGO ..............", 19, "I13_35"},
      {20, "                 saldo do imposto  a  PAGAR", 20, "I13_36"},
      {21, "", 21, "I13_37"},
      {22, "               saldo do imposto  a  RECEBER", 22, "I13_38"},
  };
  // Window columns 1, 46 and 49 plus the frame's left edge of 1 give the screen columns 2, 47 and
  // 50 named above.
  summary_lines(d, lines, 1, 46, 49);
  // Line 21: the quota count between " quotas (até 8)" and "no valor de".
  d.labels.push_back({21, 8, " quotas (até 8)"_cp});
  d.labels.push_back({21, 26, "no valor de"});
  return d;
}

ScreenDecl result_complete() {
  // Variant 2 of the same item, untitled and one column further left than the simplified model.
  ScreenDecl d{7, 71, 2, "", 1, 0, 24, 79, 17};
  d.untitled = true;
  d.frame_bottom = 22;  // the model and simulator questions below the frame
  d.applies = "!VAR_IS(USAPADRAO,S)";
  d.labels = {{22, 1, "Mudar para Simples   Simulador"}};
  d.fields = {{22, 19, "USAPADRAO", "!", "VE_ESPO(2)", "CONF_PADR"},
              {13, 65, "I13_31", kMoney, "", "", "CALC(7,1)"},
              {14, 65, "I13_32", kMoney, "HA_EXTERIOR", "FI13_32"},
              {15, 65, "I13_33", kMoney, "", "", "CALC(7,1)"},
              {19, 44, "QTD_QUOTA", "@Z 9", "VE_QUOT", "", "CALC(7,1)"},
              {22, 31, "CCALCINV", "!", "VE_ESPO(2)", "FAZINVER"}};
  // Two halves: income and deductions on the left (values at column 26),
  // tax due and paid on the right (values at 65), numbers between.
  static const SummaryLine left[] = {
      {1, "Rend. PJ Titular", 1, "I13_01"},       {2, "Rend. PJ Dependente", 2, "I13_02"},
      {3, "Rend. PF/Ext.Titular", 3, "I13_03+I13_49"}, {4, "Rend. PF/Ext.Depend.", 4, "I13_04+I13_50"},
      {5, "Acumulados do titular", 5, "I13_05"},  {6, "Acumulados do Depend.", 6, "I13_06"},
      {7, "Resul.Trib.Ativ.Rural", 7, "I13_07"},  {8, "TOTAL...............", 8, "I13_08"},
      {10, "Contri.Prev. Oficial", 9, "I13_09"},  {11, "Contri.Prev. RRA", 10, "I13_10"},
      {12, "Contri.P.Privada/FAPI", 11, "I13_11"}, {13, "Dependentes", 12, "I13_12"},
      {14, "Despesas c/ Instrução"_cp, 13, "I13_13"}, {15, "Despesas médicas"_cp, 14, "I13_14"},
      {16, "Pensão alimen. Judic."_cp, 15, "I13_15"}, {17, "Pensão alimen. Escrt."_cp, 16, "I13_16"},
      {18, "Pensão alimen. RRA"_cp, 17, "I13_17"},   {19, "Livro Caixa", 18, "I13_18"},
      {20, "TOTAL................", 19, "I13_19"}};
  // Row 8 is skipped for the IMPOSTO PAGO heading.
  static const SummaryLine right[] = {
      {1, "Base de cálculo"_cp, 20, "I13_20"},        {2, "Imposto devido", 21, "I13_21"},
      {3, "Deduções  Incentivo"_cp, 22, "I13_22"},    {4, "Imposto devido I", 23, "I13_23"},
      {5, "INSS empr.Domestico", 24, "I13_24"},       {6, "Imposto devido RRA", 25, "I13_25"},
      {7, "TOTAL IMPOSTO DEVIDO", 26, "I13_26"},      {9, "Imp.Retido Titular", 27, "I13_27"},
      {10, "Imp.Retido Dependen.", 28, "I13_28"},     {11, "Carne Leão Titular"_cp, 29, "I13_29"},
      {12, "Carne Leão Dependen."_cp, 30, "I13_30"},  {13, "Imposto Complementar", 31, "I13_31"},
      {14, "Imposto pg. Exterior", 32, "I13_32"},     {15, "IR Retido Lei 11.003", 33, "I13_33"},
      {16, "Imposto Retido RRA", 34, "I13_34"},       {17, "TOTAL IMPOSTO PAGO", 35, "I13_35"},
      {18, "IMPOSTO A PAGAR.....", 36, "I13_36"},     {19, "Em   Quotas  de", 37, "I13_37"},
      {20, "IMPOSTO A RECEBER...", 38, "I13_38"}};
  summary_lines(d, left, 1, 23, 26);
  summary_lines(d, right, 41, 62, 65);
  // Row 0 is the frame's top line, so these two headings sit in the border.
  d.labels.push_back({0, 2, " RENDIME.TRIBUTÁVEIS "_cp});
  d.labels.push_back({0, 42, " IMPOSTO DEVIDO "});
  d.labels.push_back({9, 1, "DEDUÇÕES"_cp});
  d.labels.push_back({8, 41, "IMPOSTO PAGO"});
  return d;
}

// The complete model's "Simulador": a deduction's effect and the income a
// wanted balance needs.
ScreenDecl simulator_window() {
  // Screen 7, item 79, rows 10 to 21, columns 2 to 22.
  ScreenDecl d{7, 79, 0, "Simulador", 10, 2, 21, 22, 17};
  constexpr std::string_view kBox = "@Ez 9999,999.99";
  d.labels = {{1, 1, " Usando desconto de"},
              {3, 1, " o imposto será"_cp},
              {5, 1, "Cálculo inverso"_cp},
              {6, 1, "Para um imposto de "},
              {8, 1, " A receita deve ser"}};
  d.values = {{4, 2, "NSIMPOSTO", kMoney}, {9, 2, "NSRECEITA", kMoney}};
  // NSIMPOSTO is typed at row 7 (SIMUL(3)) and also drawn at row 4, which shows the result of
  // SIMUL(1) for the deduction.
  d.fields = {{2, 5, "NSDEDUCAO", kBox, "", "SIMUL(1)"}, {7, 5, "NSIMPOSTO", kBox, "", "SIMUL(3)"}};
  return d;
}

// Screen 1's totals box below the income lists: what the holder and the
// dependents received and paid.
void income_totals_box(ScreenDecl& d) {
  // Four amounts of 13 columns each, ending at columns 29, 42, 65 and 78.
  d.labels = {{15, 1, "RENDIMENTOS"}, {15, 23, "Titular"}, {15, 32, "Dependente"},
              {15, 43, "IMPOSTOS"},   {15, 58, " Titular"}, {15, 69, "Dependente"}};
  // Six rows, 16 to 21. Each row has a left and a right label and up to four amounts.
  const std::string_view left[] = {"Pessoa Jurídica"_cp, "13ro Salário"_cp, "P.Físi/Exterior"_cp,
                                   "Recebido Acumul.", "Isentos", "Tributado Fonte"};
  const std::string_view right[] = {"Rec. Fonte", "Prev./INSS", "Carnê Leão"_cp, "Retido RRA", "Devido RRA", "Exterior"};
  const std::string_view values[][4] = {
      {"I13_01", "I13_02", "I13_27", "I13_28"},
      {"I4_01", "I4_07", "NPREVTIT+CARNEINSS+I13_10A", "NPREVDEP+CARNEDEPEN+I13_10B"},
      {"I13_03+I13_49", "I13_04+I13_50", "I13_29", "I13_30"},
      {"I13_05", "I13_06", "I13_34A", "I13_34B"},
      {"NISENTIT", "NISENDEP", "I13_25A", "I13_25B"},
      {"NTRIFTIT", "NTRIFDEP", "I13_32", ""}};
  for (int i = 0; i < 6; ++i) {
    d.labels.push_back({16 + i, 1, left[i]});
    d.labels.push_back({16 + i, 43, right[i]});
    // Starts of the four 13-column kMoney13 amounts. For example, 17 + 13 - 1 ends at column 29.
    const int cols[] = {17, 30, 53, 66};
    for (int j = 0; j < 4; ++j)
      if (!values[i][j].empty()) d.values.push_back({16 + i, cols[j], values[i][j], kMoney13});
  }
}

std::vector<ScreenDecl> build() {
  std::vector<ScreenDecl> v;
  // Screens whose parts are record lists: their frame and title.
  v.push_back({1, 11, 0, "RENDIMENTOS TRIBUTÁVEIS E ISENTOS RECEBIDOS DE PESSOAS JURÍDICAS"_cp, 1, 0, 23, 79, 1});
  v.push_back({1, 12, 0, "TODOS OS RENDIMENTOS RECEBIDOS E IMPOSTOS PAGOS PELOS DEPENDENTES"_cp, 1, 0, 23, 79, 1});
  v.push_back({1, 13, 0, "(RRA) RENDIMENTOS TRIBUTÁVEIS DE PJ RECEBIDOS ACUMULADAMENTE"_cp, 1, 0, 23, 79, 1});
  v.push_back({1, 14, 0, "(RRA) REND.TRIBUTÁVEIS DE P.JURÍDICA RECEBIDO ACUMULADAMENTE P/DEPENDENTES"_cp, 1, 0, 23,
               79, 1});
  // At this point only the four screen 1 entries exist. income_totals_box() assigns their labels
  // outright, which is why it runs before anything else is added.
  for (ScreenDecl& d : v)
    if (d.screen == 1) income_totals_box(d);
  v.push_back({2, 21, 0, "(3)Rend. Tribut.Recebido de P.Físicas e apuração do recolhimento mensal"_cp, 1, 0, 23, 79, 12});
  // later is set only on some screens; its use lies outside this file.
  v.back().later = true;
  v.push_back(exempt_page1());
  v.push_back(exempt_page2());
  v.push_back(exempt_gain_window());
  v.push_back({4, 41, 0, "RELAÇÃO DOS DEPENDENTES"_cp, 1, 0, 23, 79, 4});
  v.push_back({4, 42, 0, "RELAÇÃO DOS ALIMENTANDOS"_cp, 1, 0, 23, 79, 4});
  v.push_back({4, 43, 0, "RELAÇÃO DOS PAGAMENTOS E DOAÇÕES EFETUADAS"_cp, 1, 0, 23, 79, 6});
  v.back().labels = {{21, 1, "Total de devolução de médicos/hospital (Lançar em outros isentos)"_cp}};
  v.back().values = {{21, 66, "I13_14D", kMoney13}};
  v.push_back({4, 44, 0, "DADOS DA DOAÇÃO - ESTATUTO DA CRIANÇA E ADOLESCENTE"_cp, 1, 0, 23, 79, 4});
  v.push_back({4, 45, 0, "RELAÇÃO DOS HERDEIROS"_cp, 1, 0, 23, 79, 4});
  v.push_back({5, 51, 0, "DECLARAÇÃO DE BENS"_cp, 1, 0, 23, 79, 5});
  v.push_back(spouse_window());
  // The three estate variants share screen 5, item 57, and differ only in the variant number that
  // screen_decl() looks up.
  v.push_back(estate_window(0));
  v.push_back(estate_window(1));
  v.push_back(estate_window(2));
  v.push_back(departure_window());
  v.push_back(identification());
  v.push_back(result_simplified());
  v.push_back(result_complete());
  v.push_back(simulator_window());
  v.push_back({8, 81, 0, "Cálculo do Ganho de Capital de Bem Imóvel"_cp, 1, 0, 23, 79, 13});
  v.back().later = true;
  v.push_back({8, 82, 0, "Cálculo do Ganho de Capital de Bem Móvel"_cp, 1, 0, 23, 79, 13});
  v.back().later = true;
  v.push_back({8, 83, 0, "Cálculo do Ganho de Capital de Participação Societária"_cp, 1, 0, 23, 79, 13});
  v.back().later = true;
  v.push_back({9, 84, 0, "", 1, 0, 23, 79, 16});
  v.back().later = true;
  v.back().untitled = true;
  v.push_back({10, 72, 0, "R E C E I T A S                      D E S P E S A S", 1, 0, 23, 79, 2});
  v.back().later = true;
  v.push_back(situation());
  const std::string_view rural[] = {"ATIVIDADE RURAL - IDENTIFICAÇÃO DOS IMÓVEIS"_cp,
                                    "ATIVIDADE RURAL - RECEITAS E DESPESAS"_cp,
                                    "ATIVIDADE RURAL - APURAÇÃO DO RESULTADO"_cp,
                                    "ATIVIDADE RURAL - MOVIMENTAÇÃO DO REBANHO"_cp,
                                    "ATIVIDADE RURAL - BENS DA ATIVIDADE"_cp,
                                    "ATIVIDADE RURAL - DÍVIDAS DA ATIVIDADE"_cp};
  // Screens 12 to 17 become items 91 to 96, each taking its title from rural[n - 12].
  for (int n = 12; n <= 17; ++n) {
    v.push_back({n, 79 + n, 0, rural[n - 12], 1, 0, 23, 79, 14});
    v.back().later = true;
  }
  v.push_back({22, 54, 0, "(8)DECLARAÇÃO DE BENS"_cp, 1, 0, 23, 79, 9});
  v.push_back({23, 55, 0, "(9)DÍVIDAS E ÔNUS REAIS"_cp, 1, 0, 23, 79, 9});
  return v;
}

}  // namespace

// Built once, on the first call, and never changed afterwards, so the pointers returned by
// screen_decl() stay valid.
const std::vector<ScreenDecl>& screen_catalogue() {
  static const std::vector<ScreenDecl> c = build();
  return c;
}

// The first declaration with that screen, item and variant, or nullptr when there is none.
const ScreenDecl* screen_decl(int screen, int item, int variant) {
  for (const ScreenDecl& d : screen_catalogue())
    if (d.screen == screen && d.item == item && d.variant == variant) return &d;
  return nullptr;
}

}  // namespace kx
