/*
 * Reads memo text from .DBT and .FPT files and appends new memos to dBASE III ones. open picks the
 * kind and block size from the file name and header bytes. read turns a block number into the byte
 * offset block × block size. It then takes the length from the block's own header (FPT and dBASE
 * IV) or scans to the 0x1A end mark (dBASE III). append writes whole blocks at the end and then
 * moves the next-free-block number kept little-endian in the first four header bytes; create
 * starts that number at 1.
 */
#include "store/xbase/memo.h"

#include <cstring>

namespace kx {
namespace {

std::uint32_t le32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
// FPT block headers hold their length big-endian; the dBASE headers use le32 above.
std::uint32_t be32(const unsigned char* p) {
  return std::uint32_t{p[3]} | std::uint32_t{p[2]} << 8 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[0]} << 24;
}
// The test ignores case, so "memo.fpt" and "MEMO.FPT" both choose the FPT layout; a path shorter
// than four characters never does.
bool ends_with_fpt(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".FPT";
}
Status corrupt(const std::string& path, std::string text) {
  return Status(StatusCode::Corruption, "read memo", path, 0, std::move(text));
}

}  // namespace

// With no 0x1A, end is npos and substr(0, npos) keeps the whole view, so the whole run is returned
// and *ended is false.
std::string MemoFile::decode_dbt3(std::string_view bytes, bool* ended) {
  const std::size_t end = bytes.find('\x1A');
  if (ended) *ended = end != std::string_view::npos;
  return std::string(bytes.substr(0, end));
}

Result<std::unique_ptr<MemoFile>> MemoFile::open(Os& os, const std::string& path, bool writable) {
  auto f = os.open(path, writable ? OpenMode::ReadWrite : OpenMode::Read);
  if (!f.ok()) return f.status();
  unsigned char h[512] = {};
  auto n = (*f)->read_at(0, h, sizeof h);
  if (!n.ok()) return n.status();
  // Header bytes past what was read stay zero from the initializer, so a short .DBT header falls
  // through to dBASE III below.
  if (*n < 8) return corrupt(path, "memo file shorter than its header");
  if (ends_with_fpt(path)) {
    // Block size is big-endian in bytes 6-7; zero is taken as 64.
    std::uint32_t bs = std::uint32_t{h[6]} << 8 | h[7];
    if (bs == 0) bs = 64;
    return std::unique_ptr<MemoFile>(new MemoFile(std::move(*f), Kind::Fpt, bs));
  }
  // dBASE IV keeps its block size at 20-21; dBASE III leaves it 0 (512).
  const std::uint32_t bs4 = std::uint32_t{h[20]} | std::uint32_t{h[21]} << 8;
  // Example: bs4 = 1024 with h[16] != 0x03 opens as Dbt4 with 1024-byte blocks; bs4 of 0 or 512,
  // or h[16] == 0x03, opens as Dbt3 with 512.
  const bool iv = h[16] != 0x03 && bs4 != 0 && bs4 % 512 == 0 && bs4 != 512;
  if (iv) return std::unique_ptr<MemoFile>(new MemoFile(std::move(*f), Kind::Dbt4, bs4));
  return std::unique_ptr<MemoFile>(new MemoFile(std::move(*f), Kind::Dbt3, 512));
}

Result<std::unique_ptr<MemoFile>> MemoFile::create(Os& os, const std::string& path) {
  auto f = os.open(path, OpenMode::CreateExclusive);
  if (!f.ok()) return f.status();
  std::string h(512, '\0');
  h[0] = 1;  // next free block
  h[16] = 0x03;
  if (Status s = (*f)->write_at(0, h); !s.ok()) return s;
  return std::unique_ptr<MemoFile>(new MemoFile(std::move(*f), Kind::Dbt3, 512));
}

Result<std::string> MemoFile::read(std::uint32_t block) {
  if (block == 0) return std::string();
  // Blocks count from the start of the file, header included: block 3 of a 512-byte-block file
  // begins at byte 1536.
  const std::uint64_t at = std::uint64_t{block} * block_size_;
  auto size = file_->size();
  if (!size.ok()) return size.status();
  if (at >= *size) return corrupt(path(), "memo block " + std::to_string(block) + " past the end");
  if (kind_ == Kind::Fpt || kind_ == Kind::Dbt4) {
    unsigned char h[8];
    if (Status s = file_->read_exact(at, h, 8); !s.ok()) return s;
    std::uint32_t len = 0;
    std::uint64_t start = at + 8;
    if (kind_ == Kind::Fpt) {
      len = be32(h + 4);
    } else if (h[0] == 0xFF && h[1] == 0xFF && h[2] == 0x08 && h[3] == 0x00) {
      len = le32(h + 4);
      // The stored length includes the eight-byte block header: a stored 20 gives 12 bytes of
      // text. Below 8 gives 0, which goes on to the end-mark scan from the block start.
      len = len >= 8 ? len - 8 : 0;
    } else {
      start = at;  // a dBASE III style block in a dBASE IV file
      len = 0;
    }
    // An FPT length of 0 still returns here, with an empty text; only dBASE IV blocks with no
    // length go on to the scan.
    if (len > 0 || kind_ == Kind::Fpt) {
      if (start + len > *size) return corrupt(path(), "memo block " + std::to_string(block) + " cut short");
      std::string text(len, '\0');
      if (Status s = file_->read_exact(start, text.data(), len); !s.ok()) return s;
      return text;
    }
  }
  // dBASE III: read until the end mark.
  std::string text;
  std::uint64_t pos = at;
  char buf[4096];
  // The file is read in 4096-byte chunks, keeping the text of each, until a chunk holds the mark
  // or the file ends.
  while (pos < *size) {
    auto n = file_->read_at(pos, buf, sizeof buf);
    if (!n.ok()) return n.status();
    if (*n == 0) break;
    bool ended = false;
    text += decode_dbt3(std::string_view(buf, *n), &ended);
    if (ended) return text;
    pos += *n;
  }
  return text;  // no end mark: the text up to the end of the file
}

Result<std::uint32_t> MemoFile::append(std::string_view text) {
  if (text.empty()) return std::uint32_t{0};
  if (kind_ != Kind::Dbt3)
    return Status(StatusCode::Invalid, "write memo", path(), 0, "only dBASE III memo files are written");
  unsigned char h[4];
  if (Status s = file_->read_exact(0, h, 4); !s.ok()) return s;
  std::uint32_t next = le32(h);
  auto size = file_->size();
  if (!size.ok()) return size.status();
  // Rounds the file size up to whole blocks: a 1300-byte file with 512-byte blocks gives 3, so the
  // memo goes no lower than byte 1536.
  const std::uint32_t by_size = static_cast<std::uint32_t>((*size + block_size_ - 1) / block_size_);
  if (next < by_size) next = by_size;  // never overwrite blocks a crash left unrecorded
  // A header whose next-free number is 0 would otherwise send the text over block 0, the header.
  if (next == 0) next = 1;
  std::string data(text);
  // Two end marks, then zero padding to whole blocks: 1000 bytes of text become 1002 and are
  // padded to 1024, two blocks.
  data += "\x1A\x1A";
  data.resize((data.size() + block_size_ - 1) / block_size_ * block_size_, '\0');
  if (Status s = file_->write_at(std::uint64_t{next} * block_size_, data); !s.ok()) return s;
  const std::uint32_t after = next + static_cast<std::uint32_t>(data.size() / block_size_);
  std::string nh(4, '\0');
  for (int i = 0; i < 4; ++i) nh[static_cast<std::size_t>(i)] = static_cast<char>(after >> (8 * i));
  // The header is written only after the data, so a failure between the two leaves blocks
  // unrecorded, and the size check above then passes over them.
  if (Status s = file_->write_at(0, nh); !s.ok()) return s;
  return next;
}

}  // namespace kx
