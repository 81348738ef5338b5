#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// A file written so that a failure never spoils what was there: the bytes go to a new file
// created exclusively beside the target under a unique name (so a planted link or file there
// is never written through), are flushed to the disk, and the new file is renamed over the
// target. An existing target keeps its permission bits, a new one gets the usual bits less the
// umask. A target that exists and is not a regular file (a device, a FIFO, a folder) is
// refused. Any failure removes the temporary file and leaves the target as it was; errors name
// the file.
class TSafeFile {
  public:
    // What a symbolic link at the target means: written through to the file it names (the link
    // stays), or replaced by the new file.
    enum TLinks { FOLLOW_LINKS, REPLACE_LINKS };

    TSafeFile() = default;
    ~TSafeFile();  // abandons a file not committed
    TSafeFile(const TSafeFile&) = delete;
    TSafeFile& operator=(const TSafeFile&) = delete;

    bool Create(const std::string& path, TLinks links, std::string& error);
    // False on a write error; Commit then reports it.
    bool Write(const void* data, size_t size);
    // Renames the file over the target; unless told not to, flushes it to the disk first
    // (a writer whose files carry their own check words may flush them all at once later).
    bool Commit(std::string& error, bool flush = true);
    void Abandon();

  private:
    bool Fail(std::string& error, int code);

    std::string path;    // as given, for messages
    std::string target;  // what is replaced
    std::string temp;
    int fd = -1;
    int code = 0;  // the first write error
    bool exists = false;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
};

// The whole file at once, links followed; error may be null.
bool SafeWriteFile(const std::string& path, const std::string& bytes, std::string* error);
