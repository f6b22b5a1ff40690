#pragma once
// Careful file access for files the player names or that live in the data folder.
//
// Reading: only a regular file is read (a named pipe, a device or a folder is refused without blocking), in
// bounded chunks, up to a stated size cap. Writing: a new file is created beside the target with
// O_CREAT|O_EXCL|O_NOFOLLOW and mode 0600, written, synced and renamed over the target, so a planted symbolic
// link is never followed and a failed write leaves the earlier file whole (the temporary file is removed).
// Every error names the path and the reason (the system's errno text).
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace juggle {

// "1 MiB", "64 MiB", "512 KiB", "100 bytes".
std::string DescribeSize(std::size_t bytes);

// Reads the whole file into `out`. False, with `error` naming the path and the reason, when it is not a
// regular file, cannot be opened or read, or holds more than maxBytes (the cap is stated in the message).
bool ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                     std::string& error);

// Replaces path with bytes through "<path>.part" (an old leftover of that name, file or link, is removed
// first). A target that is a folder, a device, a named pipe or a socket is refused. False, with `error`
// saying why, when it fails; the target is then unchanged.
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// Opens a file in the data folder for appending (and reading), creating it with mode 0600. Refuses a symbolic
// link and anything but a regular file. Returns the descriptor, or -1 with `error` saying why.
int OpenForAppend(const std::filesystem::path& path, std::string& error);

// Checks a path the player names for a file the game writes on the side (a screenshot, a recording, a state
// file): when it exists it must be a regular file (not a link, folder, device, named pipe or socket), its
// folder must exist, and it must not lie in dataDir (the game's own files live there). False, with `error`
// naming the path and the reason.
bool CheckOutputPath(const std::filesystem::path& path, const std::filesystem::path& dataDir,
                     std::string& error);

// Creates (or empties) a regular file for writing as it goes: a link is not followed, a named pipe or device
// is never opened for writing (no wait for a reader). Returns the descriptor, or -1 with `error` saying why.
int CreateOutputFile(const std::filesystem::path& path, std::string& error);

// Whether the path names a symbolic link (without following it).
bool IsSymlink(const std::filesystem::path& path);

}  // namespace juggle
