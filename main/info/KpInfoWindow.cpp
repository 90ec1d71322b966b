/*
 * Builds the frame of the information windows once and fills its content area. init asks the
 * virtual methods for banner pictures, content, Cancel button and sizes, and stacks the results in
 * one layout. The built flag, set by the callers of init, settles what is shown: showEvent loads
 * the named text file into a frame it built itself, while createText, called earlier, builds the
 * frame and so keeps that file from replacing its text.
 */
#include "KpInfoWindow.h"

#include "KpConfig.h"
#include "KpOfflineClientFactory.h"
#include "KpPlatformIndependent.h"
#include "KpSafeTextBrowser.h"
#include "KpTR.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

KpInfoWindow::KpInfoWindow(QWidget* parent, const char* name)
    : QDialog(parent, Qt::WindowFlags())
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

void KpInfoWindow::setContent(QString name)
{
    contentName = name;
}

QString KpInfoWindow::pixmapTopName()
{
    return QStringLiteral("keyaccount/infowindow_banner_bottom.jpg");
}

QString KpInfoWindow::pixmapBottomName()
{
    return QStringLiteral("keyaccount/infowindow_banner_top.jpg");
}

int KpInfoWindow::defaultWidth() { return 450; }
int KpInfoWindow::defaultHeight() { return 500; }
bool KpInfoWindow::hasCancel() { return false; }

QWidget* KpInfoWindow::createContent(QWidget* parent)
{
    return makeTextBrowser(parent, "KpInfoWindowBrowser", true);
}

QPushButton* KpInfoWindow::makeButton(const QString& text, QWidget* parent, const char* name)
{
    if (myFactory)
        return myFactory->createButton(text, parent, name, true);
    QPushButton* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

KpSafeTextBrowser* KpInfoWindow::makeTextBrowser(QWidget* parent, const char* name, bool styled,
                                                 const QStringList& moreFolders)
{
    KpSafeTextBrowser* browser = new KpSafeTextBrowser(parent);
    browser->setObjectName(QString::fromLatin1(name));
    browser->setFrameStyle(QFrame::Panel);
    QStringList folders;
    // Without a KpConfig the text folder drops out, and the resource folder and the caller's
    // folders remain.
    if (KpConfig::hasInstance())
        folders << KpConfig::instance()->textDirectory();
    folders << KpPlatformIndependent::resourceFolder() << moreFolders;
    browser->setAllowedFolders(folders);
    browser->openLinksThroughController();
    if (styled && myFactory)
        myFactory->configureWidgetColors(browser, QStringLiteral("helpbrowser"));
    return browser;
}

KpSafeTextBrowser* KpInfoWindow::textArea() const
{
    return qobject_cast<KpSafeTextBrowser*>(myContent);
}

QString KpInfoWindow::textFilePath(const QString& name)
{
    return KpConfig::instance()->addTextPath(name + QStringLiteral(".txt"));
}

namespace {
// A label showing the banner picture of that name, or null when it does not load.
QLabel* bannerLabel(QWidget* parent, const QString& pictureName, const char* objectName,
                    int* width)
{
    // The picture is owned here and deleted on return; the label keeps its own copy. width is
    // written after a successful load alone, so a caller that starts with 0 can tell that there is
    // no banner.
    std::unique_ptr<QPixmap> picture(KpPlatformIndependent::loadPixmap(pictureName));
    if (!picture || picture->isNull())
        return nullptr;
    QLabel* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setPixmap(*picture);
    if (width)
        *width = picture->width();
    return label;
}
} // namespace

// Meant to run once per window: a second run would create a second set of widgets, and built is
// left to the caller. Called from a constructor, it reaches the overrides up to that constructor's
// class, not those of further subclasses.
void KpInfoWindow::init()
{
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);

    int bannerWidth = 0;
    if (QLabel* top = bannerLabel(this, pixmapTopName(), "pixmapTop", &bannerWidth)) {
        layout->addWidget(top, 0);
        top->show();
    }

    myContent = createContent(this);
    if (myContent) {
        layout->addWidget(myContent, 100);
        myContent->show();
    }

    if (QLabel* bottom = bannerLabel(this, pixmapBottomName(), "pixmapBottom", nullptr)) {
        layout->addWidget(bottom, 0);
        bottom->show();
    }

    QDialogButtonBox* buttons = new QDialogButtonBox(Qt::Horizontal, this);
    buttons->setContentsMargins(5, 5, 5, 5);
    if (hasCancel()) {
        QPushButton* cancel =
            makeButton(KpTR::TRANSLATE(tr("Cancel"), tr("@Abbrechen")), this, "dialog_cancel");
        buttons->addButton(cancel, QDialogButtonBox::RejectRole);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    QPushButton* ok = makeButton(KpTR::TRANSLATE(tr("OK"), tr("@OK")), this, "dialog_ok");
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    // accept is virtual, so an override in a subclass runs on OK, as one of reject does on Cancel.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons, 0);

    // The top banner decides the width: a picture 420 wide limits the window to 420, although
    // defaultWidth says 450. The bottom banner has no say. A size of 0 leaves that direction free;
    // any other height is fixed, as minimum and maximum are the same.
    const int width = bannerWidth > 0 ? bannerWidth : defaultWidth();
    const int height = defaultHeight();
    if (height != 0) {
        setMinimumHeight(height);
        setMaximumHeight(height);
    }
    if (width != 0)
        setMaximumWidth(width);
}

void KpInfoWindow::showEvent(QShowEvent* event)
{
    // The file is read in this branch, so a setContent after the first show changes the stored
    // name but not the text on display.
    if (!built) {
        init();
        built = true;
        const QString path = textFilePath(contentName);
        if (KpSafeTextBrowser* browser = textArea())
            browser->setSource(QUrl::fromLocalFile(path));
        else
            qDebug().noquote() << "KpInfoWindow::setContent: can't set content to " + path;
    }
    QDialog::showEvent(event);
}

// Can be called before the first show and again later, each time replacing the text. If the
// content is no text browser, the text is remembered but not shown.
void KpInfoWindow::createText(const QString& text)
{
    if (!built) {
        init();
        built = true;
    }
    shownText = text;
    if (KpSafeTextBrowser* browser = textArea())
        browser->setHtml(text);
}
