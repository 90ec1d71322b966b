#ifndef BROWSINGFIXTURE_H
#define BROWSINGFIXTURE_H

// Resource folders for the browsing tests: categories with display names, resources with
// names, tooltips, thumbnails and (for backgrounds) originals, products of given page counts,
// and isolated user settings.

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIPageGroup.h"
#include "KpPage.h"

namespace BrowsingFixture {

inline void isolateSettings()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("KpBrowsingTest"));
    QCoreApplication::setApplicationName(QStringLiteral("KpBrowsingTest"));
    QSettings().clear();
}

inline QString mkdir(const QString& path)
{
    QDir().mkpath(path);
    return path;
}

// info_en.xml with the name and, when given, a tooltip.
inline void writeInfo(const QString& folder, const QString& name,
                      const QString& tooltip = QString())
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><info>");
    if (!name.isNull())
        text += QStringLiteral("<name>%1</name>").arg(name);
    if (!tooltip.isEmpty())
        text += QStringLiteral("<tooltip>%1</tooltip>").arg(tooltip);
    text += QStringLiteral("</info>");
    KpEditorTestSupport::writeFile(folder + QStringLiteral("/info_en.xml"), text.toUtf8());
}

inline void writeImage(const QString& path, int side = 8)
{
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    picture.save(path);
}

// A resource folder with a name, a thumbnail and, for backgrounds, an original.
inline QString resource(const QString& category, const QString& folderName,
                        const QString& name = QString(), bool original = true)
{
    const QString folder = mkdir(category + QLatin1Char('/') + folderName);
    writeInfo(folder, name.isNull() ? folderName : name);
    writeImage(folder + QStringLiteral("/thumb.jpg"));
    if (original)
        writeImage(folder + QStringLiteral("/original.jpg"));
    return folder;
}

inline QString category(const QString& kindFolder, const QString& folderName,
                        const QString& displayName = QString())
{
    const QString folder = mkdir(kindFolder + QLatin1Char('/') + folderName);
    if (!displayName.isNull())
        writeInfo(folder, displayName);
    return folder;
}

// A page group of the given number of pages (100 × 100 each, side by side).
inline fun_040904::KpGIPageGroup* addGroup(fun_040904::KpComplexProduct& product, int pages,
                                           char layoutType = 2)
{
    using namespace fun_040904;
    QList<KpPage> list;
    for (int i = 0; i < pages; ++i)
        list << KpPage(QRectF(100 * i, 0, 100, 100),
                       pages == 1 ? KpPage::inlet_right
                                  : (i == 0 ? KpPage::inlet_left : KpPage::inlet_right));
    auto* group = new KpGIPageGroup(product, QRectF(0, 0, 100 * pages, 100), list, layoutType);
    product.addPageGroup(group, product.rowCount());
    return group;
}

} // namespace BrowsingFixture

#endif // BROWSINGFIXTURE_H
