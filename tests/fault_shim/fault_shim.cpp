// A library preloaded into the program under test (LD_PRELOAD) that makes one file fail as a
// damaged or full disk would, or stops or kills the process at a chosen write. It acts on the
// reads or writes of descriptors whose file name contains a given text, once a given number
// of bytes has passed through them; without its variables it changes nothing.
//   FAULT_SHIM_FILE    text the file's name must contain
//   FAULT_SHIM_AFTER   bytes read or written before the fault (default 0)
//   FAULT_SHIM_ACTION  eio (reads fail), enospc (writes fail), kill or stop (at the write)
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);
using WriteFunction = ssize_t (*)(int, const void*, size_t);
using WritevFunction = ssize_t (*)(int, const iovec*, int);

long long g_passed = 0;  // bytes that went through the chosen file's descriptors

bool is_chosen(int fd) {
  const char* text = getenv("FAULT_SHIM_FILE");
  if (text == nullptr || *text == '\0') return false;
  char link[64];
  char name[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, name, sizeof name - 1);
  if (length <= 0) return false;
  name[length] = '\0';
  return strstr(name, text) != nullptr;
}

long long limit() {
  const char* text = getenv("FAULT_SHIM_AFTER");
  return text == nullptr ? 0 : atoll(text);
}

bool action_is(const char* action) {
  const char* text = getenv("FAULT_SHIM_ACTION");
  return text != nullptr && strcmp(text, action) == 0;
}

// How many of `count` bytes may pass before the fault; -1 when the fault comes now.
ssize_t allowed(size_t count) {
  const long long left = limit() - g_passed;
  if (left <= 0) return -1;
  return static_cast<ssize_t>(static_cast<unsigned long long>(left) < count ? left : count);
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  static const auto real = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
  if (!action_is("eio") || count == 0 || !is_chosen(fd)) return real(fd, buffer, count);
  const ssize_t may = allowed(count);
  if (may < 0) {
    errno = EIO;
    return -1;
  }
  const ssize_t got = real(fd, buffer, static_cast<size_t>(may));
  if (got > 0) g_passed += got;
  return got;
}

namespace {

// The fault of a write of `count` bytes to a chosen file: -1 with errno set when the write
// fails now, otherwise how many of the bytes may pass (the process may be stopped first).
ssize_t write_fault(size_t count) {
  const ssize_t may = allowed(count);
  if (may >= 0) return may;
  if (action_is("enospc")) {
    errno = ENOSPC;
    return -1;
  }
  if (action_is("stop")) {
    unsetenv("FAULT_SHIM_ACTION");  // once stopped, the run goes on untouched
    raise(SIGSTOP);
    return static_cast<ssize_t>(count);
  }
  raise(SIGKILL);
  return -1;
}

bool write_acts(int fd, size_t count) {
  return (action_is("enospc") || action_is("kill") || action_is("stop")) && count > 0 &&
         is_chosen(fd);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
  static const auto real = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
  if (!write_acts(fd, count)) return real(fd, buffer, count);
  const ssize_t may = write_fault(count);
  if (may < 0) return -1;
  const ssize_t done = real(fd, buffer, static_cast<size_t>(may));
  if (done > 0) g_passed += done;
  return done;
}

// The same for the writes of several pieces at once: the bytes pass in order up to the fault.
extern "C" ssize_t writev(int fd, const iovec* parts, int n_parts) {
  static const auto real = reinterpret_cast<WritevFunction>(dlsym(RTLD_NEXT, "writev"));
  size_t count = 0;
  for (int i = 0; i < n_parts; ++i) count += parts[i].iov_len;
  if (n_parts < 0 || n_parts > IOV_MAX || !write_acts(fd, count)) return real(fd, parts, n_parts);
  ssize_t may = write_fault(count);
  if (may < 0) return -1;
  iovec allowed_parts[IOV_MAX];
  int n_allowed = 0;
  for (int i = 0; i < n_parts && may > 0; ++i) {
    const size_t length =
        static_cast<size_t>(may) < parts[i].iov_len ? static_cast<size_t>(may) : parts[i].iov_len;
    allowed_parts[n_allowed++] = {parts[i].iov_base, length};
    may -= static_cast<ssize_t>(length);
  }
  const ssize_t done = real(fd, allowed_parts, n_allowed);
  if (done > 0) g_passed += done;
  return done;
}
