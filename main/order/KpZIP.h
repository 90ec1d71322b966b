#ifndef KPZIP_H
#define KPZIP_H

#include <QtCore/QString>

// Unpacks zip archives into folders.
// TODO(main/order): not built yet; unzip refuses with a warning.
class KpZIP
{
public:
    static bool unzip(const QString& zipFile, const QString& targetFolder);
};

#endif // KPZIP_H
