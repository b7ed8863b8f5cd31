#include "run/load_run.h"

#include <fstream>
#include <ostream>
#include <streambuf>

#include "common/run_files.h"
#include "run/record_file.h"

namespace run {

namespace {

/// Takes whatever is written and keeps nothing: the echo and the failure lines are the run
/// files' business.
class DiscardBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

LoadedRun load_run(const std::filesystem::path& dir) {
  common::InputFile input_file;
  common::open_input(input_file, dir / common::kInputFileName);
  DiscardBuffer discard_buffer;
  std::ostream discard(&discard_buffer);
  LoadedRun run;
  run.input = read_input_data(input_file, discard);
  run.record = read_run_record(run.input, dir, discard);
  return run;
}

}  // namespace run
