#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

// The calling thread's own mount namespace, private from the machine's, for as long as the object
// lives: what the test mounts is seen by the programs it starts (they inherit the namespace of the
// thread that starts them) and by nobody else, and goes with the namespace should the test die.
class PrivateMounts {
public:
    PrivateMounts()
    {
        _original = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        _workingFolder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (_original < 0 || _workingFolder < 0) {
            _failure = std::string("the namespace or working folder cannot be opened: ") + std::strerror(errno);
            return;
        }
        if (::unshare(CLONE_NEWNS) != 0) {
            _failure = std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
            return;
        }
        _entered = true;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            _failure = std::string("making the mounts private: ") + std::strerror(errno);
    }
    ~PrivateMounts()
    {
        // Back in the machine's namespace, which also moves the thread to its root: the working
        // folder is taken again.
        if (_entered && ::setns(_original, CLONE_NEWNS) == 0) static_cast<void>(::fchdir(_workingFolder));
        if (_original >= 0) ::close(_original);
        if (_workingFolder >= 0) ::close(_workingFolder);
    }
    PrivateMounts(const PrivateMounts&) = delete;
    PrivateMounts& operator=(const PrivateMounts&) = delete;

    // Empty when the namespace is the thread's own.
    const std::string& failure() const { return _failure; }

private:
    int _original = -1;
    int _workingFolder = -1;
    bool _entered = false;
    std::string _failure;
};
