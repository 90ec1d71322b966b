/*
 * Fills the preview's working folder for a fun product. createPreviewImages asks the base for the
 * folder, has savePNG render the scene into it, passes picture and template paths to the XML
 * builder and writes the result beside the picture. The product is kept by the base and cast back
 * when needed.
 */
#include "KpFunFlashPreviewWidget.h"
#include "KpWholeFile.h"

#include <QtCore/QDebug>
#include <QtGui/QImage>

#include "KpFunFlashPreviewXMLBuilder.h"
#include "KpFunGScene.h"
#include "KpFunProduct.h"
#include "KpWebPane.h"

namespace fun_040904 {

KpFunFlashPreviewWidget::KpFunFlashPreviewWidget(KpFunProduct* product)
    : KpFlashPreviewWidget(product)
{
}

KpFunFlashPreviewWidget::~KpFunFlashPreviewWidget() = default;

KpFunProduct* KpFunFlashPreviewWidget::funProduct() const
{
    // Null when there is no product or it is of another type, which savePNG treats as having no
    // scene.
    return qobject_cast<KpFunProduct*>(myProduct);
}

QString KpFunFlashPreviewWidget::savePNG(const QSize& size, const QDir& folder)
{
    const QString path = QDir::cleanPath(folder.absoluteFilePath(QStringLiteral("flash_1.png")));
    KpFunProduct* product = funProduct();
    KpFunGScene* scene = product ? product->funScene() : nullptr;
    if (!scene) {
        qDebug() << "KpFunFlashPreviewWidget::savePNG --- no scene";
        return QString();
    }
    const QImage image = scene->renderSceneOnPossibleArea(size);
    if (image.isNull() || !KpPLUGIN::writeWholeImage(path, image)) {
        qDebug().noquote() << "Saving " + path + " failed";
        return QString();
    }
    return path;
}

bool KpFunFlashPreviewWidget::createPreviewImages()
{
    const QDir folder = provideFlashPreviewTargetDir();
    // An empty root means the temporary folder could not be made, so nothing is written.
    if (temporaryRoot().isEmpty())
        return false;
    QMap<QString, QStringList> values;
    // savePNG's path may be empty; the return value below depends on writing the XML alone.
    values.insert(QStringLiteral("files"), QStringList(savePNG(QSize(600, 600), folder)));
    values.insert(QStringLiteral("xmltemplate"),
                  QStringList(myProduct ? myProduct->templateForFlashPreviewXML() : QString()));
    KpFunFlashPreviewXMLBuilder builder;
    const QString xml = builder.buildAll(values);

    const QString path = folder.absoluteFilePath(QStringLiteral("flashpreview.xml"));
    if (!KpPLUGIN::writeWholeFile(path, xml.toUtf8())) {
        qDebug().noquote() << "KpFunFlashPreviewWidget::createPreviewImages --- cannot write"
                           << path;
        return false;
    }
    myWebView->setFixedSize(660, 500);
    return true;
}

} // namespace fun_040904
