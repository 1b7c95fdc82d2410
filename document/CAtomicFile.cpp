#include "document/CAtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::atomic<void (*)()> g_openedHook{nullptr};

// Symbolic links followed before we give up on a loop.
constexpr int kMaxLinkHops = 40;

fs::path ResolveLinks(const fs::path& path) {
    fs::path current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(current, ec);
        if (ec || !fs::is_symlink(status)) {
            break;
        }
        const fs::path target = fs::read_symlink(current, ec);
        if (ec) {
            break;
        }
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return current;
}

// The process's file-creation mask, read without changing it (umask() itself would, for a
// moment, for every thread).
mode_t CurrentUmask() {
    mode_t mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            unsigned int value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    return mask;
}

} // namespace

CAtomicFile::~CAtomicFile() {
    Discard();
}

int CAtomicFile::Open(const std::string& path) {
    Discard();
    m_failed = false;
    if (path.empty()) {
        return -1;
    }
    const fs::path target = ResolveLinks(fs::path(path));
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && (!S_ISREG(info.st_mode) || ::access(target.c_str(), W_OK) != 0)) {
        return -1;
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    std::string pattern = (folder / hidden).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return -1;
    }
    m_fd = fd;
    m_temporary = pattern;
    m_target = target.string();
    m_folder = folder.string();
    // mkstemp makes the file private; give it the target's mode, or the mode a new file gets.
    const mode_t mode = exists ? (info.st_mode & 07777) : (0666 & ~CurrentUmask());
    if (::fchmod(fd, mode) != 0) {
        m_failed = true;
    }
    if (exists) {
        // Keeps the owner and group where we may (we may not, unless privileged or the owner).
        [[maybe_unused]] const int ignored = ::fchown(fd, info.st_uid, info.st_gid);
    }
    if (void (*hook)() = g_openedHook.load()) {
        hook();
    }
    return 0;
}

int CAtomicFile::Append(std::string_view bytes) {
    if (m_fd < 0) {
        return -1;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            m_failed = true;
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int CAtomicFile::Commit() {
    if (m_fd < 0) {
        return -1;
    }
    bool ok = !m_failed;
    if (::fsync(m_fd) != 0) {
        ok = false;
    }
    if (::close(m_fd) != 0) {
        ok = false;
    }
    m_fd = -1;
    if (ok && ::rename(m_temporary.c_str(), m_target.c_str()) == 0) {
        m_temporary.clear();
        // The new name must survive a crash too.
        const int dir = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return 0;
    }
    Discard();
    return -1;
}

void CAtomicFile::Discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

int CAtomicFile::Write(const std::string& path, std::string_view bytes) {
    CAtomicFile file;
    if (file.Open(path) != 0 || file.Append(bytes) != 0) {
        return -1;
    }
    return file.Commit();
}

void CAtomicFile::SetOpenedHook(void (*hook)()) {
    g_openedHook.store(hook);
}
