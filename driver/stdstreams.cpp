#include "driver/stdstreams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace hx::driver {

namespace {

bool closed[3] = {};

}  // namespace

bool guardstd()
{
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        closed[fd] = true;
        // The lowest free descriptor is fd itself: those below it are open.
        const int null = ::open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_NOCTTY);
        if (null < 0) {
            const int err = errno;
            std::fprintf(stderr, "ERROR: Can't open /dev/null: %s\n", std::strerror(err));
            return false;
        }
        if (null != fd) {
            const bool moved = ::dup2(null, fd) == fd;
            ::close(null);
            if (!moved) return false;
        }
    }
    return true;
}

bool wasclosed(int fd)
{
    return fd >= 0 && fd < 3 && closed[fd];
}

bool namesclosed(const char *name)
{
    if (!closed[0] && !closed[1] && !closed[2]) return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    // The folder of this process's descriptors, as the links lead there.
    const fs::path fds = fs::canonical("/proc/self/fd", ec);
    if (ec) return false;
    fs::path p = fs::absolute(name, ec);
    // The links are followed one at a time: the last one, into the
    // descriptor folder, would give the file the descriptor holds now.
    for (int step = 0; !ec && step < 40; ++step) {
        const fs::path dir = fs::canonical(p.parent_path(), ec);
        if (ec) return false;
        const std::string last = p.filename().string();
        if (dir == fds) return last.size() == 1 && last[0] >= '0' && last[0] <= '2' && closed[last[0] - '0'];
        const fs::path at = dir / last;
        if (!fs::is_symlink(at, ec)) return false;
        const fs::path to = fs::read_symlink(at, ec);
        p = to.is_absolute() ? to : dir / to;
    }
    return false;
}

}  // namespace hx::driver
