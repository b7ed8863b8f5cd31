// What every companion's command line and main share: CLI11 with --help and --version, the
// pointer to the program's full description, and one way of turning a refusal into the
// console line and the exit status. Only the companions include this; vem-yx keeps to the
// standard library.
#pragma once

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <exception>
#include <iostream>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/exit_status.h"
#include "common/process_memory.h"
#include "common/stop.h"
#include "common/version.h"

namespace common {

/// Parses `args` (the command line without the program's name) with `app`, after giving it
/// --version and a help that ends with where the program's full description stands. Returns
/// false when --help or --version has been answered on `out` (nothing else to do); a wrong
/// command line is a Refusal with kExitUsage.
inline bool parse_command_line(CLI::App& app, const std::vector<std::string>& args,
                               std::ostream& out) {
  const std::string program = app.get_name();
  // Answered while the line is read, before the arguments a program requires are missed.
  app.set_version_flag("--version", program + ' ' + kVersion, "the version");
  std::string footer = app.get_footer();
  if (!footer.empty()) footer += "\n\n";
  app.footer(footer + "Full description: docs/" + program + ".md in the vem-yx sources.");
  try {
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return false;
  } catch (const CLI::CallForVersion& version) {
    out << version.what() << '\n';
    return false;
  } catch (const CLI::ParseError& error) {
    throw Refusal(kExitUsage, std::string(error.what()) + "; see " + program + " --help");
  }
  return true;
}

/// The check of a number given to an option: the whole text is a finite number (a whole number
/// when `whole`) from `low` (above it when `above_low`) to `high`. A refusal says what the
/// option takes, `range` (such as "a number of seconds above 0"), and quotes at most 40
/// characters of what it was given; CLI11 puts the option's name before it.
inline CLI::Validator number_check(std::string range, double low, double high,
                                   bool above_low = false, bool whole = false) {
  return CLI::Validator(
      [=](std::string& text) {
        std::string_view digits = text;
        if (digits.starts_with('+') && digits.size() > 1 && digits[1] != '-')
          digits.remove_prefix(1);
        double value = 0.0;
        bool fits = false;
        if (whole) {
          long long integer = 0;
          const auto [end, error] =
              std::from_chars(digits.data(), digits.data() + digits.size(), integer);
          fits = error == std::errc() && end == digits.data() + digits.size();
          value = static_cast<double>(integer);
        } else {
          const auto [end, error] =
              std::from_chars(digits.data(), digits.data() + digits.size(), value);
          fits = error == std::errc() && end == digits.data() + digits.size();
        }
        fits = fits && !digits.empty() && std::isfinite(value) &&
               (above_low ? value > low : value >= low) && value <= high;
        return fits ? std::string() : "takes " + range + ", not " + common::quoted(text);
      },
      "");
}

/// The whole of a companion's main: `body` (a function of the arguments, standard output and
/// standard error returning the exit status) runs with the process's memory settings; a
/// Refusal that escapes it is shown after the program's name with its status, anything else
/// is an internal error.
template <typename Body>
int companion_main(std::string_view program, int argc, char** argv, Body body) {
  keep_freed_memory();
  try {
    return told_refusal(program, std::cerr, [&] {
      return body(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
    });
  } catch (const std::bad_alloc&) {
    std::cerr << program << ": internal error: out of memory\n";
  } catch (const std::exception& error) {
    std::cerr << program << ": internal error: " << console_text(error.what()) << '\n';
  }
  return kExitInternal;
}

}  // namespace common
