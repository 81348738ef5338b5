#include "safewrite.h"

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

bool Fail(std::string* error, const std::string& path, const std::string& why) {
    if (error != nullptr) *error = path + ": " + why;
    return false;
}

std::string Reason(int code) {
    return std::strerror(code);
}

std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a chain of symbolic links ends at; a link to nothing yet names the file to make.
bool ResolveLinks(const std::string& path, std::string& target, std::string* error) {
    target = path;
    for (int hops = 0;; hops++) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (hops == MAX_LINKS) return Fail(error, path, "too many levels of symbolic links");
        std::string link(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n < 0) return Fail(error, path, Reason(errno));
        link.resize(size_t(n));
        target = link[0] == '/' ? link : Folder(target) + "/" + link;
    }
}

bool WriteAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= size_t(n);
    }
    return true;
}

// A name beside the target that no file has yet; the file is created with it, exclusively.
int CreateBeside(const std::string& target, mode_t mode, std::string& name) {
    static std::atomic<unsigned> counter{0};
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int i = 0; i < MAX_TRIES; i++) {
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        name = folder + "." + base + "." + std::to_string(getpid()) + "-" +
               std::to_string(counter++) + "-" + std::to_string(ticks % 1000000) + ".tmp";
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool SafeWriteFile(const std::string& path, const std::string& bytes, std::string* error) {
    if (path.empty()) return Fail(error, path, "no file name");
    std::string target;
    if (!ResolveLinks(path, target, error)) return false;

    struct stat st;
    bool exists = false;
    if (stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return Fail(error, path, "not a regular file");
        exists = true;
    } else if (errno != ENOENT) {
        return Fail(error, path, Reason(errno));
    }

    std::string temp;
    const int fd = CreateBeside(target, 0666, temp);
    if (fd < 0) return Fail(error, path, "cannot create a file beside it: " + Reason(errno));
    bool ok = true;
    int code = 0;
    if (exists) {
        // Best effort: only root may give the new file another user's ownership.
        (void)!fchown(fd, st.st_uid, st.st_gid);
        if (fchmod(fd, st.st_mode & 07777) != 0) ok = false, code = errno;
    }
    if (ok && !WriteAll(fd, bytes)) ok = false, code = errno;
    if (ok && fsync(fd) != 0) ok = false, code = errno;
    if (close(fd) != 0 && ok) ok = false, code = errno;
    if (ok && rename(temp.c_str(), target.c_str()) != 0) ok = false, code = errno;
    if (!ok) {
        unlink(temp.c_str());
        return Fail(error, path, "cannot write the file: " + Reason(code == 0 ? EIO : code));
    }
    // The rename itself is made lasting by flushing the folder; a failure here loses nothing.
    const int dir = open(Folder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}
