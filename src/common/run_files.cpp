#include "common/run_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <system_error>

#include "common/stop.h"

namespace common {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

namespace fs = std::filesystem;

int open_retrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The null device, the one device a link may lead to: output that is not wanted.
bool is_null_device(const struct stat& info) {
  struct stat null_info {};
  return S_ISCHR(info.st_mode) && ::stat("/dev/null", &null_info) == 0 &&
         S_ISCHR(null_info.st_mode) && info.st_rdev == null_info.st_rdev;
}

// Opens a character device for writing; -1 when what is opened is not one. Opened without
// waiting, so that nothing in the file's place can hold the run up.
int open_device(const char* path, bool follow, bool null_only) {
  const int fd =
      open_retrying(path, O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) return -1;
  struct stat info {};
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || (null_only && !is_null_device(info)) ||
      flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool write_all(int fd, const char* data, std::size_t left) {
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// Writes `head`, then `tail`, in one system call where the file takes them whole.
bool write_all(int fd, const char* head, std::size_t head_size, const char* tail,
               std::size_t tail_size) {
  while (head_size > 0) {
    iovec parts[2] = {{const_cast<char*>(head), head_size}, {const_cast<char*>(tail), tail_size}};
    const ssize_t written = ::writev(fd, parts, 2);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    std::size_t done = static_cast<std::size_t>(written);
    if (done < head_size) {
      head += done;
      head_size -= done;
      continue;
    }
    done -= head_size;
    head_size = 0;
    tail += done;
    tail_size -= done;
  }
  return write_all(fd, tail, tail_size);
}

}  // namespace

// ---- output run files ----

RunFileBuffer::~RunFileBuffer() { discard(); }

fs::path RunFileBuffer::partial_path(const fs::path& path) {
  return path.parent_path() / ("." + path.filename().string() + ".new");
}

bool RunFileBuffer::open(const fs::path& path, bool create_at_open) {
  discard();
  path_ = path;
  failed_ = false;
  started_ = false;
  finished_ = false;
  direct_ = false;
  for (int attempt = 0; attempt < 2 && !is_open_; ++attempt) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno != ENOENT) return false;
      if (!create_at_open) {
        // The new contents are begun at once: they are the file when it is put in place.
        is_open_ = start_writing();
        if (!is_open_) return false;
        break;
      }
      // Created empty now, as a file that exists, without following a link that appears in
      // its place meanwhile (then the second attempt looks again).
      const int fd =
          open_retrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return false;
      }
      ::close(fd);
      is_open_ = true;
    } else if (S_ISREG(info.st_mode)) {
      // The run may replace only a file it could write.
      if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
      is_open_ = true;
    } else if (S_ISLNK(info.st_mode)) {
      // A link is replaced when written, unless it leads to the null device.
      struct stat target {};
      if (::stat(path.c_str(), &target) == 0 && is_null_device(target)) {
        fd_ = open_device(path.c_str(), true, true);
        if (fd_ < 0) return false;
        direct_ = true;
      }
      is_open_ = true;
    } else if (S_ISCHR(info.st_mode)) {
      fd_ = open_device(path.c_str(), false, false);
      if (fd_ < 0) return false;
      direct_ = true;
      is_open_ = true;
    } else {
      return false;  // a folder, a block device, a pipe or a socket
    }
  }
  if (!is_open_) return false;
  // Every byte of the buffer is written before it is read: no zeros are needed.
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  setp(buffer_.get(), buffer_.get() + kBufferSize);
  return true;
}

bool RunFileBuffer::start_writing() {
  if (started_) return !failed_;
  started_ = true;
  if (direct_) return true;  // devices have no contents to keep
  const fs::path partial = partial_path(path_);
  // A partial file left by a run that was killed is dropped; the folder's lock keeps every
  // other run away from it.
  if (::unlink(partial.c_str()) != 0 && errno != ENOENT) {
    failed_ = true;
    return false;
  }
  fd_ = open_retrying(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd_ < 0) failed_ = true;
  return !failed_;
}

bool RunFileBuffer::flush_buffer() {
  if (!is_open_) return false;
  const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
  if (size > 0 && start_writing() && !write_all(fd_, pbase(), size)) failed_ = true;
  setp(buffer_.get(), buffer_.get() + kBufferSize);
  return !failed_;
}

RunFileBuffer::int_type RunFileBuffer::overflow(int_type ch) {
  if (!is_open_ || !flush_buffer()) return traits_type::eof();
  if (!traits_type::eq_int_type(ch, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
  }
  return traits_type::not_eof(ch);
}

std::streamsize RunFileBuffer::xsputn(const char* s, std::streamsize n) {
  if (n <= 0) return 0;
  const std::streamsize room = epptr() - pptr();
  if (n < room && n < static_cast<std::streamsize>(kBufferSize / 2)) {
    std::memcpy(pptr(), s, static_cast<std::size_t>(n));
    pbump(static_cast<int>(n));
    return n;
  }
  // Large text, and text that fills the buffer, goes straight to the file behind what is
  // buffered, in one write, rather than copied through the buffer piece by piece.
  if (!is_open_) return 0;
  const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
  if (start_writing() && !write_all(fd_, pbase(), size, s, static_cast<std::size_t>(n)))
    failed_ = true;
  setp(buffer_.get(), buffer_.get() + kBufferSize);
  return failed_ ? 0 : n;
}

int RunFileBuffer::sync() { return flush_buffer() ? 0 : -1; }

bool RunFileBuffer::close() { return finish() && commit(); }

bool RunFileBuffer::finish() {
  if (!is_open_ || finished_) return !failed_;
  flush_buffer();
  // On the disk before it replaces the old file, so that a crash leaves one or the other.
  if (started_ && !direct_ && fd_ >= 0 && ::fsync(fd_) != 0) failed_ = true;
  if (fd_ >= 0 && ::close(fd_) != 0) failed_ = true;
  fd_ = -1;
  finished_ = true;
  if (failed_) discard();
  return !failed_;
}

bool RunFileBuffer::commit() {
  if (!finish()) return false;
  if (!is_open_) return true;
  is_open_ = false;
  finished_ = false;
  if (!started_ || direct_) return true;
  const fs::path partial = partial_path(path_);
  if (::rename(partial.c_str(), path_.c_str()) != 0) {
    failed_ = true;
    ::unlink(partial.c_str());
  }
  return !failed_;
}

void RunFileBuffer::discard() {
  if (!is_open_) return;
  setp(buffer_.get(), buffer_.get() + kBufferSize);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (started_ && !direct_) ::unlink(partial_path(path_).c_str());
  is_open_ = false;
  finished_ = false;
}

std::string file_fault_line(const std::string& name) {
  return " / Cannot write the run file " + name + " /";
}

std::string folder_busy_line() { return " / Another run is going on in this folder /"; }

void OutputFile::open(const fs::path& path, bool create_at_open) {
  name_ = path.filename().string();
  clear();
  if (!buffer_.open(path, create_at_open)) throw Stop(kStopFileFault, file_fault_line(name_));
  open_ = true;
}

void OutputFile::check() {
  if (!*this || buffer_.failed()) throw Stop(kStopFileFault, file_fault_line(name_));
}

void OutputFile::close() {
  finish();
  commit();
}

void OutputFile::finish() {
  if (!open_) return;
  if (!*this) {
    open_ = false;
    buffer_.discard();
    throw Stop(kStopFileFault, file_fault_line(name_));
  }
  if (!buffer_.finish()) {
    open_ = false;
    throw Stop(kStopFileFault, file_fault_line(name_));
  }
}

void OutputFile::commit() {
  if (!open_) return;
  open_ = false;
  if (!buffer_.commit()) throw Stop(kStopFileFault, file_fault_line(name_));
}

void OutputFile::discard() {
  open_ = false;
  buffer_.discard();
}

// ---- input files ----

InputFileBuffer::~InputFileBuffer() { close(); }

bool InputFileBuffer::open(const fs::path& path, std::string shown, std::string fault_line) {
  close();
  // Only a plain file is read: a pipe or a device could hold the run up for ever, and a
  // folder has no lines. Opened without waiting for a pipe's writer.
  fd_ = open_retrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd_ < 0) return false;
  struct stat info {};
  const int flags = ::fcntl(fd_, F_GETFL);
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
      ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close();
    return false;
  }
  shown_ = std::move(shown);
  fault_line_ = std::move(fault_line);
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  buffer_start_ = 0;
  lines_ = 0;
  line_length_ = 0;
  too_long_ = false;
  setg(buffer_.get(), buffer_.get(), buffer_.get());
  return true;
}

void InputFileBuffer::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  setg(nullptr, nullptr, nullptr);
}

InputFileBuffer::int_type InputFileBuffer::underflow() {
  if (fd_ < 0) return traits_type::eof();
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (too_long_)
    throw Stop(kStopBadInput, " / Line " + std::to_string(lines_ + 1) + " of " + shown_ +
                                  " is longer than " + std::to_string(kMaxLineLength) +
                                  " characters /");
  buffer_start_ += egptr() - eback();
  ssize_t got;
  do {
    got = ::read(fd_, buffer_.get(), kBufferSize);
  } while (got < 0 && errno == EINTR);
  if (got < 0) throw Stop(kStopFileFault, fault_line_);
  // The lines are counted as they are handed out; the get area ends where a line passes the
  // limit, so the reader meets the refusal exactly when it reaches that line.
  std::size_t size = static_cast<std::size_t>(got);
  for (std::size_t i = 0; i < size; ++i) {
    if (buffer_[i] == '\n') {
      ++lines_;
      line_length_ = 0;
    } else if (++line_length_ > kMaxLineLength) {
      size = i;
      too_long_ = true;
      break;
    }
  }
  setg(buffer_.get(), buffer_.get(), buffer_.get() + size);
  if (size == 0) {
    if (too_long_) return underflow();
    return traits_type::eof();
  }
  return traits_type::to_int_type(*gptr());
}

InputFileBuffer::pos_type InputFileBuffer::seekoff(off_type off, std::ios_base::seekdir dir,
                                                   std::ios_base::openmode which) {
  if (fd_ < 0 || !(which & std::ios_base::in)) return pos_type(off_type(-1));
  if (dir == std::ios_base::beg) return seekpos(pos_type(off), which);
  if (dir == std::ios_base::cur && off == 0)
    return pos_type(off_type(buffer_start_ + (gptr() - eback())));
  return pos_type(off_type(-1));
}

InputFileBuffer::pos_type InputFileBuffer::seekpos(pos_type pos, std::ios_base::openmode which) {
  if (fd_ < 0 || !(which & std::ios_base::in) || off_type(pos) != 0) return pos_type(off_type(-1));
  if (::lseek(fd_, 0, SEEK_SET) != 0) throw Stop(kStopFileFault, fault_line_);
  buffer_start_ = 0;
  lines_ = 0;
  line_length_ = 0;
  too_long_ = false;
  setg(buffer_.get(), buffer_.get(), buffer_.get());
  return pos;
}

InputFile::InputFile() : std::istream(&buffer_) {
  // A fault of the file is a Stop thrown from the buffer: the stream passes it on rather than
  // ending the read as if the file ended there. So does a failed allocation.
  exceptions(std::ios_base::badbit);
}

bool InputFile::open(const fs::path& path, std::string shown, std::string fault_line) {
  clear();
  open_ = buffer_.open(path, std::move(shown), std::move(fault_line));
  return open_;
}

void InputFile::close() {
  buffer_.close();
  open_ = false;
}

// ---- the run's files ----

namespace {

std::string read_fault_line(const std::string& name) {
  return " / Cannot read the run file " + name + " /";
}

}  // namespace

// A missing input data file reads as empty and is not created.
void open_input(InputFile& input, const fs::path& path) {
  const std::string name = path.filename().string();
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) return;
  if (!input.open(path, name, read_fault_line(name)))
    throw Stop(kStopFileFault, read_fault_line(name));
}

namespace {

// A run file that is, through a link, the input data file or another run file is refused: a
// user who set it up so expects one file where the run would leave two.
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

FolderLock::FolderLock(const fs::path& dir) {
  const int fd = open_retrying(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    throw Stop(kStopFileFault, folder_busy_line());
  }
  fd_ = fd;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

RunFiles::RunFiles(const fs::path& dir) : lock_(dir) {
  // Partial files left by a run that was killed: no other run can be writing them now.
  for (const char* name : {kEchoFileName, kSpectrumFileName, kResponseFileName})
    ::unlink(RunFileBuffer::partial_path(dir / name).c_str());
  try {
    open_input(input, dir / kInputFileName);
    echo.open(dir / kEchoFileName);
    refuse_same_file(dir, kEchoFileName, {kInputFileName});
    spectrum.open(dir / kSpectrumFileName);
    refuse_same_file(dir, kSpectrumFileName, {kInputFileName, kEchoFileName});
    response.open(dir / kResponseFileName);
    refuse_same_file(dir, kResponseFileName, {kInputFileName, kEchoFileName, kSpectrumFileName});
  } catch (...) {
    echo.discard();
    spectrum.discard();
    response.discard();
    throw;
  }
}

RunFiles::~RunFiles() {
  // What was not closed is dropped while the folder is still this run's.
  echo.discard();
  spectrum.discard();
  response.discard();
  input.close();
}

void RunFiles::close() {
  input.close();
  OutputFile* const outputs[] = {&echo, &spectrum, &response};
  std::optional<Stop> fault;
  for (OutputFile* file : outputs) {
    try {
      file->finish();
    } catch (const Stop& stop) {
      if (!fault) fault = stop;
    }
  }
  // A run that could not write all its files leaves each as it was, never old beside new.
  if (fault) {
    for (OutputFile* file : outputs) file->discard();
    throw *fault;
  }
  for (OutputFile* file : outputs) {
    try {
      file->commit();
    } catch (const Stop& stop) {
      if (!fault) fault = stop;
    }
  }
  if (fault) throw *fault;
}

void write_whole_file(const std::filesystem::path& path, std::string_view text) {
  OutputFile out;
  out.open(path, false);
  out << text;
  out.close();
}

}  // namespace common
