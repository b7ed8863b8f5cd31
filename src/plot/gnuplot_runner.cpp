#include "plot/gnuplot_runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace plot {

namespace {

void close_quietly(int fd) {
  while (close(fd) == -1 && errno == EINTR) {
  }
}

}  // namespace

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

GnuplotOutcome run_gnuplot(const std::filesystem::path& dir, const std::string& script_name) {
  // The child reports a failed chdir or exec through a pipe that closes on a successful exec,
  // so "gnuplot is missing" is told apart from "gnuplot failed" without guessing from 127.
  int report[2];
  if (pipe2(report, O_CLOEXEC) == -1) return {GnuplotEnd::kNotFound, std::strerror(errno)};
  const std::string dir_text = dir.string();
  // Found before the child changes into the folder, so the search never looks there.
  std::string program = find_on_path("gnuplot", std::getenv("PATH"));
  if (program.empty()) {
    close_quietly(report[0]);
    close_quietly(report[1]);
    return {GnuplotEnd::kNotFound, "no gnuplot in the folders of PATH"};
  }
  std::string argument = script_name;
  char* const argv[] = {program.data(), argument.data(), nullptr};

  const pid_t child = fork();
  if (child == -1) {
    const int error = errno;
    close_quietly(report[0]);
    close_quietly(report[1]);
    return {GnuplotEnd::kNotFound, std::strerror(error)};
  }
  if (child == 0) {
    // Only async-signal-safe calls from here on.
    int error = 0;
    const int null_input = open("/dev/null", O_RDONLY);
    if (null_input != -1) dup2(null_input, STDIN_FILENO);
    if (chdir(dir_text.c_str()) == 0) execv(argv[0], argv);
    error = errno;
    [[maybe_unused]] const ssize_t written = write(report[1], &error, sizeof error);
    _exit(127);
  }
  close_quietly(report[1]);
  int exec_error = 0;
  ssize_t got = 0;
  do {
    got = read(report[0], &exec_error, sizeof exec_error);
  } while (got == -1 && errno == EINTR);
  close_quietly(report[0]);

  int status = 0;
  while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof exec_error))
    return {GnuplotEnd::kNotFound, std::strerror(exec_error)};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {GnuplotEnd::kDone, ""};
  if (WIFSIGNALED(status))
    return {GnuplotEnd::kFailed, "killed by signal " + std::to_string(WTERMSIG(status))};
  return {GnuplotEnd::kFailed, "exit status " + std::to_string(WEXITSTATUS(status))};
}

}  // namespace plot
