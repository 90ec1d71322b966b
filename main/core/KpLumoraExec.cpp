#include "KpLumoraExec.h"

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpCoreAPI.h"
#include "KpHTTPDownload.h"
#include "KpInstallLayout.h"
#include "KpLumoraController.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpSoapContext.h"
#include "KpSplashPicture.h"
#include "KpOfflineClientFactory.h"
#include "KpOnFirstShow.h"
#include "KpPlatformIndependent.h"
#include "KpTR.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtGui/QBitmap>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplashScreen>

#include <thread>
#include <utility>

using KpPLUGIN::KpMessageBox;
using KpPLUGIN::KpMessageText;

namespace {

const char* const trContext = "KpLumoraExec";

QString tr(const char* text)
{
    return QCoreApplication::translate(trContext, text);
}

// True when the argument is the switch letter in one of its accepted forms: "-X..." (any
// continuation), or "/X" exactly, or "/X=...". Absolute paths never count as switches.
bool isSwitch(const QString& argument, QChar letter)
{
    if (argument.size() < 2 || argument.at(1) != letter)
        return false;
    if (argument.at(0) == QLatin1Char('-'))
        return true;
    if (argument.at(0) == QLatin1Char('/'))
        return argument.size() == 2 || argument.at(2) == QLatin1Char('=');
    return false;
}

// Reads the font database (the font configuration and the list of installed fonts) on a thread
// of its own while the start reads its settings and shows the splash screen: otherwise the
// first text the main window measures waits for it.  The database is shared by all threads
// and guarded by Qt; a text measured before the thread is done waits for it there.  The
// thread is joined when the object ends, on every way out of the start.
class FontDatabaseReader
{
public:
    FontDatabaseReader() : reader([] { (void)QFontDatabase::families(); }) {}
    ~FontDatabaseReader() { reader.join(); }
    FontDatabaseReader(const FontDatabaseReader&) = delete;
    FontDatabaseReader& operator=(const FontDatabaseReader&) = delete;

private:
    std::thread reader;
};

// The message boxes of all subsystems ask the settings for server mode, the bilingual rule
// for their texts and the main window for the problem report.
void connectMessageBoxes()
{
    KpMessageBox::setDaemonModeQuery([] {
        return KpConfig::hasInstance() && KpConfig::instance()->inDeamonMode();
    });
    KpMessageBox::setTranslator([](const QString& english, const QString& german) {
        return KpTR::TRANSLATE(english, german);
    });
    // Downloads trust the lab's own certificate authority as the order-server client does.
    KpPLUGIN::KpHTTPDownload::setCaFileProvider([] { return KpSoapContext::caFile(); });
    KpMessageBox::setBugReportHandler([] {
        if (mainApplicationWindow)
            mainApplicationWindow->bugReport();
    });
    // Scripted runs (KP_SCRIPTED_RUN set) wait for nobody: every box takes its default
    // button (Escape when it has none) and its texts go to the log.
    if (qEnvironmentVariableIsSet("KP_SCRIPTED_RUN") && !KpMessageBox::hasAnswerPolicy()) {
        KpMessageBox::setAnswerPolicy([](KpMessageBox* box) -> QAbstractButton* {
            qWarning().noquote() << "KpLumoraExec --- INFO: scripted run answers the box"
                                 << box->text() << "/" << box->informativeText();
            return box->defaultButton();
        });
    }
}

QSplashScreen* showSplashScreen()
{
    // The decoded picture and its shape come from the cache while the lab's picture is
    // unchanged (KpSplashPicture).
    KpSplashPicture splashPicture = KpSplashPicture::load(
        KpPlatformIndependent::addResourcePath(QStringLiteral("keyaccount/splashscreen.png")),
        KpSplashPicture::defaultCacheFile());
    if (splashPicture.picture.isNull())
        return nullptr;
    // The window takes the picture's shape: its transparent parts, or else the colour of its
    // corners.
    const bool alpha = splashPicture.alpha;
    QBitmap mask = QBitmap::fromImage(splashPicture.mask);
    // The picture is in the screen's form already and is taken over as it is.
    QPixmap pixmap = QPixmap::fromImage(std::move(splashPicture.picture));
    if (!alpha)
        pixmap.setMask(mask);
    QSplashScreen* splash = new KpSplashScreen(pixmap, Qt::WindowStaysOnTopHint);
    if (!mask.isNull())
        splash->setMask(mask);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        splash->move(area.x() + (area.width() - pixmap.width()) / 2,
                     area.y() + (area.height() - pixmap.height()) / 2);
    }
    splash->show();
    splash->repaint();
    return splash;
}

} // namespace

KpLumoraExec::CommandLine KpLumoraExec::parseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    // The first entry is the program path and never a switch.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (isSwitch(argument, QLatin1Char('I'))) {
            if (argument.size() == 2) {
                if (i + 1 < arguments.size())
                    line.importFile = arguments.at(++i);
            } else {
                QString rest = argument.mid(2);
                if (rest.startsWith(QLatin1Char('=')))
                    rest.remove(0, 1);
                line.importFile = rest;
            }
        } else if (isSwitch(argument, QLatin1Char('C'))) {
            if (i + 1 < arguments.size())
                line.command = arguments.at(++i);
        } else if (isSwitch(argument, QLatin1Char('d'))) {
            if (i + 1 >= arguments.size()) {
                qDebug("missing port number");
                line.errors << QStringLiteral("%1: missing port number").arg(argument);
                continue;
            }
            const QString value = arguments.at(++i);
            static const QRegularExpression digits(QStringLiteral("^\\d+"));
            const QString lead = digits.match(value).captured(0);
            bool ok = false;
            const qlonglong port = lead.left(6).toLongLong(&ok);
            if (!ok || lead.size() > 5 || port < 1 || port > 65535) {
                qWarning().noquote() << QStringLiteral("KpLumoraExec::parseCommandLine --- "
                                                       "WARNING: '%1' is no port (1-65535), no "
                                                       "server mode.").arg(value);
                line.errors << QStringLiteral("%1 %2: no valid port (1-65535)").arg(argument, value);
                continue;
            }
            line.port = int(port);
            line.serverMode = true;
        }
    }
    return line;
}

QString KpLumoraExec::loadStyleSheet(const QString& fileName)
{
    const QString icons = KpPlatformIndependent::addResourcePath(QStringLiteral("icons"));
    QFile file(KpPlatformIndependent::addResourcePath(fileName));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    static const QRegularExpression marker(QStringLiteral("ICONPATH"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString result;
    QTextStream in(&file);
    while (!in.atEnd()) {
        QString line = in.readLine();
        // Only the exact marker is replaced; any spelling of it is looked for.
        if (line.contains(marker))
            line.replace(QStringLiteral("ICONPATH"), icons);
        result += line;
        result += QLatin1Char('\n');
    }
    file.close();
    result += QLatin1Char('\n');
    return result;
}

int KpLumoraExec::checkResources()
{
    if (KpPlatformIndependent::resourcesExist())
        return 0;
    qWarning().noquote() << "KpLumoraExec::checkResources --- FATAL: resource folder missing:"
                         << KpPlatformIndependent::resourceFolder();
    KpMessageBox::msgBox(QMessageBox::Critical, QStringLiteral("Fehler / Error"),
                         QStringLiteral("Es wurden einige zum Program gehörende Dateien nicht "
                                        "gefunden.\nBitte installieren Sie das Programm neu.\n\n"
                                        "Some program files were not found.\nPlease reinstall.\n"),
                         QMessageBox::Abort, QMessageBox::Abort);
    return 1;
}

void KpLumoraExec::setUpLanguage()
{
    KpConfig::chooseCountry();
    const QString localeName = KpApplicationConfig::instance()->qtlanguage();
    QLocale::setDefault(QLocale(localeName));
    QCoreApplication* app = QCoreApplication::instance();
    const struct { const char* object; const char* file; } translators[] = {
        { "qtTranslator", "international/qt_%1.qm" },
        { "languageTranslator", "international/lumora_%1.qm" },
    };
    for (const auto& t : translators) {
        QTranslator* translator = new QTranslator(app);
        translator->setObjectName(QLatin1String(t.object));
        // A missing translation leaves the program untranslated.
        (void)translator->load(KpPlatformIndependent::addResourcePath(
            QString::fromLatin1(t.file).arg(localeName)));
        QCoreApplication::installTranslator(translator);
    }
    QLocale::setDefault(QLocale(localeName));
}

int KpLumoraExec::checkDataFolder()
{
    if (KpPlatformIndependent::canWriteToResources())
        return 0;
    qWarning("KpLumoraExec::checkDataFolder --- FATAL: the data folder is not writable.");
    KpMessageBox::msgBox(
        QMessageBox::Critical,
        KpTR::TRANSLATE(tr("This program can not be used form a write-only medium."),
                        tr("@Dieses Programm kann nicht von einem schreibgeschützten Medium "
                           "gestartet werden")),
        // What the write test met is named too: most often the program's data folder cannot
        // be written (a write-protected drive, a full disc), wherever the program lies.
        KpMessageText::fill(
            KpTR::TRANSLATE(tr("<qt>Copy the program to disk or desktop and launch it there.<br><br>"
                               "The program cannot write to its data folder %1. Please make sure "
                               "that this folder and its drive are not write-protected and that "
                               "there is free disc space, then start the program again.</qt>"),
                            tr("@<qt>Ziehen sie das Programmicon auf die Festplatte oder auf den "
                               "Schreibtisch und starten Sie es dort.<br><br>Das Programm kann "
                               "nicht in seinen Datenordner %1 schreiben. Bitte sorgen Sie dafür, "
                               "dass dieser Ordner und sein Laufwerk nicht schreibgeschützt sind "
                               "und dass Speicherplatz frei ist, und starten Sie das Programm dann "
                               "erneut.</qt>")),
            QDir::toNativeSeparators(QDir::cleanPath(KpConfig::instance()->rootDirectory()))),
        QMessageBox::Ok, QMessageBox::Ok);
    return 1;
}

void KpLumoraExec::checkPreviousStart()
{
    KpPlatformIndependent::checkForStartupCrash();
    KpApplicationConfig::instance()->checkConfiguration();
}

QString KpLumoraExec::assembledStyleSheet()
{
    const QString sheet = loadStyleSheet(QStringLiteral("config/style.css"));
    const QString os = KpPlatformIndependent::osID();
    QString own = loadStyleSheet(QStringLiteral("config/style_%1.css").arg(os));
    if (own.isEmpty() && os != QLatin1String("mac"))
        own = loadStyleSheet(QStringLiteral("config/style_mac.css"));
    return sheet + own;
}

void KpLumoraExec::applyStyleSheets()
{
    const QString sheet = assembledStyleSheet();
    if (!sheet.isEmpty())
        if (QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
            app->setStyleSheet(sheet);
}

int KpLumoraExec::exec(int, char**, char**)
{
    return exec(QCoreApplication::arguments());
}

int KpLumoraExec::exec(const QStringList& arguments)
{
    mainApplicationWindow = nullptr;
    QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        qCritical("KpLumoraExec::exec --- FATAL: no application object.");
        return 1;
    }
    const FontDatabaseReader fonts;
    connectMessageBoxes();

    if (int rc = checkResources())
        return rc;
    setUpLanguage();
    if (int rc = checkDataFolder())
        return rc;
    checkPreviousStart();

    const CommandLine line = parseCommandLine(arguments);
    if (!line.errors.isEmpty()) {
        KpMessageBox::msgBox(QMessageBox::Warning,
                             KpTR::TRANSLATE(tr("Command line"), tr("@Befehlszeile")),
                             KpMessageText::plain(KpTR::TRANSLATE(tr("These arguments were not used:"),
                                                                  tr("@Diese Argumente wurden nicht verwendet:"))
                                                  + QLatin1Char('\n') + line.errors.join(QLatin1Char('\n'))),
                             QMessageBox::Ok, QMessageBox::Ok);
    }
    if (line.serverMode)
        KpConfig::instance()->setInDeamonMode(true);

    QCoreApplication::addLibraryPath(KpInstallLayout::pluginsDir());
    applyStyleSheets();

    QSplashScreen* splash = line.serverMode ? nullptr : showSplashScreen();

    // The rest of the start is the first work of the event loop: the main window with the
    // offers to resume, the command of the command line and the core-API server.  What they
    // open (the order wizard of "-C orderinternet", a resumed transfer, the preferences) then
    // runs inside the loop, and a quit or a restart asked for there ends the program as it
    // does at any later time: Qt passes over a quit asked for before its loop runs, which
    // would leave the wizard open and the restart waiting for the next regular quit.
    QTimer::singleShot(0, app, [app, &line, splash] {
        if (!finishStart(app, line, splash))
            QCoreApplication::exit(1);
    });
    const int rc = QApplication::exec();
    KpMainWindow::runRequestedRestart();
    return rc;
}

bool KpLumoraExec::finishStart(QApplication* app, const CommandLine& line, QSplashScreen* splash)
{
    KpOfflineClientFactory::setFactory(app);
    myFactory->createEverything(app, line.importFile, splash);
    delete splash;
    // The folder tree and the pictures of the start folder fill when the main page is first
    // shown: behind the start page nobody sees them.
    KpOnFirstShow::run(KpLumoraController::instance()->mainPage, [] {
        if (myFactory)
            myFactory->updateDirAlbumDirView(false);
    });

    KpPlatformIndependent::removeStartupCrash();

    // The program is on its way out already (an order resumed from the offer at the start
    // failed, and the customer closed the program or asked for a new attempt): nothing more
    // is started.
    if (KpMainWindow::quitRequested()) {
        qDebug() << "KpLumoraExec::finishStart --- INFO: the program quits; no command, no server.";
        return true;
    }

    if (!line.command.isEmpty())
        KpLumoraController::instance()->genericFunction(line.command);

    if (!line.serverMode || KpMainWindow::quitRequested())
        return true;
    if (!KpCoreAPI::instance()->serve(line.port)) {
        qCritical("KpLumoraExec::exec --- FATAL: the core-API server cannot listen on port %d.",
                  line.port);
        return false;
    }
    return true;
}
