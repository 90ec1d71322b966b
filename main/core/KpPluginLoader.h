#ifndef KPPLUGINLOADER_H
#define KPPLUGINLOADER_H

// The set of product-editor plug-ins that every installation run installs into the data root.
// It only grows during a run: a plug-in loaded once is kept up to date by every later run.

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

class KpPluginLoader
{
public:
    static KpPluginLoader* instance();

    // The names, sorted.
    QStringList plugins() const { return myNames.keys(); }
    bool mustLoad(const QString& name) const { return myNames.contains(name); }
    // Adds the name and the shared resources ("shared") every plug-in needs.
    void setMustLoad(const QString& name);
    // Forgets every name (tests start each case with an empty set).
    void clear() { myNames.clear(); }

private:
    KpPluginLoader() = default;
    QMap<QString, bool> myNames;
};

#endif // KPPLUGINLOADER_H
