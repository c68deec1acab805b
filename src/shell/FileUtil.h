#pragma once
// Small file helpers shared by every subsystem that writes whole files.
#include <expected>
#include <string>
#include <string_view>

namespace keyloom {

// Writes `bytes` to a temporary file in the directory of `path`, flushes it
// to disk and renames it over `path`, so a crash or a full disk never leaves
// a half-written file behind. On failure the old file is untouched and the
// error is the errno value.
std::expected<void, int> WriteFileAtomically(const std::string& path, std::string_view bytes);

// Reads a whole file; the error is the errno value.
std::expected<std::string, int> ReadWholeFile(const std::string& path);

// Creates a directory and its parents when missing; the error is the errno value.
std::expected<void, int> EnsureDirectory(const std::string& path);

// The directory part of a path ("" when there is none) and the last component.
std::string DirectoryOf(const std::string& path);
std::string FileNameOf(const std::string& path);

// Joins a directory and a name with exactly one "/" between them.
std::string JoinPath(const std::string& directory, const std::string& name);

}  // namespace keyloom
