// A whole run on arbitrary bytes: the text before the first separator line "%%%%" is the input
// data file, the text after it the record file "record.acc". The run takes place in a scratch
// folder of the target's own; a stop is a normal end, but the run must end with one console
// line and a known exit status, leave both inputs as they were and create no other file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "run/run_driver.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSeparator = "\n%%%%\n";
constexpr std::size_t kMaxInput = 1 << 16;  // keeps each run short

const char* const kRunFiles[] = {"vem-yx.odt", "Acci-yx.frd", "Ampo-yx.frd"};

std::size_t count_lines(const std::string& text) {
  std::size_t lines = 0;
  for (const char c : text) lines += c == '\n';
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = bytes.find(kSeparator);
  const std::string input(bytes.substr(0, cut));
  const bool with_record = cut != std::string_view::npos;
  const std::string record(with_record ? bytes.substr(cut + kSeparator.size()) : "");

  const fs::path& dir = fuzz::scratch_dir();
  std::error_code ignored;
  for (const char* name : kRunFiles) fs::remove(dir / name, ignored);
  fs::remove(dir / "record.acc", ignored);
  fuzz::write_whole_file(dir / "vem-yx.idt", input);
  if (with_record) fuzz::write_whole_file(dir / "record.acc", record);

  std::ostringstream console;
  const int status = run::execute(dir, console);
  const std::string shown = console.str();

  switch (status) {
    case 0:
      if (shown != "7777\n") fuzz::broken("a normal end with other console lines");
      break;
    case 2:
    case 3:
      if (count_lines(shown) != 2) fuzz::broken("a stop with other than one line and its text");
      break;
    case 4:
      if (count_lines(shown) != 1) fuzz::broken("a window stop with other than one line");
      break;
    default:
      fuzz::broken("an exit status no stop of the input gives");
  }
  if (fuzz::read_whole_file(dir / "vem-yx.idt") != input) fuzz::broken("the input data changed");
  if (with_record && fuzz::read_whole_file(dir / "record.acc") != record)
    fuzz::broken("the record file changed");
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  std::set<std::string> expected = {"vem-yx.idt", "vem-yx.odt", "Acci-yx.frd", "Ampo-yx.frd"};
  if (with_record) expected.insert("record.acc");
  if (names != expected) fuzz::broken("files other than the run files in the run's folder");
  return 0;
}
