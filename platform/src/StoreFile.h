// What the preference store asks of the operating system about its file:
// what stands at the path, without following a link, and placing a finished
// new file there without replacing anything. Per operating system.
#pragma once

#include <cstdint>
#include <string>

namespace xeb::store {

enum class FileKind { kMissing, kRegular, kLink, kFolder, kOther, kUnreadable };

struct FileFacts {
  FileKind kind = FileKind::kUnreadable;
  std::uint64_t size = 0;  // of a regular file
  std::string head;        // a regular file's first bytes, up to the size asked for
  std::string error;       // what went wrong, for kUnreadable
};

// What stands at path (narrow text), a link taken as itself; a regular
// file's first head_size bytes are read without following a link.
FileFacts Inspect(const std::string& path, std::size_t head_size);

// Moves the finished file temp to path unless something stands at path:
// true when it was moved (and the move is on disk); false with taken set
// when path was there already, else false with why.
bool Publish(const std::string& temp, const std::string& path, bool& taken, std::string& why);

// Removes the file path, if it is there.
void RemoveFile(const std::string& path);

}  // namespace xeb::store
