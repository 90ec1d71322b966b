// The price-list expiry check that runs right after the settings object is created.
#include "KpConfig.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtWidgets/QAbstractButton>

#include "KpApplicationConfig.h"
#include "KpClock.h"
#include "KpFatal.h"
#include "KpMessageBox.h"
#include "KpProductList.h"
#include "KpTR.h"
#include "KpUpdateWizard.h"

namespace {

// Both literals are decoded as UTF-8 because the German texts hold umlauts, which a Latin-1
// reading would garble.
QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(QString::fromUtf8(english), QString::fromUtf8(german));
}

// The date of the product list: the ten bytes at offsets 21 to 30 of the file, where its root
// element `content` carries its first attribute `lastchange`.
QDate productListFileDate(const QString& path)
{
    // The opening text `<content lastchange="` is 21 characters long, so offset 21 is the first
    // digit of the date and ten bytes cover a value such as 2024-03-15. A file that begins
    // differently, for instance with an XML declaration, gives text that does not parse and so an
    // invalid date.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(21))
        return QDate();
    return QDate::fromString(QString::fromLatin1(file.read(10)), Qt::ISODate);
}

// Whether today is past the date plus the days; a date that does not parse counts as past.
bool pastDays(const QDate& date, int days, const QDate& today)
{
    // The last day still counts as within the limit: 1 March plus 30 days is 31 March, so the
    // result turns true on 1 April.
    return !date.isValid() || today > date.addDays(days);
}

} // namespace

// Works out four conditions, two from the date in the file and two from the catalogue's date, and
// folds them into one question to the user. With a mandatory condition, refusing or failing the
// update ends in KpFatal::stop; otherwise the method returns and the program carries on.
void KpConfig::checkUpdate()
{
    const bool alwaysUpdate = updateProductlistAtStart();
    // A successful update makes the checks below needless. After a failed one they still run, so
    // an expired list is caught even with automatic updating on.
    if (alwaysUpdate) {
        KpProductUpdateWizard run(true);
        run.exec();
        if (run.success())
            return;
    }
    const QString path = addConfigPath(QStringLiteral("productlist.xml"));
    if (!QFile::exists(path)) {
        qWarning() << "KpConfing::checkUpdates --- File 'productlist.xml' not found.";
        return;
    }
    const KpApplicationConfig* app = KpApplicationConfig::instance();
    const QDate today = KpClock::now().date();
    const QDate fileDate = productListFileDate(path);
    if (!fileDate.isValid())
        qWarning() << "KpConfig::checkUpdate --- WARNING: the date of 'productlist.xml' cannot be read; every "
                      "limit counts as reached.";
    const int mandatoryDays = app->mandatoryUpdateAfterDays();
    const int recommendedDays = app->recommendedUpdateAfterDays();
    // Zero days switches a limit off. It is tested first because pastDays reports an unreadable
    // date as past and would otherwise trigger a disabled limit.
    const bool mandatoryLimit = mandatoryDays != 0 && pastDays(fileDate, mandatoryDays, today);
    const bool recommendedLimit = recommendedDays != 0 && pastDays(fileDate, recommendedDays, today);

    // The catalogue's own date; a catalogue without one counts as expired, like a file date
    // that does not parse.
    const int months = app->mandatoryProductListUpdateInterval();
    const bool voluntary = app->voluntaryProductListUpdate();
    bool mandatoryInterval = false;
    bool voluntaryDue = false;
    if (months > 0 || voluntary) {
        const QDate lastChange = KpProductList::productList()->lastChangeDate();
        if (!lastChange.isValid())
            qWarning() << "KpConfig::checkUpdate --- WARNING: the price list carries no date; it counts as expired.";
        mandatoryInterval = months > 0 && (!lastChange.isValid() || today > lastChange.addMonths(months));
        // The voluntary update falls due with the next calendar month, whatever the day of the
        // last change: both 2 March and 31 March give 1 April, and that day itself already counts.
        const QDate nextMonth = lastChange.isValid() ? QDate(lastChange.year(), lastChange.month(), 1).addMonths(1) : QDate();
        voluntaryDue = voluntary && (!lastChange.isValid() || today >= nextMonth);
    }
    if (!mandatoryLimit && !recommendedLimit && !mandatoryInterval && !voluntaryDue)
        return;

    // One mandatory condition outweighs the recommended ones and decides the icon, the texts and
    // what a refusal means.
    const bool mandatory = mandatoryLimit || mandatoryInterval;
    KpPLUGIN::KpMessageBox box(
        mandatory ? QMessageBox::Critical : QMessageBox::Warning,
        mandatory ? tr2("Price list expired.", "@Preisliste veraltet.") : tr2("Price list out of date.", "@Preisliste veraltet."),
        mandatory ? tr2("Please update the price list via the internet to continue.",
                        "@Bitte aktualisieren Sie die Preisliste über das Internet um fortzufahren.")
                  : tr2("It is recommended to update the price list via the internet now.",
                        "@Es wird empfohlen, jetzt die Preisliste über das Internet zu aktualisieren."),
        alwaysUpdate ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::YesToAll,
        QMessageBox::Ok);
    // New labels leave the standard button codes unchanged, so the answer is still evaluated by
    // code.
    box.button(QMessageBox::Ok)->setText(tr2("Update now", "@Jetzt aktualisieren"));
    box.button(QMessageBox::Cancel)->setText(mandatory ? tr2("Quit application", "@Anwendung beenden")
                                                       : tr2("Update later", "@Später aktualisieren"));
    if (!alwaysUpdate)
        box.button(QMessageBox::YesToAll)->setText(tr2("Update always", "@Immer aktualisieren"));
    const int answer = box.exec();
    // With automatic updating already on, the box has no YesToAll button, so the setting must be
    // left as it is.
    if (!alwaysUpdate)
        myUpdateProductlistAtStart = box.clickedButton() == box.button(QMessageBox::YesToAll);
    // Saved before the wizard or a stop, so the choice outlasts a program that ends below.
    saveSettings();

    // A mandatory update refused or failed ends the program: it must not take orders with an
    // expired price list, and the failure shows in its exit status.
    const bool refused = answer == QMessageBox::Cancel || !box.clickedButton()
                         || box.clickedButton() == box.button(QMessageBox::Cancel);
    // Closing the box without choosing a button counts as a refusal too.
    if (refused) {
        if (mandatory)
            KpFatal::stop(QStringLiteral("KpConfig::checkUpdate --- the mandatory price-list update was refused."));
        return;
    }
    // Reached through "Update now" and "Update always" alike.
    KpProductUpdateWizard run(true);
    run.exec();
    // A failed update is tolerated when it was merely recommended.
    if (!mandatory || run.success())
        return;
    KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Critical, tr2("Application quits.", "@Anwendung beendet sich."),
                                   tr2("A mandatory update failed. Hence, the application quits.",
                                       "@Eine notwendige Aktualisierung ist fehlgeschlagen. Deshalb beendet sich die "
                                       "Anwendung."),
                                   QMessageBox::Ok, QMessageBox::Ok);
    KpFatal::stop(QStringLiteral("KpConfig::checkUpdate --- the mandatory price-list update failed."));
}
