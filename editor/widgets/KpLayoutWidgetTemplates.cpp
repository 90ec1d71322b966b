// What the editor makes of the product besides editing it: thumbnails of page groups, the
// order output written to a file a designer names, and the product saved as a product
// template.

#include "KpLayoutWidget.h"
#include "KpWholeFile.h"

#include "KpComplexProduct.h"
#include "KpDialogs.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpLumoraInterface.h"
#include "KpMessageBox.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFacade.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace fun_040904 {

namespace {

const KpEditorTexts tr2("QObject");

// A failure the customer must hear of; %1 in the text is the file or folder.
void tellFailure(const QString& title, const QString& text, const QString& path)
{
    // Separators are turned into the platform's own form first, so the user reads the path the way
    // the system writes it.
    KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Warning, title,
                                   KpPLUGIN::KpMessageText::fill(text, QDir::toNativeSeparators(path)),
                                   QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace

// The size in pixels that covers about budget pixels and keeps the shape of rect. Both sides are
// scaled by sqrt(budget / area): 200 x 100 with a budget of 5000 gives f = 0.5 and so 100 x 50. A
// null QSize means there is nothing to draw.
QSize KpLayoutWidget::thumbnailSize(const QSizeF& rect, int budget)
{
    const double area = rect.width() * rect.height();
    // The negated comparison also turns away an area that is not a number, and the division below
    // never sees zero.
    if (!(area > 0) || budget <= 0)
        return QSize();
    // Large and small pages alike come to the budget with their aspect ratio.
    const double f = std::sqrt(budget / area);
    // int() cuts fractions off, so a very long, narrow rect can end with a side of 0; 10000 x 1
    // with a budget of 100 gives 1000 x 0. createThumbnailImage refuses such a size.
    return QSize(int(rect.width() * f), int(rect.height() * f));
}

// Renders the part rect of the group's scene into a new image and writes it to path. False is
// returned for a missing group or scene, for an empty size and for a failed write; only the failed
// write is logged.
bool KpLayoutWidget::createThumbnailImage(KpGIPageGroup* pageGroup, const QRectF& rect,
                                          const QString& path)
{
    const QSize size = thumbnailSize(rect.size(), KpPluginConfig::instance()->resolutionPageThumb());
    KpGScene* scene = pageGroup ? pageGroup->kpgscene() : nullptr;
    if (!scene || size.isEmpty())
        return false;
    scene->setPixmapQuality(1);
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined contents, so whatever the scene leaves unpainted would otherwise
    // be random.
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is written.
        QPainter painter(&image);
        painter.setWindow(0, 0, size.width(), size.height());
        // The cut-off fractions make the image's aspect ratio differ slightly from that of rect.
        // Ignoring the ratio fills the image to its edges instead of leaving a white strip.
        scene->render(&painter, QRectF(0, 0, size.width(), size.height()), rect,
                      Qt::IgnoreAspectRatio);
    }
    if (!KpPLUGIN::writeWholeImage(path, image)) {
        qWarning().noquote() << "KpLayoutWidget::createThumbnailImage --- WARNING: cannot write"
                             << path;
        return false;
    }
    return true;
}

// The extension for the printed output, taken from the first order file whose name ends in .jpg or
// .pdf in either case. Other names are passed over: a.xml, b.JPG, c.pdf gives .jpg. Without a
// match, or with an empty list, it is .pdf.
QString KpLayoutWidget::printSuffix(const QList<QHash<QString, QString>>& orderFiles)
{
    for (const QHash<QString, QString>& file : orderFiles) {
        const QString name = file.value(QStringLiteral("filename"));
        if (name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
            return QStringLiteral(".jpg");
        if (name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            return QStringLiteral(".pdf");
    }
    return QStringLiteral(".pdf");
}

// Asks for a base name and prints the product under it, together with an XML file. A failure is
// both logged and shown to the user.
void KpLayoutWidget::printProduct()
{
    if (!myProduct)
        return;
    // Selections are dropped in every page group that has a scene, before anything is printed.
    for (KpGIPageGroup* group : myProduct->pageGroupList())
        if (KpGScene* scene = group->kpgscene())
            scene->clearSelection();
    QCoreApplication::processEvents();
    const QString name =
        KpDialogs::saveFileName(this,
                                tr2("Filename(s) (without extension)",
                                    "@Filename(s) (without extension)"),
                                QString(), QString());
    // An empty name ends the action without a message.
    if (name.isEmpty())
        return;
    // The user types no extension, so it is derived from the product's own order files. The name
    // order then becomes order.pdf or order.jpg, beside order.xml.
    const QString suffix = printSuffix(
        myProduct->orderFileData(myProduct->productID(), myProduct->containerDir().dirName()));
    if (!myProduct->print(name + suffix, name + QStringLiteral(".xml"))) {
        qWarning().noquote() << "KpLayoutWidget::printProduct --- WARNING: printing to" << name
                             << "failed";
        tellFailure(tr2("Printing failed.", "@Drucken fehlgeschlagen."),
                    tr2("The product could not be written to %1.",
                        "@Das Produkt konnte nicht nach %1 geschrieben werden."),
                    name + suffix);
    }
}

// Asks how to treat the restrictions, then for a folder, and copies the product there. Cancelling
// the first dialog leaves the product untouched.
void KpLayoutWidget::saveProductTemplate()
{
    if (!myProduct)
        return;
    // The dialog lives on the stack and owns its widgets through their parents, so the radio
    // buttons can still be read after exec() returns.
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(myProduct->productID());
    auto* layout = new QVBoxLayout(&dialog);
    auto* group = new QGroupBox(tr2("Restrictions", "@Restrictions"), &dialog);
    auto* groupLayout = new QVBoxLayout(group);
    auto* keep = new QRadioButton(tr2("Create template with current restrictions",
                                      "@Create Template with current restrictions"),
                                  group);
    auto* standard = new QRadioButton(
        tr2("Change restrictions to standard of collage before creating template",
            "@Change Restrictions to Standard of Collage before creating template"),
        group);
    keep->setObjectName(QStringLiteral("currentRestrictions"));
    standard->setObjectName(QStringLiteral("standardRestrictions"));
    // Confirming without a choice keeps the restrictions as they are.
    keep->setChecked(true);
    groupLayout->addWidget(keep);
    groupLayout->addWidget(standard);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (KpDialogs::exec(&dialog) != QDialog::Accepted)
        return;
    // This alters the open product itself, not just the copy, and saves it before copyToTemplate
    // runs.
    if (standard->isChecked()) {
        myProduct->changeRestrictionsToStandard(2);
        myProduct->save();
    }
    // The name returned here is used as a directory, not as a file.
    const QString folder = KpDialogs::saveFileName(
        this, tr2("Product template Directory:", "@Product Template Directory:"), QString(),
        QString());
    myProduct->saveAsThumbnail();
    if (!folder.isEmpty() && !myProduct->copyToTemplate(QDir(folder))) {
        qWarning().noquote() << "KpLayoutWidget::saveProductTemplate --- WARNING: copying to"
                             << folder << "failed";
        tellFailure(tr2("Template not saved.", "@Vorlage nicht gespeichert."),
                    tr2("The product could not be copied into the template folder %1.",
                        "@Das Produkt konnte nicht in den Vorlagenordner %1 kopiert werden."),
                    folder);
    }
}

} // namespace fun_040904
