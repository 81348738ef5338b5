/*
 * Replaces a file by filling a temporary one in the same folder and renaming it over the target,
 * so the name keeps its old contents until the rename. Create settles the target and opens the
 * temporary, Write appends, Commit closes and renames, and Abandon, also run by the destructor,
 * removes what was not committed. The first write error stays in code, which stops later writes
 * and makes Commit fail.
 */
#include "core/safefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// Symbolic links followed before giving up, as the system's own limit does.
const int MAX_LINKS = 40;
// Unique names tried before giving up; each try fails only when the name is taken.
const int MAX_TRIES = 100;

bool Say(std::string& error, const std::string& path, const std::string& why) {
    error = path + ": " + why;
    return false;
}

std::string Reason(int code) {
    return std::strerror(code);
}

// "/a/b" gives "/a", "/a" gives "/" and a bare name gives ".".
std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a chain of symbolic links ends at; a link to nothing yet names the file to make.
bool ResolveLinks(const std::string& path, std::string& target, std::string& error) {
    target = path;
    for (int hops = 0;; hops++) {
        struct stat st;
        // A failing lstat also ends the chain; Create's own check of the target then tells a
        // missing file from a real error.
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (hops == MAX_LINKS) return Say(error, path, "too many levels of symbolic links");
        // Some file systems report a link's size as 0, hence the fallback of 255. readlink adds no
        // terminator, so the string is cut to the count it returns.
        std::string link(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n < 0) return Say(error, path, Reason(errno));
        link.resize(size_t(n));
        // A relative link counts from the folder that holds it: /a/b pointing to c becomes /a/c.
        target = link[0] == '/' ? link : Folder(target) + "/" + link;
    }
}

// A name beside the target that no file has yet; the file is created with it, exclusively.
int CreateBeside(const std::string& target, mode_t mode, std::string& name) {
    static std::atomic<unsigned> counter{0};
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int i = 0; i < MAX_TRIES; i++) {
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        // The process number separates running programs and the counter separates calls within
        // one.
        name = folder + "." + base + "." + std::to_string(getpid()) + "-" +
               std::to_string(counter++) + "-" + std::to_string(ticks % 1000000) + ".tmp";
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // Only a taken name is worth another try; for other errors Create reads errno.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

TSafeFile::~TSafeFile() {
    Abandon();
}

bool TSafeFile::Create(const std::string& file, TLinks links, std::string& error) {
    Abandon();
    path = file;
    code = 0;
    exists = false;
    if (path.empty()) return Say(error, path, "no file name");
    if (links == FOLLOW_LINKS) {
        if (!ResolveLinks(path, target, error)) return false;
    } else {
        target = path;
    }
    struct stat st;
    // Without following, a symbolic link passes with exists left false, and the rename replaces
    // the link itself.
    const int found =
        links == FOLLOW_LINKS ? stat(target.c_str(), &st) : lstat(target.c_str(), &st);
    if (found == 0) {
        if (S_ISREG(st.st_mode)) {
            exists = true;
            owner = st.st_uid;
            group = st.st_gid;
            mode = st.st_mode & 07777;
        } else if (!S_ISLNK(st.st_mode)) {
            return Say(error, path, "not a regular file");
        }
    } else if (errno != ENOENT) {
        return Say(error, path, Reason(errno));
    }
    // It must lie in the target's folder because rename cannot cross file systems. Mode 0666, less
    // the umask, stays only when there is no old file to copy from.
    fd = CreateBeside(target, 0666, temp);
    if (fd < 0) return Say(error, path, "cannot create a file beside it: " + Reason(errno));
    if (exists) {
        // Best effort: only root may give the new file another user's ownership.
        (void)!fchown(fd, owner, group);
        // Done after fchown, since a change of owner can clear the set-ID bits. A failure is kept
        // for Commit to report.
        if (fchmod(fd, mode) != 0) code = errno;
    }
    return true;
}

bool TSafeFile::Write(const void* data, size_t size) {
    if (fd < 0 || code != 0) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        // A short write just goes round again, but zero bytes counts as an I/O error, or the loop
        // might never end.
        if (n <= 0) {
            code = n < 0 ? errno : EIO;
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool TSafeFile::Fail(std::string& error, int why) {
    // The error number came in by value, so the close and unlink here cannot change what is
    // reported.
    Abandon();
    return Say(error, path, "cannot write the file: " + Reason(why == 0 ? EIO : why));
}

bool TSafeFile::Commit(std::string& error, bool flush) {
    if (fd < 0) return Say(error, path, "cannot write the file: " + Reason(EBADF));
    if (code != 0) return Fail(error, code);
    // Flushed before the rename, so that a crash cannot leave the name on contents that never
    // reached the disk.
    if (flush && fsync(fd) != 0) return Fail(error, errno);
    const int closed = close(fd);
    // Cleared even when close failed, so that Abandon does not close a number that may already
    // belong to another file.
    fd = -1;
    if (closed != 0) return Fail(error, errno);
    if (rename(temp.c_str(), target.c_str()) != 0) return Fail(error, errno);
    // The temporary name is gone after the rename, so Abandon must find nothing to unlink.
    temp.clear();
    if (!flush) return true;
    // The rename itself is made lasting by flushing the folder; a failure here loses nothing.
    const int dir = open(Folder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

void TSafeFile::Abandon() {
    if (fd >= 0) close(fd);
    fd = -1;
    if (!temp.empty()) unlink(temp.c_str());
    temp.clear();
}

bool SafeWriteFile(const std::string& path, const std::string& bytes, std::string* error) {
    std::string why;
    TSafeFile file;
    bool ok = file.Create(path, TSafeFile::FOLLOW_LINKS, why);
    if (ok) {
        file.Write(bytes.data(), bytes.size());  // a failure is told by Commit
        ok = file.Commit(why);
    }
    if (!ok && error != nullptr) *error = why;
    return ok;
}
