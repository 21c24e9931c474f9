/*
 * Builds a sample program folder and refuses one that already holds a contributor table. It runs a
 * Session over a FaultOs and a FixedClock pinned to one demo day, so every file time and date
 * written carries that day. The office table gets STATRAVA 7, and add_contributor then writes each
 * contributor's rows through Tables, which holds each folder table open once and appends one
 * record per call. Dice draws every CPF, CNPJ, birth year and amount from one mt19937 stream, so
 * the seed and the order of the draws together fix the output. Finally every declaration table is
 * opened so that the empty ones exist, and the registered recompute hook, when present, runs over
 * the folder.
 */
#include "shell/demo_folder.h"
#include "shell/subsystems.h"

#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <set>

#include "domain/tax_year.h"
#include "platform/core/clock.h"
#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/os/fault_os.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "shell/identifiers.h"
#include "shell/session_vars.h"
#include "store/catalog_fields.h"
#include "store/declaration_copy.h"
#include "store/folders.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"

namespace kx {

const char* const kDemoFolderUsage =
    "Usage: korvex demo-folder DIR [--contributors N] [--seed S]\n"
    "Writes a program folder in DIR with the office tables and N fictitious contributors\n"
    "(default 12) whose declarations cover the cases an office meets. The same seed gives\n"
    "the same files. DIR must not hold a contributor master yet.\n";

namespace {

// The demo's moment: every date written (tables, origins) is this one.
const Date kDay = *Date::from_ymd(declaration_year(), 3, 10);

struct Person {
  std::string name;
  std::string cpf;
};

// Deterministic numbers from the seed (mt19937's sequence is fixed by the
// standard; the ranges are taken by modulo, also fixed).
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : g_(seed) {}
  // n must be above zero; the modulo puts the draw in 0..n-1, so below(10) gives one decimal
  // digit.
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(g_() % n); }
  // A CPF not drawn before: two contributors never share one.
  std::string cpf() {
    for (;;) {
      std::string base;
      for (int i = 0; i < 9; ++i) base += static_cast<char>('0' + below(10));
      std::string full = base + cpf_check_digits(base);
      // insert(...).second is false for a CPF already in drawn_, which sends the loop round for
      // new digits; dependents' and payees' numbers are drawn here too, so none of them repeats a
      // contributor's.
      if (drawn_.insert(full).second) return full;
    }
  }
  // Eight random digits, then 0001 and the check digits, passed through POEPONTO; these numbers
  // are not recorded in drawn_, so two calls can return the same CNPJ.
  std::string cnpj() {
    std::string base;
    for (int i = 0; i < 8; ++i) base += static_cast<char>('0' + below(10));
    base += "0001";
    return POEPONTO(base + cnpj_check_digits(base));
  }
  // The coefficient counts hundredths: money(3000, 5000) draws 300000 plus below(200000), giving
  // 3000.00 up to 4999.99; high must exceed low.
  Decimal money(int low, int high) {
    return Decimal::of(static_cast<Decimal::Coefficient>(low) * 100 + below(static_cast<std::uint32_t>((high - low) * 100)), 2);
  }

 private:
  std::mt19937 g_;
  std::set<std::string> drawn_;
};

const char* const kFirst[] = {"ANA", "BRUNO", "CARLA", "DANIEL", "ELISA", "FABIO", "GISELE", "HUGO",
                              "IRENE", "JONAS", "KARINA", "LUCAS", "MARTA", "NELSON", "OLIVIA", "PAULO"};
const char* const kLast[] = {"EXEMPLO", "FICTICIO", "MODELO", "TESTE", "AMOSTRA", "DEMONSTRATIVO"};

// The folder tables, each opened alone once and kept open while the
// contributors are written.
class Tables {
 public:
  explicit Tables(Session& s) : s_(s) {}
  // Opens table n on its first use through hold_folder_table, which shows the waiting message
  // while another terminal holds it, and keeps the Area in open_. Each call appends one blank
  // record and writes only the pairs whose field the table has, dropping other names without an
  // error. It unlocks the record even when the append or replace failed, and the first failure is
  // the one returned.
  Status add(int n, const std::vector<std::pair<std::string, Value>>& values) {
    auto& slot = open_[n];
    if (!slot) {
      auto a = hold_folder_table(s_, n, "Aguardando outro Terminal salvar dados...");
      if (!a.ok()) return a.status();
      slot = std::move(a).value();
    }
    Area& a = *slot;
    Status st = a.append_blank();
    if (st.ok()) {
      std::vector<std::pair<std::string, Value>> known;
      for (const auto& v : values)
        if (a.field_index(v.first)) known.push_back(v);
      st = a.replace(known);
    }
    if (Status u = a.unlock(); st.ok()) st = u;
    return st;
  }
  // Closes every held table even after a failure, returns the first close error and empties open_,
  // so a later add would open the tables afresh.
  Status close() {
    Status st;
    for (auto& [n, a] : open_)
      if (Status c = a->close(); st.ok()) st = c;
    open_.clear();
    return st;
  }

 private:
  Session& s_;
  std::map<int, std::unique_ptr<Area>> open_;
};

// One contributor; `kind` picks the case it shows.
Status add_contributor(Tables& t, Dice& dice, int i, int kind, int extra) {
  // Draws from dice happen in a fixed order through this function; adding, removing or reordering
  // a draw shifts every later value for the same seed.
  const std::string cpf = dice.cpf();
  // For i = 17 the name is built from kFirst[1] BRUNO and kLast[(1 + 17) % 6] = kLast[0] EXEMPLO,
  // giving BRUNO EXEMPLO DA SILVA 18; the trailing i + 1 makes every name distinct.
  const std::string name = std::string(kFirst[i % 16]) + " " + kLast[(i / 16 + i) % 6] + " DA SILVA " +
                           std::to_string(i + 1);
  // Kinds 1, 3, 4, 5 and 6 write SO_SIMPLES and USAPADRAO as N and the rest as S. Only kind 8 gets
  // ESTATUS 7, the sent status named further down.
  const bool complete = kind == 1 || kind == 3 || kind == 4 || kind == 5 || kind == 6;
  const int status = kind == 8 ? 7 : 1;
  std::vector<std::pair<std::string, Value>> master{
      {"CPF", Value(cpf)}, {"NOMECONTR", Value(name)}, {"TIPOEND", Value("RUA")},
      {"ENDERECO", Value("DAS AMOSTRAS")}, {"NUMERO", Value(std::to_string(10 + i))}, {"BAIRRO", Value("CENTRO")},
      {"CEP", Value("01001000")}, {"CODMUNI", Value("7107")}, {"MUNICIPIO", Value(cp850::from_utf8("SÃO PAULO"))},
      {"UF", Value("SP")}, {"NASCIMENTO", Value(*Date::from_ymd(1950 + static_cast<int>(dice.below(40)), 1 + i % 12, 1 + i % 28))},
      {"ESTATUS", Value(status)}, {"TEMRURAL", Value("N")}, {"ATV_BRASIL", Value("S")},
      {"SO_SIMPLES", Value(complete ? "N" : "S")}, {"USAPADRAO", Value(complete ? "N" : "S")},
      {"CODAT", Value(kind == 6 ? "81" : kind == 9 ? "61" : "")},
      {"QTD_QUOTA", Value(kind == 2 ? 3 : 1)}};
  // Each table write returns at once on failure, and the rows already appended for this
  // contributor stay in place.
  if (Status st = t.add(table::Contributors, master); !st.ok()) return st;
  // QTD_QUOTA matches the master row, 3 for kind 2 and 1 otherwise; kind 6 adds DECFINAL, and kind
  // 7 adds DECSAIDA with a leaving date of 30 September of the calendar year.
  std::vector<std::pair<std::string, Value>> summary{{"CPF", Value(cpf)}, {"QTD_QUOTA", Value(kind == 2 ? 3 : 1)}};
  if (kind == 6) summary.emplace_back("DECFINAL", Value("S"));
  if (kind == 7) {
    summary.emplace_back("DECSAIDA", Value("S"));
    summary.emplace_back("DATASAIDA", Value(*Date::from_ymd(calendar_year(), 9, 30)));
  }
  if (Status st = t.add(table::Summary, summary); !st.ok()) return st;
  // Income from a company: a refund when much was withheld, tax to pay when little.
  const Decimal income = dice.money(kind == 2 ? 90000 : 25000, kind == 2 ? 150000 : 60000);
  const Decimal withheld = kind == 0 ? dice.money(3000, 5000) : kind == 2 ? dice.money(500, 1500) : dice.money(1500, 4000);
  if (Status st = t.add(table::Incomes, {{"CPF", Value(cpf)}, {"I1_1", Value("J")}, {"I1_2", Value("EMPRESA EXEMPLO LTDA")},
                                           {"I1_3", Value(dice.cnpj())}, {"I1_4", Value(income)},
                                           {"I1_5", Value(withheld)}, {"I1_6", Value(dice.money(3000, 5000))},
                                           {"I1_7", Value(dice.money(2000, 5000))}, {"I1_11", Value("S")}});
      !st.ok())
    return st;
  auto pay = [&](int code, std::string who, std::string number, Decimal amount, int person) {
    return t.add(table::Payments, {{"CPF", Value(cpf)}, {"I6_1", Value(std::move(who))},
                                     {"I6_2", Value(std::move(number))}, {"I6_3", Value(code)},
                                     {"I6_4", Value(amount)}, {"I6_6", Value(person)}});
  };
  if (kind == 1) {  // two dependents, medical and education payments
    // Dependents are numbered 1 and 2 and born in 2003 and 2006 (2000 + d × 3), and each gets a
    // fresh CPF.
    for (int d = 1; d <= 2; ++d)
      if (Status st = t.add(table::Dependents, {{"CPF", Value(cpf)}, {"NRODEPEN", Value(d)}, {"CODIDEPEN", Value(21)},
                                                  {"NOMEDEPEN", Value("FILHO " + std::to_string(d) + " EXEMPLO")},
                                                  {"DATADEPEN", Value(*Date::from_ymd(2000 + d * 3, 5, 10))},
                                                  {"CPFDEPEN", Value(dice.cpf())}});
          !st.ok())
        return st;
    if (Status st = pay(10, "CLINICA EXEMPLO", trim(CONTAPONTO(dice.cpf())), dice.money(800, 3000), 0); !st.ok()) return st;
    if (Status st = pay(1, "ESCOLA MODELO", dice.cnpj(), dice.money(5000, 9000), 1); !st.ok()) return st;
  }
  if (kind == 3) {  // alimony by court decision
    if (Status st = t.add(table::Dependents, {{"CPF", Value(cpf)}, {"NRODEPEN", Value(1)}, {"CODIDEPEN", Value(99)},
                                                {"NOMEDEPEN", Value("ALIMENTANDO EXEMPLO")},
                                                {"DATADEPEN", Value(*Date::from_ymd(2004, 2, 2))}, {"CPFDEPEN", Value(dice.cpf())}});
        !st.ok())
      return st;
    if (Status st = pay(30, "ALIMENTANDO EXEMPLO", "", dice.money(6000, 12000), 1); !st.ok()) return st;
  }
  if (kind == 4)  // private pension
    if (Status st = pay(36, "PREVIDENCIA EXEMPLO S.A.", dice.cnpj(), dice.money(2000, 6000), 0); !st.ok()) return st;
  // Kinds 5 and 6 get two assets and one debt; both values of an asset are drawn separately, so
  // they differ.
  if (kind == 5 || kind == 6) {  // assets and debts
    if (Status st = t.add(table::Assets, {{"CPF", Value(cpf)}, {"I7_0", Value(10)}, {"I7_2", Value("APARTAMENTO EXEMPLO")},
                                            {"I7_3", Value(dice.money(150000, 300000))},
                                            {"I7_4", Value(dice.money(150000, 300000))}, {"I7_5", Value(11)}});
        !st.ok())
      return st;
    if (Status st = t.add(table::Assets, {{"CPF", Value(cpf)}, {"I7_0", Value(20)}, {"I7_2", Value("CONTA CORRENTE EXEMPLO")},
                                            {"I7_3", Value(dice.money(1000, 9000))}, {"I7_4", Value(dice.money(1000, 9000))},
                                            {"I7_5", Value(61)}});
        !st.ok())
      return st;
    if (Status st = t.add(table::Debts, {{"CPF", Value(cpf)}, {"I8_0", Value(10)}, {"I8_1", Value(16)},
                                           {"I8_2", Value("EMPRESTIMO EXEMPLO")}, {"I8_3", Value(dice.money(5000, 20000))},
                                           {"I8_4", Value(dice.money(1000, 5000))}});
        !st.ok())
      return st;
  }
  // More rows where a benchmark asks for them: monthly-income sources,
  // payments and assets in turn.
  for (int r = 0; r < extra; ++r) {
    Status st;
    // r cycles through income, payment and asset: with extra = 4 the rows written are an income (r
    // 0), a payment (r 1), an asset (r 2) and another income (r 3).
    switch (r % 3) {
      case 0:
        st = t.add(table::Incomes, {{"CPF", Value(cpf)}, {"I1_1", Value("J")}, {"I1_2", Value("FONTE " + std::to_string(r))},
                                    {"I1_3", Value(dice.cnpj())}, {"I1_4", Value(dice.money(1000, 9000))},
                                    {"I1_11", Value("S")}});
        break;
      case 1: st = pay(10, "CLINICA " + std::to_string(r), trim(CONTAPONTO(dice.cpf())), dice.money(100, 900), 0); break;
      default:
        st = t.add(table::Assets, {{"CPF", Value(cpf)}, {"I7_0", Value(new_line_number(r + 3))},
                                   {"I7_2", Value("BEM " + std::to_string(r))}, {"I7_4", Value(dice.money(100, 9000))},
                                   {"I7_5", Value(99)}});
    }
    if (!st.ok()) return st;
  }
  return Status();
}

}  // namespace

Status write_demo_folder(Os& base, const std::string& dir_in, const DemoOptions& options) {
  // Kept absolute in the folder list and the configuration.
  const std::string dir = absolute_folder(base, dir_in);
  // The folders are made before the check below, so a refused run still leaves DIR created.
  if (Status st = make_folders(base, dir); !st.ok()) return st;
  // Only the contributor table's .DBF is looked for; other files already in DIR do not stop the
  // run.
  if (file_exists(base, join_path(dir, declaration_base(table::Contributors) + ".DBF")))
    return Status(StatusCode::Exists, "demo-folder", dir, 0, "the folder already holds contributors");
  FaultOs os(base);  // the real files, with the demo's date on every one
  // The file time is the demo day's number less 2440588, times 86400 seconds, plus nine hours, the
  // same 9:00 that the FixedClock reports.
  os.set_now(std::chrono::system_clock::time_point(
      std::chrono::seconds((std::int64_t{kDay.day_number()} - 2440588) * 86400 + 9 * 3600)));
  FixedClock clock(kDay, TimeOfDay{9 * 3600});
  Session s(os, clock);
  declare_program_variables(s);
  Vars& v = s.vars();
  v.set("NUSU", Value("00"));
  v.set("ARQDEF", Value(BAR_DIR(dir)));
  v.set("ROTADOANO", Value(dir));
  v.set("LOCARQ", Value(BAR_DIR(dir)));
  v.set("LOCTRAB", Value(BAR_DIR(dir)));
  Status st = open_everything(s);
  if (st.ok()) {
    // Sent declarations (status 7) are locked against changes.
    st = abertura(s, table::Office);
    Area* office = s.part<WorkAreas>().area(table::Office);
    // The office mark is written only when the table opened, has a first record and that record
    // could be locked; otherwise the step is passed over without an error, and the unlock result
    // is ignored.
    if (st.ok() && office && office->go_top().ok() && office->lock_record().ok()) {
      st = office->replace("STATRAVA", Value(7));
      (void)office->unlock();
    }
  }
  // Every later step checks st, so the first failure is kept while the later close calls still
  // run.
  if (Status c = s.part<WorkAreas>().close_all(); st.ok()) st = c;
  Dice dice(options.seed);
  Tables tables(s);
  // Contributor i shows case i % 10, so 12 contributors cover kinds 0 to 9 once and 0 to 1 twice.
  // Contributor 0 takes first_extra_rows when it is above zero; every other contributor takes
  // extra_rows.
  for (int i = 0; st.ok() && i < options.contributors; ++i)
    st = add_contributor(tables, dice, i, i % 10, i == 0 && options.first_extra_rows > 0 ? options.first_extra_rows
                                                                                       : options.extra_rows);
  // tables.close runs even after a failure, so no table stays held.
  if (Status c = tables.close(); st.ok()) st = c;
  // Every declaration table a folder in use has, the empty ones too (the
  // backup of a folder asks for them).
  for (int n = table::FirstDeclaration; st.ok() && n <= table::LastDeclaration; ++n) st = abertura(s, n);
  if (Status c = s.part<WorkAreas>().close_all(); st.ok()) st = c;
  // Each declaration computed as a final save would store it.
  if (st.ok() && subsystems().recompute_folder) st = subsystems().recompute_folder(os, clock, dir, dir);
  return st;
}

int demo_folder_command(CommandIo& io, std::span<const std::string> args) {
  DemoOptions options;
  std::string dir;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // number consumes the next argument and accepts only 1 to 9 decimal digits, so the value never
    // exceeds 999999999 and fits both uint32 and int. A missing or non-digit argument throws
    // CommandError.
    auto number = [&](const char* what) {
      if (i + 1 >= args.size()) throw CommandError{std::string(what) + " takes a number"};
      const std::string& n = args[++i];
      if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos)
        throw CommandError{std::string(what) + " takes a whole number: " + n};
      return static_cast<std::uint32_t>(std::stoul(n));
    };
    // The first argument not starting with -- is the folder, converted to CP850, and a second one
    // is refused; --contributors 0 is accepted and writes no contributors.
    if (a == "--contributors") options.contributors = static_cast<int>(number("--contributors"));
    else if (a == "--seed") options.seed = number("--seed");
    else if (a.starts_with("--")) throw CommandError{"unknown option " + a};
    else if (dir.empty()) dir = cp850::from_utf8(a);
    else throw CommandError{"one folder is required"};
  }
  if (dir.empty()) throw CommandError{"the folder is required"};
  // No option sets extra_rows or first_extra_rows, so the command writes no extra rows.
  if (Status st = write_demo_folder(posix_os(), dir, options); !st.ok())
    return command_failed(io, "demo-folder", cp850::to_utf8(st.message()));
  io.out << "demo office written to " << cp850::to_utf8(dir) << " (" << options.contributors << " contributors)\n";
  return 0;
}

}  // namespace kx
