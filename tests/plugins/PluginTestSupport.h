#ifndef PLUGINTESTSUPPORT_H
#define PLUGINTESTSUPPORT_H

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

// A throw-away installation with the recording test plug-in "testeditor" and the shared
// resources "shared" in its plug-in folder, a test lab configuration and fresh user settings.
namespace PluginTest {

// Builds it below base (the home, the installation "base/install" and the data root inside the
// home); without the library the program's folder holds only "version.txt" and "Resources".
// Forgets every plug-in loaded before.
void setUp(const QString& base, bool withLibrary = true);
// Rewrites the test lab configuration with these elements added (or replacing its own).
void useLabElements(const QMap<QString, QString>& extra);
// Ends every plug-in, empties the must-load set and restores the archive fetcher.
void tearDown();

// The installation's plug-in folder and the data root's.
QString programPlugins();
QString installedPlugins();

// The file name and the bytes of the test plug-in's library.
QString libraryName();
QByteArray libraryBytes();

// Every call the test plug-in received, oldest first.
QStringList calls();
void clearCalls();
void setEndEditAnswer(bool answer);

// A catalogue with the product 601 edited by the test plug-in, a print (101), a product of the
// real editor "Kpfun" (604) and two of a plug-in that is not installed (602 with a web
// address, 603 without).
QString catalogue();

// The number of plain files below the folder (all levels).
int fileCount(const QString& folder);

} // namespace PluginTest

#endif // PLUGINTESTSUPPORT_H
