// Replacing a file so that a reader never sees half of it, a failed write
// leaves any existing file untouched, and the file keeps what it was (its
// mode, owner and group, and the place a symbolic link points to).
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace quorvane {

// Writes the content that write produces to path.
//
// A symbolic link is followed (to any depth the system allows) and its
// target written, so the link stays a link. A regular file is replaced: the
// content goes to a new file with a short hidden name in the same directory,
// which gets the old file's mode (and its owner and group where the process
// may set them) and is renamed over the old name only when write returned
// true and every byte reached the file system. A new file gets the usual
// permissions (0666 less the umask). Any signal that ends the process during
// the write (SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ for a file larger than
// the limit, and every other one whose default action ends it, but SIGKILL)
// removes the temporary file before the process ends as the signal says. An
// existing file that this process may not write is refused.
//
// Where the directory may not be written but the file may, the whole content
// is made first and then written over the old file in place; that is not
// atomic (a reader may see it half written), and notice says so. Other kinds
// of file (a device, a FIFO) are written into directly; a directory is
// refused.
//
// On failure the temporary file is removed and error holds "path: reason".
// On success notice (when given) is empty unless the write was not atomic.
bool WriteFileAtomically(const std::string& path,
                         const std::function<bool(FILE* file, std::string& reason)>& write,
                         std::string& error, std::string* notice = nullptr);

// The same for bytes already in memory.
bool WriteBytesAtomically(const std::string& path, std::string_view bytes, std::string& error,
                          std::string* notice = nullptr);

}  // namespace quorvane
