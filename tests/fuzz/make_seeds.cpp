// Writes the binary seed inputs of the fuzz targets (tables, memo files and
// index files as the engine writes them) into corpus/<target>/ under the
// folder given: `kx_fuzz_seeds tests/fuzz/corpus`.  Built by the fuzz build
// (target kx_fuzz_seeds), run by hand when a format changes; the text seeds
// (keys, pictures, delimited lines) are kept as they are.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "mem_os.h"
#include "platform/core/cp850.h"
#include "store/xbase/table_ops.h"

namespace {

using namespace kx;

std::string g_out;

void write(const std::string& target, const std::string& name, const std::string& bytes) {
  const std::string path = g_out + "/" + target + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
}

std::string le32(std::uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string be32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

void must(const Status& s) {
  if (!s.ok()) {
    std::fprintf(stderr, "%s\n", s.message().c_str());
    std::exit(1);
  }
}

const std::vector<dbf::FieldDef> kFields = {{"CPF", 'C', 11, 0}, {"NOME", 'C', 20, 0}, {"VALOR", 'N', 12, 2},
                                            {"NASC", 'D', 8, 0}, {"OK", 'L', 1, 0}};

// A table of `rows` rows with an index on `key`; returns the table and index files.
std::pair<std::string, std::string> indexed(const std::string& key, int rows) {
  fuzz::MemOs os;
  auto expr = KeyExpr::parse(key);
  must(expr.status());
  auto a = Area::create(os, "T.DBF", kFields, Share::Exclusive, {{*expr, ""}});
  must(a.status());
  for (int i = 0; i < rows; ++i) {
    must((*a)->append_blank());
    const int n = (i * 7919) % 1000;
    char cpf[16];
    std::snprintf(cpf, sizeof cpf, "%011d", n * 1000003 % 99999999);
    must((*a)->replace({{"CPF", Value(cpf)},
                        {"NOME", Value(std::string(i % 3 == 0 ? "maria " : "João "_cp) + std::to_string(n))},
                        {"VALOR", Value(Decimal::of(n * 137 - 40000, 2))},
                        {"NASC", i % 5 == 0 ? Value(Date{}) : Value(*Date::from_ymd(1950 + n % 60, 1 + n % 12, 1 + n % 28))},
                        {"OK", Value(n % 2 == 0)}}));
  }
  must((*a)->close());
  return {os.get("T.DBF"), os.get("T.CDX")};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kx_fuzz_seeds CORPUS_FOLDER\n");
    return 2;
  }
  g_out = argv[1];

  // Tables: the header and the first record.
  write("dbf", "seed-fields", indexed("CPF", 2).first);
  {
    fuzz::MemOs os;
    auto t = Table::create(os, "W.DBF", {{"TEXTO", 'C', 512, 0}, {"TAXA", 'N', 20, 18}, {"OBS", 'M', 10, 0}},
                           Share::Exclusive);
    must(t.status());
    std::string rec = dbf::blank_record((*t)->header());
    must((*t)->put(rec, 0, Value("wide text")));
    must((*t)->put(rec, 1, Value(*Decimal::parse("1.123456789012345678"))));
    must((*t)->put(rec, 2, Value("a memo", Type::M)));
    must((*t)->append(rec).status());
    must((*t)->close());
    write("dbf", "seed-wide-memo", os.get("W.DBF"));
    write("memo", "seed-dbt3", std::string("\x02\x01\x00\x00\x00", 5) + os.get("W.DBT"));
  }
  {
    // A table of the 0x30 family: an integer field and the 263-byte backlink area.
    std::string h(32, '\0');
    h[0] = 0x30;
    h[8] = char(32 + 2 * 32 + 1 + 263);
    h[9] = char((32 + 2 * 32 + 1 + 263) >> 8);
    h[10] = 1 + 11 + 4;
    h[29] = 0x02;
    std::string f1(32, '\0'), f2(32, '\0');
    f1.replace(0, 3, "CPF");
    f1[11] = 'C';
    f1[16] = 11;
    f2.replace(0, 5, "CONTA");
    f2[11] = 'I';
    f2[16] = 4;
    write("dbf", "seed-family30", h + f1 + f2 + '\r' + std::string(263, '\0') + " 12345678901" + le32(42) + '\x1A');
  }

  // Memo files: a dBASE III file with a text over two blocks, a dBASE IV
  // block with its length header, an .FPT block.
  {
    fuzz::MemOs os;
    auto m = MemoFile::create(os, "M.DBT");
    must(m.status());
    must((*m)->append(std::string(600, 'a')).status());
    must((*m)->append("second\r\nline").status());
    must((*m)->close());
    write("memo", "seed-dbt3-two", std::string("\x00\x01\x00\x00\x00", 5) + os.get("M.DBT"));
    write("memo", "seed-dbt3-append", std::string("\x02\x03\x00\x00\x00", 5) + os.get("M.DBT"));
  }
  {
    std::string iv = le32(2) + std::string(16, '\0') + std::string("\x00\x04", 2);
    iv.resize(1024, '\0');
    iv += std::string("\xFF\xFF\x08\x00", 4) + le32(8 + 5) + "hello";
    write("memo", "seed-dbt4", std::string("\x00\x01\x00\x00\x00", 5) + iv);
    std::string fpt = be32(2) + std::string("\x00\x00\x00\x40", 4);
    fpt.resize(512, '\0');
    fpt += be32(1) + be32(3) + "abc";
    write("memo", "seed-fpt", std::string("\x01\x08\x00\x00\x00", 5) + fpt);
  }

  // Index files with their tables: one leaf, a branch over leaves, other key types.
  struct Case {
    const char* name;
    const char* key;
    int rows;
    char options;
  } cases[] = {
      {"seed-cpf", "CPF", 20, 0x05},
      {"seed-cpf-branch", "CPF", 300, 0x05},
      {"seed-cpf-shared", "CPF", 40, 0x07},
      {"seed-upper-nome", "UPPER(NOME)", 12, 0x05},
      {"seed-valor", "VALOR", 12, 0x05},
      {"seed-cpf-dtos", "CPF+DTOS(NASC)", 12, 0x05},
      {"seed-str-left", "STR(VALOR,12,2)+LEFT(NOME,5)", 12, 0x04},
      {"seed-empty", "CPF", 0, 0x05},
  };
  for (const Case& c : cases) {
    auto [dbf, cdx] = indexed(c.key, c.rows);
    write("index", c.name, std::string(1, c.options) + le32(static_cast<std::uint32_t>(dbf.size())) + dbf + cdx);
  }

  // Delimited text as COPY TO writes it.
  {
    fuzz::MemOs os;
    auto [dbf, cdx] = indexed("CPF", 4);
    os.put("T.DBF", dbf);
    auto a = Area::open(os, "T.DBF", Share::Exclusive, {});
    must(a.status());
    must(copy_to_delimited(**a, "OUT.TXT").status());
    write("delimited", "seed-copy-to", os.get("OUT.TXT"));
  }
  return 0;
}
