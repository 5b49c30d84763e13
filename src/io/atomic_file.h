// Writing a file so that a reader never sees half of it and a failed write
// leaves any existing file untouched.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace quorvane {

// Opens a new temporary file in the target's directory, lets write fill it,
// and renames it over path only when write returned true and every byte
// reached the file system. On failure the temporary file is removed and error
// holds "path: reason". The new file gets the usual permissions (0666 less the
// umask), as a plain fopen would give it.
bool WriteFileAtomically(const std::string& path,
                         const std::function<bool(FILE* file, std::string& reason)>& write,
                         std::string& error);

// The same for bytes already in memory.
bool WriteBytesAtomically(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace quorvane
