// The legal constants of the calendar year the declarations are about: the
// annual and monthly progressive tables and the deduction limits.  Declared
// once here; the declaration session takes them as its variables and the
// computation reads them from the same list.
#pragma once

#include <string_view>
#include <utility>

namespace kx {

inline constexpr int kTaxYear = 2012;

inline constexpr std::pair<std::string_view, std::string_view> kTaxConstants[] = {
    {"NBASEAN1", "19645.32"},  {"NBASEAN2", "29442.00"},   {"NBASEAN3", "39256.56"}, {"NBASEAN4", "49051.80"},
    {"NDEDUAN1", "1473.40"},   {"NDEDUAN2", "3681.55"},    {"NDEDUAN3", "6625.79"},  {"NDEDUAN4", "9078.38"},
    {"NBASEME1", "1637.11"},   {"NBASEME2", "2453.50"},    {"NBASEME3", "3271.38"},  {"NBASEME4", "4087.65"},
    {"NDEDUME1", "122.78"},    {"NDEDUME2", "306.80"},     {"NDEDUME3", "552.15"},   {"NDEDUME4", "756.53"},
    {"NVALDEPANO", "1974.72"}, {"NVALDEPEN", "164.56"},    {"NVALESCOL", "3091.35"}, {"NVALAPOSE", "1637.11"},
    {"NVALAPOSA", "21282.43"}, {"NDESCPRAD", "14542.60"},  {"NMAXINSS", "985.96"}};

}  // namespace kx
