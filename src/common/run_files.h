// The four files of a run, each open from the start of the run to its end.
#pragma once

#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

namespace common {

inline constexpr const char* kInputFileName = "vem-yx.idt";      // the input data file
inline constexpr const char* kEchoFileName = "vem-yx.odt";       // the echo of the input
inline constexpr const char* kSpectrumFileName = "Acci-yx.frd";  // the record's spectra
inline constexpr const char* kResponseFileName = "Ampo-yx.frd";  // the layered ground's response

/// The longest line a text input may hold. Real input lines are below a hundred characters;
/// the limit keeps the memory a hostile file can claim to a few buffers.
inline constexpr std::size_t kMaxLineLength = 1 << 16;

/// The buffer behind an output run file. The file is created empty when missing; an existing
/// file keeps its contents until the first character is written, from which on the new
/// contents go to a new file in the same folder that replaces it when it is closed. So a link
/// in place of the file is replaced, never written through, a hard link is broken, and a file
/// whose new contents are not complete (a fault, a kill) keeps its old ones. A character
/// device (/dev/null), or a link to the null device, is written directly. Write and close
/// failures are remembered, never swallowed.
class RunFileBuffer : public std::streambuf {
 public:
  RunFileBuffer() = default;
  ~RunFileBuffer() override;
  RunFileBuffer(const RunFileBuffer&) = delete;
  RunFileBuffer& operator=(const RunFileBuffer&) = delete;

  /// Prepares the file for writing. False when it cannot be created or written, or is a
  /// folder, a block device, a pipe or a socket. A missing file is created empty now, as the
  /// run files are, or with `create_at_open` false only when its contents are in place (the
  /// files of the companions: a failed write leaves no file at all).
  bool open(const std::filesystem::path& path, bool create_at_open = true);
  /// Writes out what is buffered and puts the new contents in place. False when anything
  /// failed; the file then keeps its old contents.
  bool close();
  /// The two halves of close(), so that several files can be made complete before any of
  /// them replaces its old contents: finish() writes out and closes the new contents (false
  /// when anything failed), commit() then puts them in place.
  bool finish();
  bool commit();
  /// Drops what was written: the file keeps its old contents.
  void discard();
  bool failed() const { return failed_; }

  /// The name the new contents are written under before they replace the file `path`.
  static std::filesystem::path partial_path(const std::filesystem::path& path);

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool flush_buffer();
  bool start_writing();

  std::filesystem::path path_;
  int fd_ = -1;
  bool is_open_ = false;
  bool direct_ = false;    // a device written in place
  bool started_ = false;   // new contents have begun
  bool finished_ = false;  // new contents complete, waiting to be put in place
  bool failed_ = false;
  std::unique_ptr<char[]> buffer_;
};

/// An output run file: a std::ostream over a RunFileBuffer, named for its messages.
class OutputFile : public std::ostream {
 public:
  OutputFile() : std::ostream(&buffer_) {}
  /// Opens the file (`create_at_open` as for RunFileBuffer); throws a file-fault Stop naming
  /// it when it cannot be opened.
  void open(const std::filesystem::path& path, bool create_at_open = true);
  /// Throws a file-fault Stop naming the file when anything written to it has failed.
  void check();
  /// Puts what was written in place; throws a file-fault Stop naming the file when the close
  /// or a write failed (the file then keeps its old contents).
  void close();
  /// Drops what was written: the file keeps its old contents.
  void discard();
  /// close() in two halves (see RunFileBuffer): each throws a file-fault Stop naming the file.
  void finish();
  void commit();
  const std::string& name() const { return name_; }

 private:
  RunFileBuffer buffer_;
  std::string name_;
  bool open_ = false;
};

/// Writes `text` as the whole of the file at `path`, as the run files are written: a new file
/// that replaces the old one when complete (none is created when the write fails), so a failed
/// write leaves the old file and a link in its place is replaced, never written through.
/// Throws a file-fault Stop naming the file.
void write_whole_file(const std::filesystem::path& path, std::string_view text);

/// The buffer behind a text input file: read-only, never created. Every read fault ends the
/// run with a file-fault Stop carrying the fault line it was given, so a fault never reads as
/// the end of the file; a line longer than kMaxLineLength ends it with a bad-input Stop that
/// names the file and the line. Only a rewind to the first line is offered.
class InputFileBuffer : public std::streambuf {
 public:
  InputFileBuffer() = default;
  ~InputFileBuffer() override;
  InputFileBuffer(const InputFileBuffer&) = delete;
  InputFileBuffer& operator=(const InputFileBuffer&) = delete;

  /// Opens `path` when it is a plain file that can be read; `shown` names it in the line of
  /// a line too long, `fault_line` is the console line of a read fault.
  bool open(const std::filesystem::path& path, std::string shown, std::string fault_line);
  void close();

 protected:
  int_type underflow() override;
  pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                   std::ios_base::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

 private:
  int fd_ = -1;
  std::string shown_;
  std::string fault_line_;
  std::unique_ptr<char[]> buffer_;
  long long buffer_start_ = 0;   // file offset of the get area's first character
  long long lines_ = 0;          // line ends before the end of the get area
  std::size_t line_length_ = 0;  // characters of the last line in the get area
  bool too_long_ = false;        // the get area ends where a line passes the limit
};

/// A text input file: a std::istream over an InputFileBuffer whose faults are thrown as
/// Stops through every read (its exception mask holds badbit).
class InputFile : public std::istream {
 public:
  InputFile();
  bool open(const std::filesystem::path& path, std::string shown, std::string fault_line);
  void close();
  bool is_open() const { return open_; }

 private:
  InputFileBuffer buffer_;
  bool open_ = false;
};

/// The console line of a run file fault.
std::string file_fault_line(const std::string& name);
/// The console line of a second run in a folder where a run is going on.
std::string folder_busy_line();

/// Opens the input data file `path` for reading as a run does: a missing file is left unopened
/// and reads as empty; one that is not a plain file or cannot be read is a file-fault Stop, and
/// so is a read that fails later.
void open_input(InputFile& input, const std::filesystem::path& path);

/// A folder's lock, held from construction to destruction: one program of the toolkit at a
/// time in a folder, since two would mix their files. The lock is the folder's own (flock on
/// the folder), so it needs no file of its own, holds however the folder's files are replaced
/// meanwhile, and ends with the process however it ends. Locks are per open folder, so a
/// second lock of the same folder is refused even in the same process.
class FolderLock {
 public:
  FolderLock() = default;
  /// Locks `dir`, or throws a file-fault Stop with folder_busy_line() at once when another
  /// holds its lock. A folder that cannot be opened for reading, or a file system that offers
  /// no locks (some network ones), is left unlocked.
  explicit FolderLock(const std::filesystem::path& dir);
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

/// The four files of a run, opened in the order vem-yx.idt, vem-yx.odt, Acci-yx.frd,
/// Ampo-yx.frd in the working directory `dir`, while the run holds the folder's lock (a second run
/// in the folder is refused at once). The input data file is only read: a missing one is not
/// created and reads as empty; one that is not a plain file or cannot be read is a file-fault Stop,
/// and so is an output file that is a link to the input data file or to another output file. Files
/// not closed keep their old contents.
struct RunFiles {
  explicit RunFiles(const std::filesystem::path& dir);
  ~RunFiles();
  RunFiles(const RunFiles&) = delete;
  RunFiles& operator=(const RunFiles&) = delete;
  /// Closes vem-yx.idt, vem-yx.odt, Acci-yx.frd and Ampo-yx.frd in this order. The output files
  /// replace their old contents only when all three are complete: at a fault each keeps its old
  /// contents, and the first fault is thrown.
  void close();

 private:
  FolderLock lock_;  // first in, last out: held while any file is open

 public:
  InputFile input;      // vem-yx.idt
  OutputFile echo;      // vem-yx.odt
  OutputFile spectrum;  // Acci-yx.frd
  OutputFile response;  // Ampo-yx.frd
};

}  // namespace common
