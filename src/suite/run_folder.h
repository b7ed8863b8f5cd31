// The run folders of a suite: a copy of the input whose /file_frag/ names the motion's record,
// and the record copied beside it, scaled.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "suite/motion_list.h"

namespace suite {

/// The run folder name of motion `index` (from 0) of a list of `count`: "NN-<frag>", NN the
/// run number from 1, zero-filled to at least two digits (more for lists of 100 and more, so
/// the names sort in list order); characters of the frag other than letters, digits, '.', '_'
/// and '-' become '_'.
std::string run_folder_name(std::size_t index, std::size_t count, const std::string& frag);

/// Where run-folder.sh keeps a program's console lines while it runs.
inline constexpr const char* kScriptConsoleFile = "console.txt";

/// The name of the record's copy in its run folder: the record's own file name when it fits
/// the 30 columns of /file_frag/ and is none of the names a run writes in the folder (nor
/// one's partial ".<name>.new"), else "record.acc".
std::string record_copy_name(const std::string& record);

/// The input data file `input` with the record file name line of its /file_frag/ section
/// naming `record_name` (columns 16-45) and its frag name line naming `frag` (columns 16-20);
/// every other byte, line ends included, stays as it is. Refuses (common::Refusal) (saying what,
/// not naming the file) when the section is missing, does not read a record (`ifrag` <= 0), or ends
/// early.
std::string input_for_motion(const std::string& input, const std::string& record_name,
                             const std::string& frag);

/// The input data file `input` for an RVT run: its /file_frag/ reading no record (the first
/// item of the `ifrag` line 0, the rest of the section as it is), its /rvtin/ section, if any,
/// left out, and a /rvtin/ section of `motion`'s items appended. Refuses as input_for_motion.
std::string input_for_rvt(const std::string& input, const Motion& motion);

/// Whether the run folder's input `input` is that of an RVT run: its `ifrag` is 0 (a suite's
/// input reads a record, so only input_for_rvt writes one that reads none).
bool is_rvt_input(const std::string& input);

/// The record file `text` with the first value of every line after the line of `frag`
/// multiplied by `scale` (written to the shortest text that reads back to the same double).
/// Lines before that line, blank lines, lines starting with a comma (their value is 0) and
/// lines that are not values are kept as they are, so a faulty record stops the run the same
/// way as the original would.
std::string scaled_record(const std::string& text, const std::string& frag, double scale);

/// Writes the run folder `folder` (which must not exist yet) for `motion`: vem-yx.idt from
/// `input` and the record file `record_path` copied as record_copy_name() (byte for byte at
/// scale 1). A record that cannot be read is not copied: the run then stops on it as vem-yx
/// does. Refuses (common::Refusal) when the folder or a file cannot be written.
void prepare_run_folder(const std::filesystem::path& folder, const std::string& input,
                        const std::filesystem::path& record_path, const Motion& motion);

/// Writes the run folder `folder` (which must not exist yet) for the RVT line `motion`:
/// vem-yx.idt from input_for_rvt() and its FAS or target file `file_path` (if it has one)
/// copied byte for byte as rvt_file_copy_name(); one that cannot be read is not copied, and
/// the run stops on it as vem-yx-rvt does.
void prepare_rvt_folder(const std::filesystem::path& folder, const std::string& input,
                        const std::filesystem::path& file_path, const Motion& motion);

/// The whole contents of a file; false when it is not a plain file or cannot be read.
bool read_whole_file(const std::filesystem::path& path, std::string& text);

/// Writes `text` as the whole file `path`; refuses (common::Refusal) naming the file when it fails.
void write_whole_file(const std::filesystem::path& path, const std::string& text);
/// The same for a file of the suite's new folder (common::write_into_new_folder): durable with
/// the folder when it takes the former one's place, not on its own.
void write_new_suite_file(const std::filesystem::path& path, const std::string& text);

}  // namespace suite
