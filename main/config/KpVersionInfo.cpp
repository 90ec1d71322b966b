/*
 * Fetches the server's version data once, keeps it in a single shared object and turns it into
 * messages and a yes or no for going on. Callers go through instance(), which replaces an object
 * whose fetch failed and so tries again on the next call. The networking object is used only while
 * the data is fetched and is not kept, so its owner may delete it afterwards. The comparisons
 * decide both the wording of the message and whether a download is offered.
 */
#include "KpVersionInfo.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QUrl>
#include <QtWidgets/QPushButton>

#include <memory>

#include "KpApplicationConfig.h"
#include "KpMessageBox.h"
#include "KpNetworking.h"
#include "KpNetworkingFactory.h"
#include "KpTR.h"
#include "KpUrlOpener.h"

KpVersionInfo* KpVersionInfo::_instance = nullptr;

namespace {

QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(QString::fromUtf8(english), QString::fromUtf8(german));
}

} // namespace

KpVersionInfo* KpVersionInfo::instance(KpNetworking* networking)
{
    // A failed result is thrown away here, so a pointer to an invalid object holds only until the
    // next call of instance().
    if (_instance && !_instance->valid) {
        delete _instance;
        _instance = nullptr;
    }
    // The result is never null. After a failed fetch the caller gets an object with valid false,
    // and the user has already seen the warning.
    if (!_instance) {
        _instance = new KpVersionInfo(networking);
        if (!_instance->valid)
            KpPLUGIN::KpMessageBox::msgBox(
                QMessageBox::Warning, tr2("Network error.", "@Netzwerkfehler"),
                tr2("Can´t connect to server. Please check your connection to the internet and your preferences, "
                    "especially the proxy.",
                    "@Es konnte keine Verbindung zum Server aufgebaut werden. Bitte vergewissern Sie sich, dass eine "
                    "Verbindung zum Internet besteht und die Netzwerkeinstellungen (insbesondere die Einstellung des "
                    "Proxy) korrekt sind."),
                QMessageBox::Ok, QMessageBox::Ok);
    }
    return _instance;
}

void KpVersionInfo::reset()
{
    // Pointers handed out earlier end here, and the next instance() call fetches anew.
    delete _instance;
    _instance = nullptr;
}

KpVersionInfo::KpVersionInfo(KpNetworking* networking)
    : currentVersion(QStringLiteral("")), recommendedVersion(QStringLiteral("")),
      oldestWorkingVersion(QStringLiteral("")), downloadURL(QStringLiteral("")), infoText(QStringLiteral(""))
{
    // Holds a networking object only if the caller passed none. It is freed when the constructor
    // ends, whereas a passed one stays with its caller.
    std::unique_ptr<KpNetworking> own;
    if (!networking) {
        own.reset(KpNetworkingFactory().createNetworking());
        networking = own.get();
    }
    valid = networking && networking->checkLatestVersion(&currentVersion, &recommendedVersion, &oldestWorkingVersion,
                                                         &downloadURL, &infoText);
    // The text comparisons need codes of equal length with leading zeros: "040906" sorts before
    // "041000" at the third character, whereas "4.9.6" would sort after "4.10.0".
    ownVersion = KpApplicationConfig::version6().left(6);
}

QString KpVersionInfo::versionify(const QString& code)
{
    // toInt() reads decimal, so the leading zero just drops out: "041012" gives 04, 10 and 12,
    // shown as "4.10.12". Missing digits count as 0, and an empty code becomes "0.0.0".
    return QStringLiteral("%1.%2.%3")
        .arg(code.mid(0, 2).toInt())
        .arg(code.mid(2, 2).toInt())
        .arg(code.mid(4, 2).toInt());
}

QString KpVersionInfo::infoString() const
{
    if (!valid)
        return tr2("The server is currently not able to send version information.",
                   "@Versionsinformationen können vom Server derzeit nicht geliefert werden.");
    QString status;
    bool details = true;
    // The most pressing case is tested first, since several can hold at once. With own "040906",
    // oldest "040800", recommended "050000" and current "050100", a newer version exists too, but
    // the recommendation is what the user reads.
    if (tooOld()) {
        status = tr2("Please get the newest version of this program.",
                     "@Ihre Version ist zu alt für Bestellungen. Sie müssen eine neuere Version herunterladen.");
    } else if (updateRecommended()) {
        status = tr2("We recommend to download the newest version of this program.",
                     "@Wir empfehlen Ihnen, möglichst bald eine neuere Version herunterzuladen.");
    } else if (newerExists()) {
        status = tr2("There is a newer version of this porgram.", "@Es gibt eine neuere Version.");
    } else if (newerThanNew()) {
        status = tr2("You are using an unreleased developer version.",
                     "@Sie benutzen eine noch nicht freigegebene Entwicklerversion.");
    } else {
        status = tr2("You are using the newest version.", "@Sie benutzen die neueste Version.");
        details = false;
    }
    KpPLUGIN::KpMessageText text;
    if (details) {
        // The server's address and text are shown as they stand, never as markup of their own.
        text = KpPLUGIN::KpMessageText::fill(
            tr2("<table><tr><td>Your version is</td><td><strong>%1</strong></td></tr><tr><td>Newest version "
                   "is</td><td><strong>%2</strong></td></tr></table><p>You can download the newest version "
                   "here:<br><strong>%3</strong>",
                   "@<table><tr><td>Sie haben Version</td><td><strong>%1</strong></td></tr><tr><td>Aktuell ist "
                   "Version</td><td><strong>%2</strong></td></tr></table><p>Die aktuelle Version können Sie hier "
                   "herunterladen:<br><strong>%3</strong>")
                + QStringLiteral("<p>%4"),
            versionify(ownVersion), versionify(currentVersion), downloadURL, infoText);
    }
    return KpPLUGIN::KpMessageText::fill(QStringLiteral("<qt>%1<p>%2</qt>"), status, text).text();
}

bool KpVersionInfo::showUpdateDialogIfRecommended(QWidget*, bool always)
{
    // No box is needed here, because instance() has already shown the network warning.
    if (!valid)
        return false;
    if (!tooOld() && !updateRecommended()) {
        if (!always)
            return true;
        // With always set, a newer version that is not yet recommended falls through to the box
        // with the download button. Only if there is none does the plain box appear.
        if (!newerExists()) {
            KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Information,
                                           tr2("Version information.", "@Versionshinweis."), infoString(),
                                           QMessageBox::Ok, QMessageBox::Ok);
            return true;
        }
    }
    KpPLUGIN::KpMessageBox box(QMessageBox::Information, tr2("Version information", "@Versionshinweis"),
                               infoString(), QMessageBox::Ok, QMessageBox::NoButton);
    QPushButton* download = box.addButton(tr2("Download", "@Download"), QMessageBox::AcceptRole);
    box.setDefaultButton(download);
    box.exec();
    // The address is opened only after a click on the download button. If that fails, it is just
    // logged, and the return value does not depend on the button chosen.
    if (box.clickedButton() == download && !KpUrlOpener::open(QUrl(downloadURL)))
        qWarning().noquote() << "KpVersionInfo --- WARNING: download address not opened: " + downloadURL;
    return !tooOld();
}
