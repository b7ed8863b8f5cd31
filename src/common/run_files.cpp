#include "common/run_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>
#include <system_error>

#include "common/stop.h"

namespace common {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

RunFileBuffer::~RunFileBuffer() { close(); }

bool RunFileBuffer::open(const std::filesystem::path& path) {
  close();
  failed_ = false;
  started_ = false;
  // Opened without waiting, so that nothing in the file's place can hold the run up; a pipe
  // would block the run once its reader-less buffer fills, so only files and devices are taken.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd_ < 0) return false;
  struct stat info {};
  const int flags = ::fcntl(fd_, F_GETFL);
  if (::fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode) || S_ISFIFO(info.st_mode) ||
      S_ISSOCK(info.st_mode) || flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferSize);
  setp(buffer_.get(), buffer_.get() + kBufferSize);
  return true;
}

bool RunFileBuffer::start_writing() {
  if (started_) return true;
  started_ = true;
  // The first write ends the old contents of the file; devices and pipes have none.
  struct stat info {};
  if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && ::ftruncate(fd_, 0) != 0) failed_ = true;
  return !failed_;
}

bool RunFileBuffer::flush_buffer() {
  if (fd_ < 0) return false;
  const char* data = pbase();
  std::size_t left = static_cast<std::size_t>(pptr() - pbase());
  if (left > 0 && !start_writing()) return false;
  while (left > 0 && !failed_) {
    const ssize_t written = ::write(fd_, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      break;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  setp(buffer_.get(), buffer_.get() + kBufferSize);
  return !failed_;
}

RunFileBuffer::int_type RunFileBuffer::overflow(int_type ch) {
  if (fd_ < 0 || !flush_buffer()) return traits_type::eof();
  if (!traits_type::eq_int_type(ch, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
  }
  return traits_type::not_eof(ch);
}

std::streamsize RunFileBuffer::xsputn(const char* s, std::streamsize n) {
  std::streamsize done = 0;
  while (done < n) {
    if (pptr() == epptr() && overflow(traits_type::eof()) == traits_type::eof()) return done;
    const std::streamsize room = epptr() - pptr();
    const std::streamsize chunk = std::min(room, n - done);
    std::memcpy(pptr(), s + done, static_cast<std::size_t>(chunk));
    pbump(static_cast<int>(chunk));
    done += chunk;
  }
  return done;
}

int RunFileBuffer::sync() { return flush_buffer() ? 0 : -1; }

bool RunFileBuffer::close() {
  if (fd_ < 0) return !failed_;
  flush_buffer();
  if (::close(fd_) != 0) failed_ = true;
  fd_ = -1;
  return !failed_;
}

std::string file_fault_line(const std::string& name) {
  return " / Cannot write the run file " + name + " /";
}

void OutputFile::open(const std::filesystem::path& path) {
  name_ = path.filename().string();
  clear();
  if (!buffer_.open(path)) throw Stop(kStopFileFault, file_fault_line(name_));
  open_ = true;
}

void OutputFile::check() {
  if (!*this || buffer_.failed()) throw Stop(kStopFileFault, file_fault_line(name_));
}

void OutputFile::close() {
  if (!open_) return;
  open_ = false;
  const bool stream_ok = static_cast<bool>(*this);
  if (!buffer_.close() || !stream_ok) throw Stop(kStopFileFault, file_fault_line(name_));
}

namespace fs = std::filesystem;

// Only a plain file can be read as the input: a folder has no lines, and a pipe or a device
// could hold the run up for ever. A missing file reads as empty.
void open_input(std::ifstream& input, const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) return;
  if (status.type() == fs::file_type::regular) input.open(path, std::ios::in | std::ios::binary);
  if (!input.is_open())
    throw Stop(kStopFileFault, " / Cannot read the run file " + path.filename().string() + " /");
}

namespace {

// A run file that is, through a link, the input data file or another run file would overwrite
// what the run reads or has written. Devices (/dev/null for output not wanted) may be shared.
void refuse_same_file(const fs::path& dir, const char* name,
                      std::initializer_list<const char*> earlier) {
  std::error_code error;
  if (!fs::is_regular_file(dir / name, error)) return;
  for (const char* other : earlier)
    if (fs::equivalent(dir / name, dir / other, error))
      throw Stop(kStopFileFault, " / Cannot write the run file " + std::string(name) +
                                     ", the same file as " + other + " /");
}

}  // namespace

RunFiles::RunFiles(const std::filesystem::path& dir) {
  open_input(input, dir / kInputFileName);
  echo.open(dir / kEchoFileName);
  refuse_same_file(dir, kEchoFileName, {kInputFileName});
  spectrum.open(dir / kSpectrumFileName);
  refuse_same_file(dir, kSpectrumFileName, {kInputFileName, kEchoFileName});
  response.open(dir / kResponseFileName);
  refuse_same_file(dir, kResponseFileName, {kInputFileName, kEchoFileName, kSpectrumFileName});
}

void RunFiles::close() {
  input.close();
  echo.close();
  spectrum.close();
  response.close();
}

}  // namespace common
