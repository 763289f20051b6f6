#include "driver/stdstreams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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

}  // namespace hx::driver
