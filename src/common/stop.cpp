#include "common/stop.h"

#include "common/exit_status.h"

namespace common {

std::string stop_text(int stop_code) {
  switch (stop_code) {
    case kStopNormalEnd:
    case kStopBadInput:
    case kStopNoData:
      return std::to_string(stop_code);
    default:
      return {};
  }
}

int exit_status(int stop_code) {
  switch (stop_code) {
    case kStopNormalEnd:
      return kExitDone;
    case kStopBadInput:
      return kExitBadInput;
    case kStopNoData:
      return kExitNoData;
    case kStopPlain:
      return kExitWindow;
    case kStopFileFault:
      return kExitFileFault;
    default:
      return kExitInternal;
  }
}

Refusal refusal_of(const Stop& stop, const std::string& context) {
  std::string message = context;
  const std::string text = stop_text(stop.code);
  message += text.empty() ? std::string(" (vem-yx stops there)")
                          : " (vem-yx stops there with " + text + ")";
  const std::string lines = stop.what();
  if (!lines.empty()) message += ":\n" + lines;
  return Refusal(exit_status(stop.code), message);
}

namespace {

// The length of the UTF-8 sequence of a printable character at the start of `text`, 0 when
// it is not one.
std::size_t printable_sequence(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return lead >= 0x20 && lead != 0x7F ? 1 : 0;
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code <= 0x9F) return 0;  // C1 controls
  // Marks that reorder the text around them on the screen.
  if (code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
      (code >= 0x2066 && code <= 0x2069))
    return 0;
  return length;
}

}  // namespace

std::string console_text(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    std::size_t length = text[0] == '\n' ? 1 : printable_sequence(text);
    if (length > 0) {
      out.append(text.substr(0, length));
    } else {
      const auto byte = static_cast<unsigned char>(text[0]);
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
      length = 1;
    }
    text.remove_prefix(length);
  }
  return out;
}

std::string quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  if (text.size() <= kShown) return '"' + console_text(text) + '"';
  // Cut at a character's start, so that no UTF-8 sequence is split into escapes.
  std::size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return '"' + console_text(text.substr(0, cut)) + "...\"";
}

}  // namespace common
