/*
 * Shows help pages from one folder in a main window with a browser, a toolbar and an editable path
 * box. The constructor builds the browser and loads the home page before it connects the toolbar,
 * so the first state of the buttons and the path box is set by hand. Later page changes reach the
 * path box through the browser's sourceChanged signal, while a path chosen in the box is resolved
 * against the folder and loaded. Clicked links either stay in the browser or go to the controller.
 */
#include "HelpWindow.h"

#include "KpImageLoader.h"
#include "KpLumoraController.h"
#include "KpOfflineClientFactory.h"
#include "KpSafeTextBrowser.h"
#include "KpTR.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include <memory>

namespace {
// Takes ownership of the loaded pixmap and copies it into the icon. If there is no usable pixmap
// the icon is null, and the tool button shows its text instead.
QIcon iconOf(const char* name)
{
    std::unique_ptr<QPixmap> pixmap(KpImageLoader::loadIcon(QString::fromLatin1(name)));
    return pixmap && !pixmap->isNull() ? QIcon(*pixmap) : QIcon();
}
} // namespace

HelpWindow::HelpWindow(const QString& home, const QString& path, QWidget* parent, const char* name)
    : QMainWindow(parent)
    , homePage(home)
    , folder(path)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // Paths are built as folder, slash, page, so trailing slashes go: "/help//" becomes "/help".
    // The size test keeps the root "/" from becoming empty.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);

    myBrowser = new KpSafeTextBrowser(this);
    myBrowser->setObjectName(QStringLiteral("helpbrowser"));
    myBrowser->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    myBrowser->setAllowedFolders({folder});
    setCentralWidget(myBrowser);
    connect(myBrowser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    if (!homePage.isEmpty())
        myBrowser->setSource(QUrl::fromLocalFile(folder + QLatin1Char('/') + homePage));
    if (myFactory && !myFactory->getWidgetStyle(QStringLiteral("helpbrowser")).isNull())
        myFactory->configureWidgetColors(myBrowser, QStringLiteral("helpbrowser"));
    // The browser sends an empty link when the pointer leaves an anchor, which clears the status
    // bar again.
    connect(myBrowser, qOverload<const QUrl&>(&QTextBrowser::highlighted), this,
            [this](const QUrl& link) { statusBar()->showMessage(link.toString()); });
    resize(850, 600);

    QToolBar* toolbar = new QToolBar(tr("Toolbar"), this);
    toolbar->setObjectName(QStringLiteral("Toolbar"));
    toolbar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    addToolBar(Qt::TopToolBarArea, toolbar);
    QAction* back = toolbar->addAction(iconOf("back"), KpTR::TRANSLATE(tr("Back"), tr("@Zurück")),
                                       myBrowser, &QTextBrowser::backward);
    back->setObjectName(QStringLiteral("back"));
    // The first page has nothing before it, and it was loaded before the connection below existed;
    // from here on the browser's signal switches the button.
    back->setEnabled(false);
    connect(myBrowser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    QAction* forward = toolbar->addAction(iconOf("forward"),
                                          KpTR::TRANSLATE(tr("Next"), tr("@Vorwärts")), myBrowser,
                                          &QTextBrowser::forward);
    forward->setObjectName(QStringLiteral("forward"));
    forward->setEnabled(false);
    connect(myBrowser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    QAction* homeAction = toolbar->addAction(iconOf("home"),
                                             KpTR::TRANSLATE(tr("Home"), tr("@Startseite")),
                                             myBrowser, &QTextBrowser::home);
    homeAction->setObjectName(QStringLiteral("home"));
    toolbar->addSeparator();
    myPathBox = new QComboBox(toolbar);
    myPathBox->setObjectName(QStringLiteral("path"));
    myPathBox->setEditable(true);
    myPathBox->addItem(homePage);
    myPathBox->setMinimumWidth(200);
    toolbar->addWidget(myPathBox);
    connect(myPathBox, &QComboBox::textActivated, this, &HelpWindow::pathSelected);
    // The box names the page shown, however it was reached (link, Back, Next, Home).
    connect(myBrowser, &QTextBrowser::sourceChanged, this, &HelpWindow::showPagePath);
    // The home page was loaded before the connection above, so its signal was missed and the box
    // is filled here once.
    showPagePath(myBrowser->source());
    myBrowser->setFocus();
}

void HelpWindow::showPagePath(const QUrl& source)
{
    if (!source.isLocalFile())
        return;
    // With the folder "/help", the page "/help/sub/a.html" at the fragment "x" is shown as
    // "sub/a.html#x", a form that pathSelected() can resolve again.
    const QString page = QDir(folder).relativeFilePath(source.toLocalFile());
    const QString shown = source.hasFragment() ? page + QLatin1Char('#') + source.fragment() : page;
    // Setting the text from code does not emit textActivated, so this does not lead back into
    // pathSelected().
    if (myPathBox->currentText() != shown)
        myPathBox->setCurrentText(shown);
}

void HelpWindow::followLink(const QUrl& link)
{
    // Relative links count from the page shown, not from the help folder, so links between pages
    // of a subfolder work.
    const QUrl target = link.isRelative() ? myBrowser->source().resolved(link) : link;
    if (target.isLocalFile() && myBrowser->allowsResource(target))
        myBrowser->setSource(target);
    else
        KpLumoraController::instance()->openLink(link.toString());
}

void HelpWindow::setContextSensitiveContent()
{
    // The start page of the help folder, whatever page (of a subfolder, or typed into the
    // path box) was shown last.
    myBrowser->setSource(QUrl::fromLocalFile(folder + QStringLiteral("/index.html")));
    show();
}

void HelpWindow::setWizardContent(const QString&)
{
    show();
}

void HelpWindow::pathSelected(QString path)
{
    // Relative to the help folder, as the box names the pages.
    myBrowser->setSource(QUrl::fromLocalFile(folder + QLatin1Char('/')).resolved(QUrl(path)));
}
