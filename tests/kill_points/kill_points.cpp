// Loaded into a child process ahead of the C library: once the child arms it, every file-system step
// (rename, unlink, fsync, fdatasync, ftruncate) is counted, and the step named by CQ_KILL_AT ends the
// process on the spot, as a power cut or a kill would, or the step named by CQ_FAIL_AT fails with an
// I/O error. CQ_FSYNC_LOG names a file that receives the path of everything flushed while armed.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

bool armed = false;
long steps = 0;

long wanted(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::atol(value) : 0;
}

// True when this step is to fail; never returns when it is to end the process.
bool step()
{
    if (!armed)
        return false;
    ++steps;
    if (steps == wanted("CQ_KILL_AT"))
        ::kill(::getpid(), SIGKILL);
    if (steps == wanted("CQ_FAIL_AT")) {
        errno = EIO;
        return true;
    }
    return false;
}

void logFlush(int handle)
{
    const char* log = std::getenv("CQ_FSYNC_LOG");
    if (!armed || !log)
        return;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", handle);
    char path[4096];
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return;
    path[length] = '\n';
    const int out = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (out < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(out, path, static_cast<size_t>(length) + 1);
    ::close(out);
}

template <typename Function> Function original(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

void cq_arm_kill_points()
{
    armed = true;
    steps = 0;
}

long cq_kill_point_steps()
{
    return steps;
}

int rename(const char* from, const char* to)
{
    if (step())
        return -1;
    return original<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    if (step())
        return -1;
    return original<int (*)(int, const char*, int, const char*)>("renameat")(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    if (step())
        return -1;
    return original<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(fromDir, from, toDir,
                                                                                        to, flags);
}

int unlink(const char* path)
{
    if (step())
        return -1;
    return original<int (*)(const char*)>("unlink")(path);
}

int unlinkat(int dir, const char* path, int flags)
{
    if (step())
        return -1;
    return original<int (*)(int, const char*, int)>("unlinkat")(dir, path, flags);
}

int fsync(int handle)
{
    if (step())
        return -1;
    logFlush(handle);
    return original<int (*)(int)>("fsync")(handle);
}

int fdatasync(int handle)
{
    if (step())
        return -1;
    logFlush(handle);
    return original<int (*)(int)>("fdatasync")(handle);
}

int ftruncate(int handle, off_t length)
{
    if (step())
        return -1;
    return original<int (*)(int, off_t)>("ftruncate")(handle, length);
}
}
