#ifndef ALBUMTESTSUPPORT_H
#define ALBUMTESTSUPPORT_H

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include "KpTestSupport.h"

class KpAbstractProduct;

// Shared set-up of the album, container, rubber-band and order-line tests: English texts, the
// fixture configuration, the data root in the temporary home, the image store in a scratch
// folder and message boxes answered with OK.
namespace AlbumTest {

void initEnvironment();
QString fixture(const QString& name);
// A folder that lives as long as the test program.
QString scratch(const QString& sub = QString());
// Writes a small JPEG; answers its path.
QString makeJpeg(const QString& folder, const QString& name, int width, int height,
                 const QColor& colour = QColor(200, 120, 40));
// Writes a black 1-bit PNG of 16385 x 16385 pixels (some 30 kB), one picture more than any
// picture the program reads; answers its path.
QString makeOversizedPng(const QString& folder, const QString& name);
// Writes n pictures "p000.jpg" ... into a fresh folder; answers their paths in name order.
QStringList makeJpegs(const QString& folder, int n, int width = 24, int height = 16);
// Installs the fixture catalogue and reads it.
void installCatalogue();
KpAbstractProduct* product(const QString& id);
// Writes bytes into a file, creating its folder.
using KpTestSupport::writeFile;
using KpTestSupport::readFile;
// All files and folders below a folder (relative paths, sorted).
QStringList tree(const QString& folder);

} // namespace AlbumTest

#endif // ALBUMTESTSUPPORT_H
