/*
 * Two layers for printer output. FilePrintSink buffers bytes and writes them at a running offset
 * into a file or device. PrintOutput tracks the head's row and column and turns positioned text
 * into CR, LF, form feed and spaces before passing it to the sink. The first failed write is kept
 * in status_ and returned by every later send, so a job stops sending after an error. finish still
 * flushes and finishes the sink.
 */
#include "platform/printing/print_output.h"

#include <utility>

#include "platform/os/os.h"

namespace kx {
namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
}  // namespace

FilePrintSink::FilePrintSink(std::unique_ptr<File> file, std::string path, bool sync)
    : file_(std::move(file)), path_(std::move(path)), sync_(sync) {}

FilePrintSink::~FilePrintSink() = default;

Result<std::unique_ptr<FilePrintSink>> FilePrintSink::create(Os& os, const std::string& path) {
  auto f = os.open(path, OpenMode::Create);
  if (!f.ok()) return f.status();
  // Held while the sink lives: another terminal's output to the same file
  // gets Busy instead of emptying it under this one.
  if (Status st = (*f)->lock(0, 1, LockKind::Exclusive, LockWait::Try); !st.ok()) return st;
  // Truncating only after the lock succeeds leaves a busy file untouched.
  if (Status st = (*f)->truncate(0); !st.ok()) return st;
  return std::unique_ptr<FilePrintSink>(new FilePrintSink(std::move(*f), path, true));
}

Result<std::unique_ptr<FilePrintSink>> FilePrintSink::device(Os& os, const std::string& path) {
  auto info = os.stat(path);
  if (!info.ok()) return info.status();
  if (!info->exists) return Status(StatusCode::NotFound, "open", path);
  // A plain file named for a port is written from its start, like a device.
  auto f = os.open(path, OpenMode::ReadWrite);
  if (!f.ok()) return f.status();
  if (info->size > 0) {
    // Devices that cannot be truncated report Invalid, and that is accepted.
    if (Status st = (*f)->truncate(0); !st.ok() && st.code() != StatusCode::Invalid) return st;
  }
  return std::unique_ptr<FilePrintSink>(new FilePrintSink(std::move(*f), path, false));
}

Status FilePrintSink::flush() {
  if (buffer_.empty()) return {};
  Status st = file_->write_at(offset_, buffer_);
  // The buffer is dropped even when the write fails; the offset advances only on success.
  if (st.ok()) offset_ += buffer_.size();
  buffer_.clear();
  return st;
}

Status FilePrintSink::write(std::string_view bytes) {
  buffer_.append(bytes);
  // Bytes gather until 64 KiB, then go out in one write.
  return buffer_.size() >= kBufferSize ? flush() : Status{};
}

Status FilePrintSink::finish() {
  if (Status st = flush(); !st.ok()) return st;
  return sync_ ? file_->sync() : Status{};
}

PrintOutput::PrintOutput(std::unique_ptr<PrintSink> sink) : sink_(std::move(sink)) {}

Status PrintOutput::send(std::string_view bytes) {
  if (!status_.ok()) return status_;
  if (bytes.empty()) return {};
  written_ = true;
  sent_ += bytes.size();
  status_ = sink_->write(bytes);
  return status_;
}

Status PrintOutput::at(int row, int col, std::string_view text) {
  if (!status_.ok()) return status_;
  if (row < 0) row = 0;
  if (col < 0) col = 0;
  std::string out;
  // Moving up is possible only on a new page: at row 5, asking for row 2 sends a form feed, then
  // two CR LF pairs.
  if (row < row_) {  // above: a new page
    out += '\f';
    row_ = 0;
    col_ = 0;
  }
  if (row > row_) {
    for (; row_ < row; ++row_) out += "\r\n";
    col_ = 0;
  }
  if (col < col_) {  // left on the same row: back to the margin, overprint
    out += '\r';
    col_ = 0;
  }
  // After the steps above, col is never below col_, so the padding count is not negative.
  out.append(static_cast<std::size_t>(col - col_), ' ');
  out.append(text);
  col_ = col + static_cast<int>(text.size());
  return send(out);
}

Status PrintOutput::raw(std::string_view bytes) { return send(bytes); }

Status PrintOutput::eject() {
  Status st = send("\f");
  row_ = 0;
  col_ = 0;
  return st;
}

void PrintOutput::set_position(int row, int col) {
  row_ = row < 0 ? 0 : row;
  col_ = col < 0 ? 0 : col;
}

Status PrintOutput::finish() {
  Status st = sink_->finish();
  // The sink is finished even after a failed send, and that earlier error is what gets returned.
  if (!status_.ok()) return status_;
  status_ = st;
  return st;
}

}  // namespace kx
