// The one way a companion writes its output folder: whole, beside the old one, then put in its
// place in one step. After any fault or kill the folder is the whole old one or the whole new
// one, never missing and never a mix of two runs; no link in the folder's place or in it is
// followed. And the folder lock every companion holds in its run folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/run_files.h"

namespace common {

/// Locks the folder `dir` for a companion's whole run (see FolderLock). Another program of the
/// toolkit at work there is a Refusal (kExitFileFault) naming the folder.
FolderLock lock_companion_folder(const std::filesystem::path& dir);

/// Whether `file` lies in `folder` or below it, however either is named (links and ".." are
/// resolved as far as they exist).
bool lies_in(const std::filesystem::path& file, const std::filesystem::path& folder);

/// Writes `text` as the file `path` of a FolderWriter's new folder (its path() or a folder
/// below it) straight, with no sync of its own: no one sees the file before the folder's
/// commit(), which makes it durable with the rest. False when it cannot be written (what was
/// written of it is removed).
bool write_into_new_folder(const std::filesystem::path& path, std::string_view text);

/// A new output folder, written under a name of its own beside the old one (".NAME.partial-"
/// and six characters, in the same parent) and put in the old one's place by commit(): every
/// file made durable, then the two folders exchanged in one atomic step and the old one
/// removed. Dropped without commit(), it is removed and the old folder stays as it was. What a
/// killed run leaves under such a name is removed by the next one.
///
/// Durability costs one sync per folder where the file system keeps one journal that it
/// commits in order (ext4, XFS): commit() writes every file's data out to the device and waits
/// for it (sync_file_range), which allocates its blocks and puts its size in the journal, then
/// exchanges the folders and syncs their parent once. That sync commits the journal up to the
/// exchange, everything logged before it included, and flushes the disk's cache ahead of the
/// commit record, so the exchange never reaches the disk before the files. On any other file
/// system every file and folder is synced before the exchange, and the parent after it; on
/// tmpfs nothing is synced (nothing there outlives a crash). A kill needs no sync: the new
/// folder is not in place before the exchange, whatever the kernel has written.
class FolderWriter {
 public:
  /// `folder`: the output folder; `shown`: the folder as messages name it. A link or anything
  /// but a folder in its place is a Refusal (kExitFileFault), never followed; so is a
  /// temporary folder that cannot be made.
  FolderWriter(std::filesystem::path folder, std::filesystem::path shown);
  ~FolderWriter();
  FolderWriter(const FolderWriter&) = delete;
  FolderWriter& operator=(const FolderWriter&) = delete;

  /// The temporary folder, where the new folder's files are written.
  const std::filesystem::path& path() const { return partial_; }
  /// Writes `text` as the file `name` of the new folder (straight into it: no one sees it
  /// before commit()); a fault is a Refusal
  /// (kExitFileFault) naming the file as shown that says the folder is left as it was.
  void write(const std::string& name, std::string_view text);
  /// Puts the new folder in place of the old one (see above). A fault before the exchange is a
  /// Refusal (kExitFileFault) that leaves the old folder as it was.
  void commit();

 private:
  [[noreturn]] void refuse_write(const std::string& what) const;

  std::filesystem::path folder_, shown_, partial_;
};

}  // namespace common
