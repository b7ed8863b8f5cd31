// vem-yx as a user runs it, one process per run, against the floor process that starts,
// formats and writes the same text (vemyx_floor). Both run in turn in the benchmark case's
// directory; each process is charged the CPU time the kernel accounts to it (wait4), user and
// system, start-up and exit included. Prints the medians and their ratio. Then vem-yx-motion
// against vem-yx on the same folder, in turn, on the benchmark case (8192 values) and on its
// first 1000 values (N = 1024): the companion's whole process beside the core's. Then
// vem-yx-eql beside vem-yx-motion on the strain-compatible benchmark case, and a suite of 11
// motions (vem-yx-suite --jobs 2 and --jobs 1, wall time) beside the 11 vem-yx processes of its
// run folders run one after another: what a user would otherwise run by hand.
//
//   vemyx_process_bench [--rounds=N] [--program=PATH]... [--floor=PATH] [--keep]
// --program may be given several times: the builds are timed in the same rounds, in turn with
// the floor, so that two builds compare under the same load. --keep leaves the run directory,
// with floor.dat, in place for profiling either process.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_case.h"
#include "common/fields.h"

namespace {

namespace fs = std::filesystem;

const char* const kRunFiles[] = {"vem-yx.odt", "Acci-yx.frd", "Ampo-yx.frd"};

struct Times {
  double user_ms;
  double system_ms;
  double wall_ms = 0.0;
  double total() const { return user_ms + system_ms; }
};

double ms(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec * 1e-3; }

double now_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Runs `program` with `args` and `dir` as its working directory, the console sent to
// /dev/null.
Times run_process(const std::string& program, const fs::path& dir,
                  const std::vector<std::string>& args = {}) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const double start = now_ms();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0 || ::chdir(dir.c_str()) != 0) _exit(127);
    ::close(null);
    ::execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(program + " did not end normally in " + dir.string());
  return {ms(usage.ru_utime), ms(usage.ru_stime), now_ms() - start};
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The end of an E-field's text "0.dddddddE+dd" or "0.ddddddd+ddd" starting at `at`, or 0.
std::size_t e_text_end(const std::string& text, std::size_t at) {
  if (at + 13 > text.size() || text.compare(at, 2, "0.") != 0) return 0;
  for (std::size_t i = at + 2; i < at + 9; ++i)
    if (!is_digit(text[i])) return 0;
  std::size_t i = at + 9;
  const bool three = text[i] != 'E';
  if (!three) ++i;
  if (text[i] != '+' && text[i] != '-') return 0;
  for (std::size_t j = i + 1; j < i + (three ? 4 : 3); ++j)
    if (j >= text.size() || !is_digit(text[j])) return 0;
  return i + (three ? 4 : 3);
}

// floor.dat for the floor process: the run files with each 15-character E-field replaced by the
// byte 0x01, and the fields' values. Checks that formatting the values gives the text back.
void write_floor_data(const fs::path& dir) {
  std::string data;
  const auto put_count = [&](std::uint64_t n) { data.append(reinterpret_cast<char*>(&n), 8); };
  put_count(std::size(kRunFiles));
  for (const char* name : kRunFiles) {
    const std::string text = read_file(dir / name);
    std::string skeleton;
    std::vector<double> values;
    std::size_t copied = 0;
    for (std::size_t at = text.find("0."); at != std::string::npos; at = text.find("0.", at + 1)) {
      const std::size_t end = e_text_end(text, at);
      if (end == 0 || end < copied + 15) continue;
      const std::size_t start = end - 15;
      std::string field = text.substr(at, end - at);
      const std::size_t e = field.find('E');
      if (e != std::string::npos) field.erase(e, 1);
      field.insert(9, "e");
      double value = std::strtod(field.c_str(), nullptr);
      if (start < at && text[at - 1] == '-') value = -value;
      std::string again;
      common::append_e_field(again, value, 15, 7);
      if (again != text.substr(start, 15)) continue;  // not a field of its own
      skeleton.append(text, copied, start - copied);
      skeleton += '\x01';
      values.push_back(value);
      copied = end;
      at = end - 1;
    }
    skeleton.append(text, copied);
    put_count(std::strlen(name));
    data += name;
    put_count(skeleton.size());
    data += skeleton;
    put_count(values.size());
    data.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(double));
  }
  std::ofstream(dir / "floor.dat", std::ios::binary) << data;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Series {
  std::vector<double> user, system, total, wall;
  void add(const Times& t) {
    user.push_back(t.user_ms);
    system.push_back(t.system_ms);
    total.push_back(t.total());
    wall.push_back(t.wall_ms);
  }
  void print_wall(const char* label) const {
    std::printf("%-8s %8.2f ms wall  (CPU %8.2f; medians of %zu)\n", label, median(wall),
                median(total), wall.size());
  }
  void print(const char* label) const {
    std::printf("%-8s %7.3f ms CPU  (user %6.3f, system %6.3f; medians of %zu)\n", label,
                median(total), median(user), median(system), total.size());
  }
};

// vem-yx-motion (strains included) against vem-yx in `dir`, in turn, `rounds` rounds after a
// warm-up of each.
void companion_against_core(const fs::path& dir, int rounds, const char* label) {
  const std::vector<std::string> motion_args = {"--acc-unit", "0.01"};
  run_process(VEMYX_PROGRAM, dir);
  run_process(VEMYX_MOTION_PROGRAM, dir, motion_args);
  Series core, motion;
  std::vector<double> ratios;
  for (int r = 0; r < rounds; ++r) {
    Times a{}, b{};
    if (r % 2 == 0) {
      a = run_process(VEMYX_PROGRAM, dir);
      b = run_process(VEMYX_MOTION_PROGRAM, dir, motion_args);
    } else {
      b = run_process(VEMYX_MOTION_PROGRAM, dir, motion_args);
      a = run_process(VEMYX_PROGRAM, dir);
    }
    core.add(a);
    motion.add(b);
    ratios.push_back(b.total() / a.total());
  }
  std::printf("%s\n", label);
  core.print("vem-yx");
  motion.print("motion");
  std::printf("ratio    %7.3f  (of the medians; median of the rounds' ratios %.3f)\n",
              median(motion.total) / median(core.total), median(ratios));
}

// vem-yx-eql against one vem-yx-motion run on the strain-compatible benchmark case in `dir`,
// in turn, `rounds` rounds after a warm-up of each; CPU time.
void eql_against_motion(const fs::path& dir, int rounds) {
  bench_case::write_eql_case(dir, fs::path(VEMYX_EXAMPLES) / "site-a" / "synthetic.acc");
  run_process(VEMYX_PROGRAM, dir);
  run_process(VEMYX_EQL_PROGRAM, dir);
  run_process(VEMYX_MOTION_PROGRAM, dir);
  Series eql, motion;
  std::vector<double> ratios;
  for (int r = 0; r < rounds; ++r) {
    Times a{}, b{};
    if (r % 2 == 0) {
      a = run_process(VEMYX_MOTION_PROGRAM, dir);
      b = run_process(VEMYX_EQL_PROGRAM, dir);
    } else {
      b = run_process(VEMYX_EQL_PROGRAM, dir);
      a = run_process(VEMYX_MOTION_PROGRAM, dir);
    }
    motion.add(a);
    eql.add(b);
    ratios.push_back(b.total() / a.total());
  }
  std::printf("vem-yx-eql beside vem-yx-motion, the strain-compatible case:\n");
  motion.print("motion");
  eql.print("eql");
  std::printf("ratio    %7.3f  (of the medians; median of the rounds' ratios %.3f)\n",
              median(eql.total) / median(motion.total), median(ratios));
}

// A suite of 11 motions in `dir`: vem-yx-suite with two jobs and with one, against the 11
// vem-yx processes of its run folders one after the other; wall time, in turn, `rounds` rounds
// after a warm-up of each.
void suite_against_core(const fs::path& dir, int rounds) {
  bench_case::write_suite_case(dir);
  const std::vector<std::string> two = {"list.txt", "--jobs", "2"};
  const std::vector<std::string> one = {"list.txt", "--jobs", "1"};
  run_process(VEMYX_SUITE_PROGRAM, dir, two);
  std::vector<fs::path> folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir / "vem-yx-suite"))
    if (fs::is_regular_file(entry.path() / "vem-yx.idt")) folders.push_back(entry.path());
  std::sort(folders.begin(), folders.end());
  if (folders.size() != static_cast<std::size_t>(bench_case::kSuiteRecords))
    throw std::runtime_error("the suite did not make its 11 run folders");
  const auto cores = [&] {
    Times sum{0.0, 0.0, 0.0};
    for (const fs::path& folder : folders) {
      const Times t = run_process(VEMYX_PROGRAM, folder);
      sum.user_ms += t.user_ms;
      sum.system_ms += t.system_ms;
      sum.wall_ms += t.wall_ms;
    }
    return sum;
  };
  run_process(VEMYX_SUITE_PROGRAM, dir, one);
  Series core, jobs2, jobs1;
  std::vector<double> ratio2, ratio21;
  for (int r = 0; r < rounds; ++r) {
    // The suite replaces its folder; the cores' runs then take the new run folders.
    Times t2{}, t1{}, c{};
    if (r % 2 == 0) {
      t2 = run_process(VEMYX_SUITE_PROGRAM, dir, two);
      t1 = run_process(VEMYX_SUITE_PROGRAM, dir, one);
      c = cores();
    } else {
      c = cores();
      t1 = run_process(VEMYX_SUITE_PROGRAM, dir, one);
      t2 = run_process(VEMYX_SUITE_PROGRAM, dir, two);
    }
    core.add(c);
    jobs2.add(t2);
    jobs1.add(t1);
    ratio2.push_back(t2.wall_ms / c.wall_ms);
    ratio21.push_back(t2.wall_ms / t1.wall_ms);
  }
  std::printf("vem-yx-suite of 11 motions beside 11 vem-yx processes one after another:\n");
  core.print_wall("11 core");
  jobs2.print_wall("jobs 2");
  jobs1.print_wall("jobs 1");
  std::printf("ratio    %7.3f  jobs 2 / 11 vem-yx (of the medians; median of the rounds' %.3f)\n",
              median(jobs2.wall) / median(core.wall), median(ratio2));
  std::printf("ratio    %7.3f  jobs 2 / jobs 1 (of the medians; median of the rounds' %.3f)\n",
              median(jobs2.wall) / median(jobs1.wall), median(ratio21));
}

// The benchmark case cut to its first `values` values, in the folder `dir`.
void write_short_case(const fs::path& from, const fs::path& dir, int values, int ndat) {
  fs::create_directories(dir);
  std::string input = read_file(from / "vem-yx.idt");
  const std::string full = "\n8192\n";
  input.replace(input.find(full), full.size(), "\n" + std::to_string(ndat) + "\n");
  std::ofstream(dir / "vem-yx.idt") << input;
  std::istringstream record(read_file(from / "bench.acc"));
  std::ofstream out(dir / "bench.acc");
  std::string line;
  for (int i = 0; i <= values && std::getline(record, line); ++i) out << line << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 21;
  std::vector<std::string> programs;
  std::string floor = VEMYX_FLOOR;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--rounds=", 0) == 0) {
      rounds = std::max(1, std::atoi(arg.c_str() + 9));
    } else if (arg.rfind("--program=", 0) == 0) {
      programs.push_back(arg.substr(10));
    } else if (arg.rfind("--floor=", 0) == 0) {
      floor = arg.substr(8);
    } else if (arg == "--keep") {
      keep = true;
    } else {
      std::cerr << "usage: vemyx_process_bench [--rounds=N] [--program=PATH]... [--floor=PATH] "
                   "[--keep]\n";
      return 64;
    }
  }
  if (programs.empty()) programs.push_back(VEMYX_PROGRAM);
  try {
    bench_case::RunDirectory dir;
    if (keep) {
      dir.keep();
      std::printf("run directory kept: %s\n", dir.path().c_str());
    }
    // Every build must write the same files; the first one's are the floor's text.
    std::string expected[std::size(kRunFiles)];
    for (std::size_t p = 0; p < programs.size(); ++p) {
      for (const char* name : kRunFiles) fs::remove(dir.path() / name);
      run_process(programs[p], dir.path());
      for (std::size_t f = 0; f < std::size(kRunFiles); ++f) {
        const std::string text = read_file(dir.path() / kRunFiles[f]);
        if (p == 0) {
          expected[f] = text;
        } else if (text != expected[f]) {
          std::cerr << programs[p] << " did not write the text of " << kRunFiles[f] << " that "
                    << programs[0] << " wrote\n";
          return 1;
        }
      }
    }
    write_floor_data(dir.path());
    for (const char* name : kRunFiles) fs::remove(dir.path() / name);
    run_process(floor, dir.path());
    for (std::size_t f = 0; f < std::size(kRunFiles); ++f) {
      if (read_file(dir.path() / kRunFiles[f]) != expected[f]) {
        std::cerr << "the floor process did not write the text of " << kRunFiles[f] << '\n';
        return 1;
      }
    }
    // The floor is entry 0, the builds follow.
    std::vector<std::string> commands{floor};
    commands.insert(commands.end(), programs.begin(), programs.end());
    for (const std::string& command : commands) run_process(command, dir.path());  // warm-up
    std::vector<Series> times(commands.size());
    std::vector<std::vector<double>> ratios(programs.size());
    std::vector<Times> round(commands.size());
    for (int r = 0; r < rounds; ++r) {
      // In turn, each first in as many rounds as the others.
      for (std::size_t c = 0; c < commands.size(); ++c) {
        const std::size_t which = (c + static_cast<std::size_t>(r)) % commands.size();
        round[which] = run_process(commands[which], dir.path());
      }
      for (std::size_t c = 0; c < commands.size(); ++c) times[c].add(round[c]);
      for (std::size_t p = 0; p < programs.size(); ++p)
        ratios[p].push_back(round[p + 1].total() / round[0].total());
    }
    std::printf("floor    %s\n", floor.c_str());
    for (std::size_t p = 0; p < programs.size(); ++p)
      std::printf("vem-yx%-2zu %s\n", p + 1, programs[p].c_str());
    times[0].print("floor");
    for (std::size_t p = 0; p < programs.size(); ++p) {
      const std::string label = programs.size() == 1 ? "vem-yx" : "vem-yx" + std::to_string(p + 1);
      times[p + 1].print(label.c_str());
      std::printf("ratio    %7.3f  (of the medians; median of the rounds' ratios %.3f)\n",
                  median(times[p + 1].total) / median(times[0].total), median(ratios[p]));
    }
    companion_against_core(dir.path(), rounds, "vem-yx-motion beside vem-yx, 8192 values:");
    write_short_case(dir.path(), dir.path() / "short", 1000, 1024);
    companion_against_core(dir.path() / "short", rounds,
                           "vem-yx-motion beside vem-yx, 1000 values (N = 1024):");
    fs::create_directories(dir.path() / "eql");
    eql_against_motion(dir.path() / "eql", rounds);
    fs::create_directories(dir.path() / "suite");
    suite_against_core(dir.path() / "suite", rounds);
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}
