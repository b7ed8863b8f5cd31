// Readers of the strong-motion databases' layouts and of plain text.
#pragma once

#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "record/processing.h"

namespace record {

/// The most values an input record may hold (a day at 200 samples a second): the readers'
/// memory stays bounded whatever a header claims or a file holds.
inline constexpr std::size_t kMaxRawValues = std::size_t{1} << 24;

enum class Format { kPeer, kKnet, kCosmos, kSmc, kText };

/// "PEER NGA AT2", "K-NET/KiK-net ASCII", "COSMOS V2", "USGS SMC", "plain text".
std::string_view format_name(Format format);
/// The format named on the command line: peer (at2), knet (kiknet), cosmos (v2), smc, text.
std::optional<Format> format_from_option(std::string_view name);

/// A file that cannot be read as its layout says. `line` is the 1-based line number (0 when
/// the fault belongs to the file as a whole); `what()` says what was expected there.
struct InputError : std::runtime_error {
  InputError(int line_number, const std::string& expected)
      : std::runtime_error(expected), line(line_number) {}
  int line;
};

/// A record as its file gives it, before any processing.
struct RawRecord {
  Format format = Format::kText;
  std::vector<double> values;  ///< as stated in the file (K-NET: scaled counts, mean kept)
  double time_step = 0.0;      ///< s; 0 when the file does not tell (one-column text)
  std::optional<Unit> unit;    ///< nothing when the file does not tell
  std::string component;       ///< a suggested frag name, at most 5 characters
  std::string description;     ///< station and component, for the title line
};

/// The lines of a text, carriage returns at line ends removed.
std::vector<std::string> split_lines(std::istream& in);

/// The layout the first lines show: K-NET's "Origin Time", COSMOS' "(Format v", SMC's
/// numbered volume title, PEER's title or NPTS line; plain text otherwise.
Format detect_format(const std::vector<std::string>& lines);

/// Reads the record of `lines` in `format`. `file_name` may suggest the component (K-NET's
/// extensions NS, EW2, ...). Throws InputError.
RawRecord read_raw_record(const std::vector<std::string>& lines, Format format,
                          std::string_view file_name);

}  // namespace record
