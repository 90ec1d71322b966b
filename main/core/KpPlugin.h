#ifndef KPPLUGIN_H
#define KPPLUGIN_H

// The plug-in manager: installs, loads, unloads and downloads product-editor plug-ins.
// TODO(main/core): not built yet. No plug-in is ever active: loading refuses with a warning,
// ending an edit agrees at once (nothing is being edited).

#include <QtCore/QString>
#include <QtCore/QStringList>

class KpProductPluginInterface;

class KpPlugin
{
public:
    static void startup(const QString& source, const QString& dest);
    static KpProductPluginInterface* load(const QString& name, int minVersion);
    static KpProductPluginInterface* loadFromPath(QString folder, QString name, int minVersion);
    static void unload();
    // Asks the active plug-in to end editing; true when it agrees or none is active.
    static bool endEdit(bool cancel);
    static bool download(const QString& name, int version);
    // Names and versions of the installed plug-ins, one text each (for the about box).
    static QStringList nameList();
};

#endif // KPPLUGIN_H
