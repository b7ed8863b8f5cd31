// Ends the run: thrown anywhere below main, caught only where the run is driven.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace common {

/// The stop codes of a run. The first three are the texts the console shows.
inline constexpr int kStopNormalEnd = 7777;  ///< The run did its whole job.
inline constexpr int kStopBadInput = 9999;   ///< A section or a record value cannot be used.
inline constexpr int kStopNoData = 5555;     ///< The record has no values (or no record file).
inline constexpr int kStopPlain = 0;         ///< Stop without text: the spectral window failed.
inline constexpr int kStopFileFault = -1;    ///< A run file could not be written; no stop text.

/// A stop of the run. `what()` holds the console lines to show before the stop text (possibly
/// none, several separated by '\n'); `code` is one of the stop codes above.
struct Stop : std::runtime_error {
  Stop(int stop_code, const std::string& console_lines)
      : std::runtime_error(console_lines), code(stop_code) {}
  int code;
};

/// The text the console shows for a stop code after the message lines: "7777", "9999",
/// "5555", or empty for the stops that carry no text.
std::string stop_text(int stop_code);

/// The process exit status of a stop code. The system keeps only 8 bits, so the codes map to
/// a small table: 7777 -> 0, 9999 -> 2, 5555 -> 3, spectral window -> 4, file fault -> 5,
/// anything else -> 1.
int exit_status(int stop_code);

/// `text` as it may be shown on a console: control characters (C0, DEL, C1 in UTF-8), marks
/// that reorder text, and bytes that are not UTF-8 are written as \xHH for each byte, so that
/// input quoted in a message cannot act on a terminal. Line ends stay.
std::string console_text(std::string_view text);

/// User text quoted in a message: at most 40 characters of it (a longer text is cut and ends in
/// "..."), in double quotes, as console_text() shows it. A message never echoes a whole line
/// or file back at its reader.
std::string quoted(std::string_view text);

}  // namespace common
