#include "plot/gnuplot_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plot {

namespace {

void close_quietly(int fd) {
  while (close(fd) == -1 && errno == EINTR) {
  }
}

}  // namespace

GnuplotOutcome run_gnuplot(const std::filesystem::path& dir, const std::string& script_name) {
  // The child reports a failed chdir or exec through a pipe that closes on a successful exec,
  // so "gnuplot is missing" is told apart from "gnuplot failed" without guessing from 127.
  int report[2];
  if (pipe2(report, O_CLOEXEC) == -1) return {GnuplotEnd::kNotFound, std::strerror(errno)};
  const std::string dir_text = dir.string();
  std::string program = "gnuplot";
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
    if (chdir(dir_text.c_str()) == 0) execvp(argv[0], argv);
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
