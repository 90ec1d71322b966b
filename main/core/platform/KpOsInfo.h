#ifndef KPOSINFO_H
#define KPOSINFO_H

#include <QtCore/QString>

#include <functional>

// The running operating system: whether the program supports it, and its readable name.
class KpOsInfo
{
public:
    // Every Linux system the program builds on is supported; tests may replace the answer.
    static bool isSupported();
    static void setSupportedQuery(std::function<bool()> query); // empty: the real answer
    static QString name();

private:
    KpOsInfo() = delete;
};

#endif // KPOSINFO_H
