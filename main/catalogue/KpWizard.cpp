/*
 * Supplies what the wizard's pages share: finding a page by id, loading its information picture
 * and text, and throwing its content away. Text files are looked up in the plug-in first and then
 * in the application. A page records the objects it builds in myObjects, and deleteMyObjects
 * empties that list before the page is built again. The free functions at the end walk an object
 * tree recursively; useTotalMode uses them to strip a wizard of margins and controls.
 */
#include "KpWizard.h"

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpPlatformIndependent.h"
#include "KpTR.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTextStream>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLayout>
#include <QtWidgets/QStyleOption>

#include <memory>

// ---- wizard --------------------------------------------------------------------------------

KpWizard::KpWizard(QWidget* parent, Qt::WindowFlags flags) : QWizard(parent, flags)
{
    setOption(QWizard::NoCancelButton, false);
    setOption(QWizard::ExtendedWatermarkPixmap, false);
    setButtonText(QWizard::CancelButton, KpTR::TRANSLATE(tr("Cancel"), tr("@Abbrechen")));
    setSizeGripEnabled(false);
}

// Also null for a page of another class; the two warnings tell the cases apart.
KpWizPage* KpWizard::etPage(int id) const
{
    QWizardPage* p = page(id);
    if (!p) {
        qWarning().noquote() << "KpWizard:etPage WARNING No page found with id  " << id;
        return nullptr;
    }
    KpWizPage* wizPage = qobject_cast<KpWizPage*>(p);
    if (!wizPage) {
        qWarning().noquote() << "KpWizard:etPage WARNING Page width id " << id
                             << " but could not be cast to KpWizPage. Class name: "
                             << p->metaObject()->className();
    }
    return wizPage;
}

void KpWizard::useTotalMode(bool total)
{
    dumpObjectStructure(this, 0);
    totalMode = total;
    // Switching off just resets the flag. Margins, buttons and widgets changed by an earlier call
    // with true are left as they are.
    if (!total)
        return;
    loseMargins(this);
    setButtonLayout(QList<QWizard::WizardButton>());
    const QObjectList& kids = children();
    if (!kids.isEmpty())
        hideSubs(kids.first());
}

void KpWizard::paintEvent(QPaintEvent* event)
{
    QWizard::paintEvent(event);
}

// ---- page ----------------------------------------------------------------------------------

KpWizPage::KpWizPage(QWidget* parent) : QWizardPage(parent)
{
    setObjectName(QStringLiteral("wizardPage"));
}

// Hides a base method that is not virtual, so a call through a QWizardPage pointer bypasses this
// check. Whether the page is final is decided at the time of the call.
void KpWizPage::setCommitPage(bool commit)
{
    QWizardPage::setCommitPage(commit && !isFinalPage());
}

void KpWizPage::setInfoPixmap2(const QString& name, const QString& pluginName)
{
    std::unique_ptr<QPixmap> pixmap(KpPlatformIndependent::loadPixmap(
        QStringLiteral("properties/") + name + QStringLiteral(".png"), pluginName));
    const KpApplicationConfig* config = KpApplicationConfig::instance();
    const QString language = config ? config->qtlanguage() : QString();
    infoText = readLineFromFile(QStringLiteral("properties/") + name + QLatin1Char('_') + language
                                    + QStringLiteral(".txt"),
                                pluginName);
    if (!pixmap)
        pixmap.reset(KpPlatformIndependent::loadPixmap(QStringLiteral("properties/default.png"),
                                                       pluginName));
    if (pixmap)
        infoPixmap = *pixmap;
}

QString KpWizPage::readLineFromFile(const QString& file, const QString& pluginName) const
{
    QString path = pluginName.isEmpty()
                       ? QString()
                       : KpConfig::instance()->addPluginsResourcePath(file, pluginName);
    if (path.isEmpty() || !QFileInfo::exists(path))
        path = KpPlatformIndependent::addResourcePath(file);
    QFile in(path);
    if (path.isEmpty() || !in.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream stream(&in);
    stream.setEncoding(QStringConverter::Utf8);
    // The lines "A", "B" and "C" give "AB C ": the first line is taken without a blank, the later
    // ones bring one at their end.
    QString text = stream.readLine();
    while (!stream.atEnd())
        text += stream.readLine() + QLatin1Char(' ');
    return text;
}

void KpWizPage::deleteMyObjects()
{
    while (!myObjects.isEmpty()) {
        QObject* object = myObjects.takeFirst();
        if (object)
            object->deleteLater();
    }
    // The layout goes last and at once. It may own nested layouts that are listed in myObjects
    // too, so deleting it earlier would leave dangling pointers for the loop; a deletion already
    // scheduled for it is dropped by Qt.
    if (QLayout* l = layout())
        delete l;
}

void KpWizPage::paintEvent(QPaintEvent*)
{
    // Drawing the widget primitive is what makes style sheet backgrounds and borders show on a
    // QWidget subclass.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

// ---- helpers -------------------------------------------------------------------------------

void loseMargins(QObject* object)
{
    if (!object)
        return;
    if (QLayout* l = qobject_cast<QLayout*>(object)) {
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
    }
    for (QObject* child : object->children()) {
        // Pages keep their margins, along with everything below them.
        if (!qobject_cast<KpWizPage*>(child))
            loseMargins(child);
    }
}

void hideSubs(QObject* object)
{
    if (!object)
        return;
    qDebug().noquote() << "hideSubs" << object->metaObject()->className() << "with name"
                       << object->objectName();
    // A frame is passed over with everything inside it, and QLabel counts as a frame. The object
    // passed in stays visible; just its descendants are hidden.
    for (QObject* child : object->children()) {
        if (qobject_cast<QFrame*>(child))
            continue;
        if (QWidget* w = qobject_cast<QWidget*>(child))
            w->hide();
        hideSubs(child);
    }
}

void dumpObjectStructure(QObject* object, int depth)
{
    if (!object)
        return;
    if (depth == 0)
        object->dumpObjectTree();
    qDebug().noquote() << depth << QString(depth, QLatin1Char(' '))
                       << object->metaObject()->className() << "with name" << object->objectName();
    for (QObject* child : object->children())
        dumpObjectStructure(child, depth + 1);
}
