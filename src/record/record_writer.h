// The record file in the layout vem-yx reads: a title line, the frag line, one value a line.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace record {

/// Whether `frag` can name a record: 1 to 5 printable characters, none of them a blank.
bool valid_frag(std::string_view frag);

/// Writes `title` (changed so that its columns 1–5 never equal the frag's), the frag line
/// (`frag` blank-filled to 5 columns, then `note`) and each value on its own line, in the
/// program's exponent layout of 15 columns and 7 digits. A value too small for a two-digit
/// exponent (below 1e-99) is written as zero.
void write_record(std::ostream& out, std::string_view title, std::string_view frag,
                  std::string_view note, std::span<const double> values);

}  // namespace record
