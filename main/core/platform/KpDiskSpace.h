#ifndef KPDISKSPACE_H
#define KPDISKSPACE_H

#include <QtCore/QString>

#include <functional>

// Size and free space of the volume that holds a path. Free space is what this user can
// still write (blocks reserved for the superuser do not count).
class KpDiskSpace
{
public:
    struct Space
    {
        bool valid = false;
        double total = 0;
        double free = 0;
    };
    using Provider = std::function<Space(const QString& path)>;

    static Space query(const QString& path);
    // Replaces the query (tests of low space); an empty provider restores the real one.
    static void setProvider(Provider provider);

private:
    KpDiskSpace() = delete;
};

#endif // KPDISKSPACE_H
