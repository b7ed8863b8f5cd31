#include "common/folder_writer.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "common/exit_status.h"
#include "common/stop.h"

namespace common {

namespace {

namespace fs = std::filesystem;

std::string partial_prefix(const fs::path& folder) {
  return "." + folder.filename().string() + ".partial-";
}

fs::path parent_of(const fs::path& folder) {
  return folder.has_parent_path() ? folder.parent_path() : fs::path(".");
}

// Made with the process's umask, as the folder was before, rather than mkdtemp's 0700.
fs::path make_partial_folder(const fs::path& folder) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<int> letter(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = partial_prefix(folder);
    for (int i = 0; i < 6; ++i) name += kLetters[letter(random)];
    const fs::path path = parent_of(folder) / name;
    if (::mkdir(path.c_str(), 0777) == 0) return path;
    if (errno != EEXIST) break;
  }
  return {};
}

bool sync_path(const fs::path& path, bool folder) {
  const int fd =
      ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

// The file's data written to the device and waited for, its blocks allocated; its metadata
// goes to the file system's journal, not to the disk.
bool write_out(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::sync_file_range(fd, 0, 0,
                                         SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                             SYNC_FILE_RANGE_WAIT_AFTER) == 0;
  return ::close(fd) == 0 && written;
}

// How the new folder is made durable before it takes the old one's place.
enum class Durability {
  kNone,     // memory only (tmpfs): nothing survives a crash, a kill needs no sync
  kJournal,  // ext4, XFS: one journal, committed in order
  kEach,     // any other: every file and folder synced on its own
};

Durability durability_of(const fs::path& folder) {
  struct statfs info {};
  if (::statfs(folder.c_str(), &info) != 0) return Durability::kEach;
  switch (static_cast<unsigned long>(info.f_type)) {
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
      return Durability::kNone;
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
      return Durability::kJournal;
    default:
      return Durability::kEach;
  }
}

// Every file of the new folder, those written by others (vem-yx's run files, gnuplot's
// pictures, copies) as well as this writer's own, made ready for the exchange: with `each`
// every file and folder synced, otherwise only the files' data written out (see commit()).
bool prepare_tree(const fs::path& root, bool each) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
       it.increment(error)) {
    const fs::file_status status = it->symlink_status(error);
    if (error) return false;
    if (fs::is_regular_file(status)) {
      if (!(each ? sync_path(it->path(), false) : write_out(it->path()))) return false;
    } else if (each && fs::is_directory(status) && !sync_path(it->path(), true)) {
      return false;
    }
  }
  return !error && (!each || sync_path(root, true));
}

bool write_new_file(const fs::path& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool written = true;
  for (const char* data = text.data(); written && data != text.data() + text.size();) {
    const ssize_t done =
        ::write(fd, data, static_cast<std::size_t>(text.data() + text.size() - data));
    if (done > 0)
      data += done;
    else if (done < 0 && errno == EINTR)
      continue;
    else
      written = false;  // a full disk says so with 0 or ENOSPC
  }
  return ::close(fd) == 0 && written;
}

[[noreturn]] void refuse_in_the_way(const fs::path& shown) {
  refuse(kExitFileFault, "cannot use " + shown.string() +
                             ": it is not a folder (a link or a file is never followed): move "
                             "it away");
}

}  // namespace

FolderLock lock_companion_folder(const fs::path& dir) {
  try {
    return FolderLock(dir);
  } catch (const Stop&) {
    refuse(kExitFileFault, "another program of vem-yx is at work in the folder " + dir.string() +
                               ": run this one when it has ended");
  }
}

bool lies_in(const fs::path& file, const fs::path& folder) {
  std::error_code error;
  const fs::path whole_file = fs::weakly_canonical(fs::absolute(file, error), error);
  if (error) return false;
  const fs::path whole_folder = fs::weakly_canonical(fs::absolute(folder, error), error);
  if (error) return false;
  auto f = whole_file.begin();
  for (auto d = whole_folder.begin(); d != whole_folder.end(); ++d, ++f) {
    if (d->empty()) continue;  // the end of a folder named with a trailing separator
    if (f == whole_file.end() || *f != *d) return false;
  }
  return true;
}

FolderWriter::FolderWriter(fs::path folder, fs::path shown)
    : folder_(std::move(folder)), shown_(std::move(shown)) {
  struct stat info {};
  if (::lstat(folder_.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) refuse_in_the_way(shown_);
  // Left by a run that was killed: the folder's lock keeps every other run away from them.
  const std::string prefix = partial_prefix(folder_);
  std::error_code error;
  for (fs::directory_iterator it(parent_of(folder_), error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().starts_with(prefix)) {
      std::error_code ignored;
      fs::remove_all(it->path(), ignored);
    }
  }
  partial_ = make_partial_folder(folder_);
  if (partial_.empty())
    refuse(kExitFileFault, "cannot make the folder " + shown_.string() + ": " +
                               std::strerror(errno) + "; the folder is left as it was");
}

FolderWriter::~FolderWriter() {
  // Before commit() the new files, after it the old folder.
  std::error_code ignored;
  if (!partial_.empty()) fs::remove_all(partial_, ignored);
}

void FolderWriter::refuse_write(const std::string& what) const {
  refuse(kExitFileFault, "cannot write " + what + ": the folder's files are left as they were");
}

bool write_into_new_folder(const fs::path& path, std::string_view text) {
  if (write_new_file(path, text)) return true;
  std::error_code ignored;
  fs::remove(path, ignored);
  return false;
}

void FolderWriter::write(const std::string& name, std::string_view text) {
  // Straight into the new folder, which no one sees before commit(): a file cut short by a
  // fault or a kill goes with it.
  if (!write_into_new_folder(partial_ / name, text)) refuse_write((shown_ / name).string());
}

void FolderWriter::commit() {
  // The exchange must not reach the disk before the new files. Where one journal holds every
  // change of the file system and commits them in order (ext4, XFS), the files' data written
  // out and waited for (their blocks allocated, their sizes set, in the journal) is enough:
  // the one sync of the parent folder below commits the journal up to the exchange, with
  // everything before it, and flushes the disk's cache before its commit record. Elsewhere
  // every file and folder is synced before the exchange.
  const Durability durability = durability_of(partial_);
  if (durability != Durability::kNone && !prepare_tree(partial_, durability == Durability::kEach))
    refuse_write(shown_.string());
  struct stat info {};
  if (::lstat(folder_.c_str(), &info) != 0) {
    if (errno != ENOENT || ::rename(partial_.c_str(), folder_.c_str()) != 0)
      refuse_write(shown_.string() + " (" + std::strerror(errno) + ")");
  } else if (!S_ISDIR(info.st_mode)) {
    refuse_in_the_way(shown_);
  } else if (::renameat2(AT_FDCWD, partial_.c_str(), AT_FDCWD, folder_.c_str(), RENAME_EXCHANGE) !=
             0) {
    if (errno != EINVAL && errno != ENOSYS)
      refuse_write(shown_.string() + " (" + std::strerror(errno) + ")");
    // A file system that cannot exchange: the old folder is moved aside first, so for a moment
    // there is none; a kill then leaves the new one under its temporary name.
    const fs::path aside = partial_.string() + "-old";
    if (::rename(folder_.c_str(), aside.c_str()) != 0)
      refuse_write(shown_.string() + " (" + std::strerror(errno) + ")");
    if (::rename(partial_.c_str(), folder_.c_str()) != 0) {
      const int fault = errno;
      ::rename(aside.c_str(), folder_.c_str());
      refuse_write(shown_.string() + " (" + std::strerror(fault) + ")");
    }
    partial_ = aside;
  }
  // The exchange on the disk, with the new files, before the old folder goes.
  if (durability != Durability::kNone) sync_path(parent_of(folder_), true);
  std::error_code ignored;
  fs::remove_all(partial_, ignored);
  partial_.clear();
}

}  // namespace common
