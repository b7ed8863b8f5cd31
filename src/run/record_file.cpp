#include "run/record_file.h"

#include <string>
#include <system_error>

#include "common/fields.h"
#include "common/format.h"
#include "common/run_files.h"
#include "common/stop.h"
#include "common/text_input.h"

namespace run {

namespace {

using common::kNoDataLine;
using common::kReadErrorLine;

[[noreturn]] void stop_run(std::ostream& spectrum_file, const std::string& file_line,
                           const std::string& console_line, int code) {
  spectrum_file << file_line << '\n';
  throw common::Stop(code, console_line);
}

[[noreturn]] void stop_too_long(std::ostream& spectrum_file, int capacity) {
  const std::string line =
      "** Record is too long for the /dainf/ value " + std::to_string(capacity) + " **";
  stop_run(spectrum_file, line, line, common::kStopBadInput);
}

std::vector<double> open_and_read(const std::filesystem::path& path, const std::string& shown,
                                  std::string_view frag, int capacity, std::ostream& spectrum_file,
                                  bool pad_beyond) {
  // Only a plain file is read: a folder has no lines, a pipe waits for a writer and a device
  // such as /dev/zero never ends. A fault while reading is a file fault, never an end.
  common::InputFile in;
  if (!in.open(path, shown, " / Cannot read the record file " + shown + " /")) {
    const std::string line = "** Record file cannot be opened: " + shown + " **";
    stop_run(spectrum_file, line, line, common::kStopNoData);
  }
  return read_record(in, frag, capacity, spectrum_file, pad_beyond);
}

}  // namespace

std::vector<double> read_run_record(const RunInput& input, const std::filesystem::path& dir,
                                    std::ostream& spectrum_file) {
  const int ndat = input.settings.n_points;  // ndat
  if (input.settings.ifrag <= 0) return std::vector<double>(static_cast<std::size_t>(ndat), 0.0);
  return read_record_file(dir, input.record_file, input.frag, ndat, spectrum_file,
                          ndat > common::kRecordCapacity);
}

std::vector<double> read_record(std::istream& record_file, std::string_view frag, int capacity,
                                std::ostream& spectrum_file, bool pad_beyond) {
  const std::string key = common::a_field(frag, 5);
  common::LineReader in(record_file);
  std::string line;
  bool found = false;
  while (!found && in.next_line(line)) found = common::columns(line, 1, 5) == key;
  if (!found) stop_run(spectrum_file, kNoDataLine, kNoDataLine, common::kStopNoData);

  std::vector<double> record;
  if (capacity > 0) record.reserve(static_cast<std::size_t>(capacity));
  for (;;) {
    double value = 0.0;  // stays 0.0 when the line begins with a comma
    const common::FreeRead result = common::read_free(in, {&value});
    if (result == common::FreeRead::kEndOfText) break;
    if (result == common::FreeRead::kBadValue)
      stop_run(spectrum_file, kReadErrorLine, kNoDataLine, common::kStopBadInput);
    if (static_cast<int>(record.size()) == capacity) stop_too_long(spectrum_file, capacity);
    record.push_back(value);
  }
  if (record.empty()) stop_run(spectrum_file, kNoDataLine, kNoDataLine, common::kStopNoData);

  std::size_t length = 2;
  while (length < record.size()) length *= 2;
  if (!pad_beyond && length > static_cast<std::size_t>(capacity))
    stop_too_long(spectrum_file, capacity);
  record.resize(length, 0.0);
  return record;
}

std::vector<double> read_record_file(const std::filesystem::path& path, std::string_view frag,
                                     int capacity, std::ostream& spectrum_file) {
  return open_and_read(path, path.string(), frag, capacity, spectrum_file, false);
}

std::vector<double> read_record_file(const std::filesystem::path& dir, const std::string& name,
                                     std::string_view frag, int capacity,
                                     std::ostream& spectrum_file, bool pad_beyond) {
  const std::filesystem::path given(name);
  const std::filesystem::path path = given.is_absolute() ? given : dir / given;
  // The run writes its output files after the record has been read: a record kept in one of
  // them would be lost.
  for (const char* run_file :
       {common::kEchoFileName, common::kSpectrumFileName, common::kResponseFileName}) {
    std::error_code ignored;
    if (std::filesystem::equivalent(path, dir / run_file, ignored)) {
      const std::string line = "** Record file is a run file: " + name + " **";
      stop_run(spectrum_file, line, line, common::kStopNoData);
    }
  }
  return open_and_read(path, name, frag, capacity, spectrum_file, pad_beyond);
}

}  // namespace run
