// The four files of a run, each open from the start of the run to its end.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace common {

inline constexpr const char* kInputFileName = "vem-yx.idt";      // the input data file
inline constexpr const char* kEchoFileName = "vem-yx.odt";       // the echo of the input
inline constexpr const char* kSpectrumFileName = "Acci-yx.frd";  // the record's spectra
inline constexpr const char* kResponseFileName = "Ampo-yx.frd";  // the layered ground's response

/// The buffer behind an output run file: the file is created empty when missing, and an
/// existing file keeps its contents until the first character is written, which ends the file
/// there. Write and close failures are remembered, never swallowed.
class RunFileBuffer : public std::streambuf {
 public:
  RunFileBuffer() = default;
  ~RunFileBuffer() override;
  RunFileBuffer(const RunFileBuffer&) = delete;
  RunFileBuffer& operator=(const RunFileBuffer&) = delete;

  /// Opens (or creates) the file for writing. False when it cannot be opened or is a folder,
  /// a pipe or a socket.
  bool open(const std::filesystem::path& path);
  /// Writes out what is buffered and closes the file. False when anything failed.
  bool close();
  bool failed() const { return failed_; }

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool flush_buffer();
  bool start_writing();

  int fd_ = -1;
  bool started_ = false;
  bool failed_ = false;
  std::unique_ptr<char[]> buffer_;
};

/// An output run file: a std::ostream over a RunFileBuffer, named for its messages.
class OutputFile : public std::ostream {
 public:
  OutputFile() : std::ostream(&buffer_) {}
  /// Opens the file; throws a file-fault Stop naming it when it cannot be opened.
  void open(const std::filesystem::path& path);
  /// Throws a file-fault Stop naming the file when anything written to it has failed.
  void check();
  /// Closes the file; throws a file-fault Stop naming it when the close or a write failed.
  void close();
  const std::string& name() const { return name_; }

 private:
  RunFileBuffer buffer_;
  std::string name_;
  bool open_ = false;
};

/// The console line of a run file fault.
std::string file_fault_line(const std::string& name);

/// Opens the input data file `path` for reading as a run does: a missing file is left unopened
/// and reads as empty; one that is not a plain file or cannot be read is a file-fault Stop.
void open_input(std::ifstream& input, const std::filesystem::path& path);

/// The four files of a run, opened in the order vem-yx.idt, vem-yx.odt, Acci-yx.frd,
/// Ampo-yx.frd in the working directory `dir`. The input data file is only read: a missing one
/// is not created and reads as empty; one that is not a plain file or cannot be read is a
/// file-fault Stop, and so is an output file that is a link to the input data file or to
/// another output file.
struct RunFiles {
  explicit RunFiles(const std::filesystem::path& dir);
  /// Closes vem-yx.idt, vem-yx.odt, Acci-yx.frd and Ampo-yx.frd in this order.
  void close();

  std::ifstream input;  // vem-yx.idt
  OutputFile echo;      // vem-yx.odt
  OutputFile spectrum;  // Acci-yx.frd
  OutputFile response;  // Ampo-yx.frd
};

}  // namespace common
