#ifndef KPFULLDISC_H
#define KPFULLDISC_H

// A disc that is full after a few bytes, for the tests of what a full disc does: while the work
// runs, no file of this process may grow past the limit, and a write beyond it fails (the
// signal ignored) as a write on a full disc does.

#include <csignal>
#include <sys/resource.h>

namespace KpTestSupport {

// Runs work with files limited to bytes; false (work not run) when the limit cannot be set.
template <typename Work>
bool onAFullDisc(rlim_t bytes, Work&& work)
{
    struct rlimit before;
    if (getrlimit(RLIMIT_FSIZE, &before) != 0)
        return false;
    struct rlimit small = before;
    small.rlim_cur = bytes;
    std::signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &small) != 0)
        return false;
    work();
    setrlimit(RLIMIT_FSIZE, &before);
    return true;
}

// A disc that is full after a few bytes from its making until makeRoom() or its end: for work
// that goes on while the customer frees room (a box answered in between).
class FullDisc
{
public:
    explicit FullDisc(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &before) != 0)
            return;
        struct rlimit small = before;
        small.rlim_cur = bytes;
        std::signal(SIGXFSZ, SIG_IGN);
        full = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FullDisc() { makeRoom(); }
    FullDisc(const FullDisc&) = delete;
    FullDisc& operator=(const FullDisc&) = delete;

    // False when the limit could not be set.
    bool isFull() const { return full; }
    void makeRoom()
    {
        if (full)
            setrlimit(RLIMIT_FSIZE, &before);
        full = false;
    }

private:
    struct rlimit before {};
    bool full = false;
};

} // namespace KpTestSupport

#endif
