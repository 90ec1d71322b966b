/*
 * Shows a text in a framed, word-wrapped label. createContentWidget calls createTextScreen, which
 * asks the virtual createText for the words; the version here reads the configured file through
 * readTextFile. A derived page can replace the text, the object names or both and keep the layout.
 */
#include "KpWizPageOrderDisplayText.h"

#include "KpConfig.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

KpWizPageOrderDisplayText::KpWizPageOrderDisplayText(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent),
      myTextFileName(element.attribute(QStringLiteral("textfile"), QString()))
{
}

KpWizPageOrderDisplayText::KpWizPageOrderDisplayText() = default;

KpWizPageOrderDisplayText::~KpWizPageOrderDisplayText() = default;

KpWizPageOrder* KpWizPageOrderDisplayText::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderDisplayText(element, parent);
}

QWidget* KpWizPageOrderDisplayText::createContentWidget()
{
    return createTextScreen("showTextScreen", "showTextLabel");
}

QWidget* KpWizPageOrderDisplayText::createTextScreen(const char* frameName, const char* labelName)
{
    auto* frame = new QFrame;
    frame->setObjectName(QString::fromLatin1(frameName));
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(5);
    auto* label = new QLabel(frame);
    label->setObjectName(QString::fromLatin1(labelName));
    label->setWordWrap(true);
    // Row and column 0 stay empty; only cell (1, 1) stretches, so the label takes the whole frame
    // inside the margins.
    grid->addWidget(label, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    // The text is fetched while the content is built, not in the constructor, so a derived class's
    // createText is the one called.
    label->setText(createText());
    return frame;
}

QString KpWizPageOrderDisplayText::createText()
{
    if (myTextFileName.isEmpty())
        return QString();
    return readTextFile(myTextFileName);
}

QString KpWizPageOrderDisplayText::readTextFile(const QString& fileName)
{
    const QString path = KpConfig::instance()->addTextPath(fileName);
    if (!QFileInfo::exists(path)) {
        qDebug().noquote() << "KpWizPageOrderDisplayText::readTextFile " << path << "not found.";
        return QString();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << "KpWizPageOrderDisplayText::readTextFile Could not open existing file " << path;
        return QString();
    }
    // The file is opened without text mode, so line ends arrive as they are stored.
    QByteArray bytes = file.readAll();
    // Bytes "AB", zero, "CD" give "AB"; without a zero byte the whole file is kept.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromLatin1(bytes);
}
