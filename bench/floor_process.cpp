// The floor of a run as a process: starts, formats the numbers of the three run files of the
// benchmark case in their layouts and writes the same text, computing nothing. Its input,
// floor.dat in the working directory, is made by vemyx_process_bench from the files of a real
// run: for each file its name, its text with every E-field replaced by the byte 0x01, and the
// values of those fields in order.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/fields.h"

namespace {

constexpr std::size_t kChunk = 1 << 16;

class Reader {
 public:
  Reader(const char* data, std::size_t size) : at_(data), end_(data + size) {}
  std::uint64_t count() {
    std::uint64_t n = 0;
    take(&n, sizeof n);
    return n;
  }
  const char* bytes(std::size_t n) {
    const char* start = at_;
    if (n > static_cast<std::size_t>(end_ - at_)) std::exit(1);  // not made by the benchmark
    at_ += n;
    return start;
  }
  void take(void* to, std::size_t n) { std::memcpy(to, bytes(n), n); }

 private:
  const char* at_;
  const char* end_;
};

bool write_all(int fd, const std::string& text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written <= 0) return false;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

int main() {
  const int in = ::open("floor.dat", O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (in < 0 || ::fstat(in, &info) != 0) return 1;
  const std::size_t size = static_cast<std::size_t>(info.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, in, 0);
  if (map == MAP_FAILED) return 1;
  {
    Reader reader(static_cast<const char*>(map), size);
    std::string text;
    text.reserve(kChunk + 256);
    for (std::uint64_t files = reader.count(); files > 0; --files) {
      const std::uint64_t name_length = reader.count();
      const std::string name(reader.bytes(name_length), name_length);
      const std::uint64_t skeleton_length = reader.count();
      const char* skeleton = reader.bytes(skeleton_length);
      const char* const skeleton_end = skeleton + skeleton_length;
      const std::uint64_t n_values = reader.count();
      const char* values = reader.bytes(n_values * sizeof(double));
      const int out = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (out < 0) return 1;
      while (skeleton < skeleton_end) {
        const void* marker =
            std::memchr(skeleton, 1, static_cast<std::size_t>(skeleton_end - skeleton));
        const char* literal_end = marker ? static_cast<const char*>(marker) : skeleton_end;
        text.append(skeleton, literal_end);
        skeleton = literal_end;
        if (marker) {
          double value;
          std::memcpy(&value, values, sizeof value);
          values += sizeof value;
          common::append_e_field(text, value, 15, 7);
          ++skeleton;
        }
        if (text.size() >= kChunk) {
          if (!write_all(out, text)) return 1;
          text.clear();
        }
      }
      if (!write_all(out, text) || ::close(out) != 0) return 1;
      text.clear();
    }
  }
  return 0;
}
