#include "suite/motion_list.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/companion_files.h"
#include "common/run_files.h"
#include "common/stop.h"
#include "common/text_input.h"
#include "rvt/rvt_program.h"
#include "suite/run_folder.h"

namespace suite {

namespace {

std::vector<std::string> split_blanks(const std::string& line) {
  std::vector<std::string> items;
  std::istringstream in(line);
  std::string item;
  while (in >> item) items.push_back(item);
  return items;
}

// The names travel into CSV files and into the fixed columns of the input data file.
bool fits_csv(const std::string& text) { return text.find_first_of(",\"") == std::string::npos; }

// Records are scaled by factors of some 0.1 to 10; far beyond, a scale is a slip, and a record
// scaled by 1e-300 underflows to a motion of zeros, by 1e300 overflows.
constexpr double kSmallestScale = 1e-6, kLargestScale = 1e6;

bool fits_name(const std::string& name) { return name.size() <= 5 && fits_csv(name); }

// vem-yx-rvt's options that a list line may give its run. The input is the line's own; the
// suite's statistics are of the 5 % spectra at the motions' periods, so --damping and
// --periods are the suite's, not a line's.
constexpr std::array<const char*, 11> kLineOptions = {
    "duration",        "stress",   "kappa",       "region",     "magnitude",      "distance",
    "peak-calculator", "acc-unit", "input-layer", "input-type", "complex-modulus"};

/// An RVT line: "rvt:source M,R", "rvt:fas FILE D" or "rvt:target FILE D", then an optional
/// run name, then options "--NAME VALUE".
Motion read_rvt_line(const std::vector<std::string>& items, const std::string& where) {
  const std::string kind = items[0].substr(kRvtPrefix.size());
  const std::string form = "\"rvt:source M,R [name] [--option value]...\", \"rvt:fas FILE D " +
                           std::string("...\" or \"rvt:target FILE D ...\"");
  if (kind != "source" && kind != "fas" && kind != "target")
    unusable(where + common::quoted(items[0]) + " is no RVT input: expected " + form);
  const std::size_t inputs = kind == "source" ? 2 : 3;
  if (items.size() < inputs) unusable(where + "expected " + form);
  Motion motion;
  const auto check = [&](const std::string& name, const std::string& value) {
    if (!fits_csv(value))
      unusable(where + "the value " + common::quoted(value) + " of " + name +
               " holds a comma or a quote");
    if (const std::string why = rvt::option_refusal(name, value); !why.empty())
      unusable(where + why);
  };
  std::string record = items[0];
  if (kind == "source") {
    if (const std::string why = rvt::option_refusal("source", items[1]); !why.empty())
      unusable(where + why);
    motion.rvt_items.emplace_back("source", items[1]);
    std::string m_r = items[1];
    std::replace(m_r.begin(), m_r.end(), ',', ' ');
    record += " " + m_r;
  } else {
    motion.rvt_file = items[1];
    if (!fits_csv(motion.rvt_file) || motion.rvt_file.size() > 4096)
      unusable(where + "the " + kind + " file name " + common::quoted(motion.rvt_file) +
               " holds a comma or a quote or is too long");
    check("duration", items[2]);
    motion.rvt_items.emplace_back(kind, rvt_file_copy_name(motion.rvt_file));
    motion.rvt_items.emplace_back("duration", items[2]);
    record += " " + items[1] + " " + items[2];
  }
  std::size_t i = inputs;
  motion.frag = kRvtDefaultName;
  if (i < items.size() && !items[i].starts_with("--")) {
    if (!fits_name(items[i]))
      unusable(where + "the run name " + common::quoted(items[i]) +
               " is not 1 to 5 characters without commas or quotes");
    motion.frag = items[i++];
  }
  for (; i < items.size(); i += 2) {
    const std::string& option = items[i];
    const std::string name = option.starts_with("--") ? option.substr(2) : "";
    if (std::find(kLineOptions.begin(), kLineOptions.end(), name) == kLineOptions.end())
      unusable(where + common::quoted(option) +
               " is not an option an RVT line takes (--duration with rvt:source, --stress, "
               "--kappa, --region, --magnitude, --distance, --peak-calculator, --acc-unit, "
               "--input-layer, --input-type, --complex-modulus)");
    const bool twice = std::any_of(motion.rvt_items.begin(), motion.rvt_items.end(),
                                   [&](const auto& item) { return item.first == name; });
    if (twice) unusable(where + option + " is given twice");
    if (i + 1 >= items.size()) unusable(where + option + " has no value");
    check(name, items[i + 1]);
    motion.rvt_items.emplace_back(name, items[i + 1]);
    record += " " + option + " " + items[i + 1];
  }
  motion.record = record;
  return motion;
}

}  // namespace

std::string rvt_file_copy_name(const std::string& file) {
  const std::string name = std::filesystem::path(file).filename().string();
  // The names an RVT run writes in its folder: the suite's and run-folder.sh's, vem-yx-rvt's.
  const std::array<std::string, 4> taken = {common::kInputFileName, common::kMessageFile,
                                            kScriptConsoleFile, common::kRvtFolder};
  bool fits = !name.empty() && name != "." && name != "..";
  for (const auto& t : taken) fits = fits && name != t && name != "." + t + ".new";
  return fits ? name : "rvt-input.csv";
}

std::vector<Motion> read_motion_list(std::istream& list, const std::string& list_name) {
  std::vector<Motion> motions;
  common::LineReader reader(list);
  std::string line;
  int number = 0;
  while (reader.next_line(line)) {
    ++number;
    const auto items = split_blanks(line);
    if (items.empty() || items.front().front() == '#') continue;
    const std::string where = list_name + ":" + std::to_string(number) + ": ";
    if (items.front().starts_with(kRvtPrefix)) {
      Motion motion = read_rvt_line(items, where);
      motion.line = number;
      motion.scale_text = "1";
      motions.push_back(std::move(motion));
      continue;
    }
    if (items.size() < 2 || items.size() > 3) {
      unusable(where + "expected \"record-file frag [scale]\", found " +
               std::to_string(items.size()) + " item" + (items.size() == 1 ? "" : "s"));
    }
    Motion motion;
    motion.record = items[0];
    motion.frag = items[1];
    motion.line = number;
    if (!fits_csv(motion.record)) {
      unusable(where + "the record file name " + common::quoted(motion.record) +
               " holds a comma or a quote");
    }
    if (motion.record.size() > 4096) unusable(where + "the record file name is too long");
    if (!fits_name(motion.frag)) {
      unusable(where + "the frag name " + common::quoted(motion.frag) +
               " is not 1 to 5 characters without commas or quotes");
    }
    if (items.size() == 3) {
      motion.scale_text = items[2];
      if (!common::parse_real(items[2], motion.scale) || !std::isfinite(motion.scale) ||
          !(motion.scale > 0.0)) {
        unusable(where + "the scale " + common::quoted(items[2]) + " is not a positive number");
      }
      if (!(motion.scale >= kSmallestScale && motion.scale <= kLargestScale))
        unusable(where + "the scale " + common::quoted(items[2]) + " is outside [1e-6, 1e6]");
    } else {
      motion.scale_text = "1";
    }
    motions.push_back(motion);
  }
  if (list.bad()) unusable(list_name + ": cannot be read");
  if (motions.empty()) unusable(list_name + ": no motions in the list");
  return motions;
}

std::vector<Motion> read_motion_list_file(const std::filesystem::path& path) {
  std::string text;
  for (const std::string& line : common::read_text_lines(path, "the list")) text += line + '\n';
  std::istringstream in(text);
  return read_motion_list(in, path.string());
}

}  // namespace suite
