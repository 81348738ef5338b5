#pragma once

#include <string>

// Writes bytes to the file at path so that a failure never spoils what was there: they go to
// a new file created exclusively beside the target under a unique name, are flushed to the
// disk, and the new file is renamed over the target. A symbolic link is written through to
// the file it names (the link stays); an existing file keeps its permission bits, a new one
// gets the usual bits less the umask. A target that exists and is not a regular file (a
// device, a FIFO, a folder) is refused. On failure returns false, leaves the target as it
// was, removes the temporary file and, if error is given, says why there, naming the file.
bool SafeWriteFile(const std::string& path, const std::string& bytes, std::string* error);
