#include "record/record_writer.h"

#include <cmath>

#include "common/fields.h"

namespace record {

bool valid_frag(std::string_view frag) {
  if (frag.empty() || frag.size() > 5) return false;
  for (const char c : frag)
    if (c <= ' ' || c > '~') return false;
  return true;
}

void write_record(std::ostream& out, std::string_view title, std::string_view frag,
                  std::string_view note, std::span<const double> values) {
  const std::string key = common::a_field(frag, 5);
  std::string first(title);
  // vem-yx takes the first line whose columns 1-5 equal the frag: never the title. A frag
  // holds no blank, so a blank in column 2 after the mark tells them apart.
  if (common::a_field(first, 5) == key) first.insert(0, "# ");
  std::string text = first + '\n' + key;
  if (!note.empty()) text += "  " + std::string(note);
  text += '\n';
  for (const double value : values) {
    common::append_e_field(text, std::fabs(value) < 1e-99 ? 0.0 : value, 15, 7);
    text += '\n';
  }
  out << text;
}

}  // namespace record
