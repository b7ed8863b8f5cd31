#include "plot/gnuplot_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace plot {

std::string find_on_path(const std::string& program, const char* path_variable) {
  // Only absolute entries: an empty or relative one means the working directory, which for
  // gnuplot is the plot folder, where anyone who could write a file could plant a program.
  std::string_view rest = path_variable == nullptr ? "" : path_variable;
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view entry = rest.substr(0, colon);
    if (!entry.empty() && entry.front() == '/') {
      std::string candidate(entry);
      if (candidate.back() != '/') candidate += '/';
      candidate += program;
      struct stat info {};
      if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
          access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

GnuplotOutcome run_gnuplot(const std::filesystem::path& dir, const std::string& script_name,
                           const char* path_variable) {
  // Found before anything else, so the search never looks in the plot folder; posix_spawn then
  // takes that absolute name as it is (posix_spawnp would search the PATH again, relative and
  // empty entries included).
  std::string program = find_on_path("gnuplot", path_variable);
  if (program.empty()) return {GnuplotEnd::kNotFound, "no gnuplot in the folders of PATH"};
  std::string argument = script_name;
  char* const argv[] = {program.data(), argument.data(), nullptr};

  // The working directory and the empty input are set up in the child by the spawn itself, and a
  // failure there or in the exec comes back as posix_spawn's error: "gnuplot is missing" is told
  // apart from "gnuplot failed" without guessing from an exit status of 127.
  posix_spawn_file_actions_t actions;
  if (const int error = posix_spawn_file_actions_init(&actions); error != 0)
    return {GnuplotEnd::kNotFound, std::strerror(error)};
  int error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (error == 0) error = posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t child = -1;
  if (error == 0) error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return {GnuplotEnd::kNotFound, std::strerror(error)};

  int status = 0;
  while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {GnuplotEnd::kDone, ""};
  if (WIFSIGNALED(status))
    return {GnuplotEnd::kFailed, "killed by signal " + std::to_string(WTERMSIG(status))};
  return {GnuplotEnd::kFailed, "exit status " + std::to_string(WEXITSTATUS(status))};
}

}  // namespace plot
