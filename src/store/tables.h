// The program's tables by name: the number each is opened by (ABERTURA),
// which is also the work area it stays open in.  The opening catalogue
// (catalog_fields.h) says, per number, its file, folder, keys and mode.
#pragma once

namespace kx::table {

// Declaration tables of a folder ("IMP" + number + "13").
inline constexpr int Summary = 1;           // IMP0113, one row per contributor
inline constexpr int Incomes = 2;           // IMP0213
inline constexpr int Dependents = 3;        // IMP0313
inline constexpr int Assets = 4;            // IMP0413
inline constexpr int Debts = 5;             // IMP0513
inline constexpr int Payments = 6;          // IMP0613
inline constexpr int Gains = 7;             // IMP0713, capital gains and variable income
inline constexpr int GainDetails = 8;       // IMP0813
inline constexpr int Contributors = 9;      // IMP0913, the contributor master
inline constexpr int AssetUpkeep = 10;      // IMP1013
inline constexpr int Notes = 11;            // IMP1113
inline constexpr int MonthlyIncomes = 12;   // IMP1213
inline constexpr int CashBook = 13;         // IMP1313
inline constexpr int Savings = 14;          // IMP1413
inline constexpr int RuralResult = 15;      // IMP1513
inline constexpr int RuralProperties = 16;  // IMP1613
inline constexpr int RuralAssets = 17;      // IMP1713
inline constexpr int RuralDebts = 18;       // IMP1813
inline constexpr int RuralCashBook = 19;    // IMP1913
inline constexpr int HeirShares = 20;       // IMP20 + the year's suffix
inline constexpr int FirstDeclaration = 1, LastDeclaration = 20;

// The terminal's work copy of declaration table `t` (21-40, TMP_nnNN).
constexpr int work_copy(int t) { return t + 20; }

// Office and configuration tables (program folder unless noted).
inline constexpr int OpenEverything = 0;      // no file: the open-everything step
inline constexpr int PrinterModels = 41;      // PRINTS
inline constexpr int Configuration = 42;      // CONFIG, one row per terminal
inline constexpr int Office = 43;             // DEFINE, the office settings (one row)
inline constexpr int Corrections = 44;        // IMPCORRIG
inline constexpr int HelpTexts = 45;          // HELPTXT
inline constexpr int AssetCodes = 46;         // CODBENS
inline constexpr int DependentCodes = 47;     // CODEPEN
inline constexpr int DebtCodes = 48;          // CODDIVI
inline constexpr int PaymentCodes = 49;       // DESPESA
inline constexpr int FolderList = 50;         // DIRET + terminal, held for the run
inline constexpr int Selic = 51;              // UFIRM, monthly interest rates
inline constexpr int AssetDescriptions = 52;  // AUXBENS
inline constexpr int Payees = 53;             // AUXPAG
inline constexpr int CheckMessages = 54;      // LisErro
inline constexpr int Banks = 55;              // BANCOS
inline constexpr int Colours = 56;            // CORES, one row per terminal
inline constexpr int PrinterSetup = 57;       // CONFIMP, one row per terminal
inline constexpr int Occupations = 58;        // OCUPACAO
inline constexpr int OccupationNatures = 59;  // CODNATUR
inline constexpr int Countries = 60;          // TABPAIS
inline constexpr int Embassies = 61;          // TABEMBA
inline constexpr int Accounts = 62;           // CONTAS
inline constexpr int IncomeStatements = 63;   // FOLHAPG
inline constexpr int Municipalities = 64;     // TABMUNI
inline constexpr int StreetNames = 65;        // TABLOGR
inline constexpr int Statuses = 66;           // STATUS, declaration status codes
inline constexpr int BankSlips = 67;          // BOLETO
inline constexpr int BalanceDetail = 68;      // DETALH + terminal
inline constexpr int OtherAssetCodes = 69;    // CODABENS
inline constexpr int ImportList = 70;         // LISNOME
inline constexpr int Agenda = 72;             // AGENDA
inline constexpr int UsageLog = 73;           // USOLOG
inline constexpr int IncomeSources = 74;      // AUXFON
inline constexpr int ServiceCities = 75;      // ECACIDAD
inline constexpr int Last = 75;

}  // namespace kx::table
