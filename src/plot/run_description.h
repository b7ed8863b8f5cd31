// What the plots learn from the text of the input data file and its echo: the title line,
// the record's names, and whether the run files still belong to the input as it is now.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plot {

/// One value of the echo file "vem-yx.odt", named as a user reads it.
struct EchoValue {
  std::string section;  ///< "/flinf/", "/layinf/", ...
  std::string name;     ///< "band", "ndat", "thickl of layer 2", "record file name", ...
  std::string text;     ///< the value as the echo writes it, without blanks around it
};

/// The values of an echo, in the order it writes them. Lines it does not know are passed over.
std::vector<EchoValue> echo_values(std::string_view echo);

/// The value `name` of `section`, or none.
std::optional<std::string> echo_value(const std::vector<EchoValue>& values,
                                      std::string_view section, std::string_view name);

/// The first value in which the echo file of the run (`run_echo`) and the echo of the input
/// data file as it is now (`current_echo`) differ, as a phrase naming it and both values
/// ("band of /flinf/ is 0.4 in vem-yx.odt but 0.5 in vem-yx.idt"); none when they agree.
std::optional<std::string> echo_difference(std::string_view run_echo,
                                           std::string_view current_echo);

/// The title of an input data file: its first line that is not blank, when it comes before the
/// first section key; "" when there is none.
std::string input_title(std::string_view input_text);

}  // namespace plot
