// The figures of one declaration as the computation sees them: the values of
// the summary and the contributor master it reads or writes (by index, each
// with the name of its session variable), and the rows of the income,
// dependent and payment tables.  Plain data: no table, no screen, no clock.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/date.h"
#include "platform/core/decimal.h"

namespace kx::tax {

// Numbers besides the summary lines I13_01..I13_50, the exempt lines
// I3_01..I3_25 and the exclusive lines I4_01..I4_09.
#define KX_TAX_NAMED_NUMBERS(X)                                                                              \
  X(I3_04GCPV) X(I3_04UNIC) X(I3_04REDU) X(I3_04EXTR) X(I3_04GCPVC) X(I3_04UNICC) X(I3_04REDUC) X(I3_04D)    \
  X(I3_04C) X(CARNEINSS) X(CARNEDEPEN) X(DESPADRAO) X(DESPDECLA) X(DESPSIMP) X(QTD_QUOTA) X(DESPALIM)        \
  X(CAL_AUTO) X(INDALERTA) X(IMPPGRE) X(EXGSUSP) X(SALDO) X(INDGAS) X(I4R_03) X(I4R_04) X(I4R_07) X(I5_08)  \
  X(I13_44A) X(I13_11T) X(I13_13T) X(I13_14D) X(I13_22T) X(I13_22C) X(I13_22P) X(I13_24T) X(I13_10A)         \
  X(I13_10B) X(I13_25A) X(I13_25B) X(I13_34A) X(I13_34B) X(DESCON) X(LIMMAX) X(NPREVTIT) X(NPREVDEP)         \
  X(NISENDEP) X(NISENTIT) X(NTRIFDEP) X(NTRIFTIT) X(N_DEPEN)

#define KX_TAX_TEXTS(X) X(USAPADRAO) X(DEBITAUT) X(DECFINAL) X(DECSAIDA) X(DECJUDI) X(TEMRURAL) X(CODAT) X(CGCPAGADOR)
#define KX_TAX_DATES(X) X(DATAPARTI) X(DATALAVRA) X(DATASAIDA) X(DATADECIS) X(NASCIMENTO)

enum class Num : int {
  I13_01 = 0,          // I13_01 .. I13_50 follow
  I3_01 = I13_01 + 50,  // I3_01 .. I3_25
  I4_01 = I3_01 + 25,   // I4_01 .. I4_09
  FirstNamed = I4_01 + 9,
#define KX_X(name) name,
  Dummy_ = FirstNamed - 1,
  KX_TAX_NAMED_NUMBERS(KX_X) Count
#undef KX_X
};
enum class Txt : int {
#define KX_X(name) name,
  KX_TAX_TEXTS(KX_X) Count
#undef KX_X
};
enum class Dat : int {
#define KX_X(name) name,
  KX_TAX_DATES(KX_X) Count
#undef KX_X
};

constexpr Num line(int n) { return static_cast<Num>(static_cast<int>(Num::I13_01) + n - 1); }     // I13_nn
constexpr Num exempt(int n) { return static_cast<Num>(static_cast<int>(Num::I3_01) + n - 1); }    // I3_nn
constexpr Num exclusive(int n) { return static_cast<Num>(static_cast<int>(Num::I4_01) + n - 1); } // I4_nn

// The session variable's name of each value ("I13_07", "USAPADRAO").
std::string_view name_of(Num n);
std::string_view name_of(Txt t);
std::string_view name_of(Dat d);

struct Figures {
  std::array<Decimal, static_cast<std::size_t>(Num::Count)> num{};
  std::array<std::string, static_cast<std::size_t>(Txt::Count)> txt{};
  std::array<Date, static_cast<std::size_t>(Dat::Count)> dat{};

  Decimal& operator[](Num n) { return num[static_cast<std::size_t>(n)]; }
  const Decimal& operator[](Num n) const { return num[static_cast<std::size_t>(n)]; }
  std::string& operator[](Txt t) { return txt[static_cast<std::size_t>(t)]; }
  const std::string& operator[](Txt t) const { return txt[static_cast<std::size_t>(t)]; }
  Date& operator[](Dat d) { return dat[static_cast<std::size_t>(d)]; }
  Date operator[](Dat d) const { return dat[static_cast<std::size_t>(d)]; }

  bool simplified() const { return (*this)[Txt::USAPADRAO] == "S"; }
  bool final_estate() const { return (*this)[Txt::DECFINAL] == "S"; }
  bool departure() const { return (*this)[Txt::DECSAIDA] == "S"; }
  int quotas() const { return static_cast<int>((*this)[Num::QTD_QUOTA].to_int64()); }
};

// An income row (table 2): its kind I1_1 and the numbers I1_4 .. I1_28 by
// their field number (v[4] is I1_4; I1_21, the months, has one decimal).
struct IncomeRow {
  char kind = ' ';
  std::array<Decimal, 29> v{};
  std::string payer;       // I1_3
  std::string dependent;   // I1_8, the dependent's CPF
  std::string holder;      // I1_11: "N" a dependent's, otherwise the holder's
  std::string at_source;   // TIPOCR: "N" taxed exclusively at source
  Date received;           // DT_LC
};

// A dependent, alimony recipient (98, 99) or heir (100) (table 3).
struct PersonRow {
  int code = 0;    // CODIDEPEN
  int number = 0;  // NRODEPEN, 0 when not numbered yet
  std::string cpf;  // CPFDEPEN
  Date birth;       // DATADEPEN
};

// A payment (table 6).
struct PaymentRow {
  int code = 0;      // I6_3
  Decimal paid;      // I6_4
  Decimal part;      // I6_5, the non-deductible or reimbursed part
  int person = 0;    // I6_6: 0 the holder, else the person's number
};

struct Rows {
  std::vector<IncomeRow> incomes;
  std::vector<PersonRow> persons;
  std::vector<PaymentRow> payments;
};

}  // namespace kx::tax
