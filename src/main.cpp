// vem-yx: runs one analysis in the working directory (or the run directory named) and turns
// its stop into the console line and the exit status.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "common/process_memory.h"
#include "common/stop.h"
#include "run/command_line.h"

namespace {

// A standard stream that was closed when the program started would hand its number to the
// first file the run opens, and the console line would then land in a run file. Each closed
// one is held by /dev/null; true when the console itself was closed.
bool hold_closed_standard_streams() {
  bool console_closed = false;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    if (fd == 1) console_closed = true;
    const int held = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (held != fd && held >= 0) ::close(held);
  }
  return console_closed;
}

}  // namespace

int main(int argc, char** argv) {
  const bool console_closed = hold_closed_standard_streams();
  // A console that nobody reads is a write fault to report, not a signal that ends the run
  // between its files and its last line.
  ::signal(SIGPIPE, SIG_IGN);
  common::keep_freed_memory();
  int status;
  try {
    status =
        run::main_program(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    std::cout << " / Internal error: out of memory /" << std::endl;
    status = 1;
  } catch (const std::exception& error) {
    std::cout << common::console_text(std::string(" / Internal error: ") + error.what() + " /")
              << std::endl;
    status = 1;
  }
  if (console_closed || !std::cout) return common::exit_status(common::kStopFileFault);
  return status;
}
