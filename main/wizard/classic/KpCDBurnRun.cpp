#include "KpCDBurnRun.h"

#include "KpCDBurnThread.h"
#include "KpCDBurner.h"
#include "KpMessageBox.h"
#include "KpTR.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QProgressBar>

namespace {

QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(KpCDBurnRun::tr(english), KpCDBurnRun::tr(german));
}

KpCDBurnRun::FileNameAsker& fileNameAsker()
{
    static KpCDBurnRun::FileNameAsker asker;
    return asker;
}

void box(QMessageBox::Icon icon, const QString& text, const QString& informative)
{
    KpPLUGIN::KpMessageBox::msgBox(icon, text, informative, QMessageBox::Ok, QMessageBox::Ok);
}

bool run(KpCDBurnThread& thread)
{
    thread.start();
    thread.waitAndProcessEvents();
    QCoreApplication::processEvents();
    return thread.success();
}

} // namespace

void KpCDBurnRun::connectBurner(KpCDBurner* burner, QObject* receiver, QProgressBar* bar)
{
    if (!burner)
        return;
    if (bar) {
        QObject::connect(burner, &KpCDBurner::iso_writePercent, bar, &QProgressBar::setValue,
                         Qt::UniqueConnection);
        QObject::connect(burner, &KpCDBurner::progress_writePercent, bar, &QProgressBar::setValue,
                         Qt::UniqueConnection);
    }
    if (!receiver)
        return;
    static const char* const names[] = {"iso_begin",           "iso_end",
                                        "progress_indeterminate", "progress_begin",
                                        "progress_sendOPC",    "progress_startWrite",
                                        "progress_endWrite",   "progress_closeSession",
                                        "progress_finalize",   "progress_finished"};
    for (const char* name : names) {
        const QByteArray signature = QByteArray(name) + "()";
        if (burner->metaObject()->indexOfSignal(signature.constData()) < 0
            || receiver->metaObject()->indexOfSlot(signature.constData()) < 0)
            continue;
        QObject::connect(burner, QByteArray("2" + signature).constData(), receiver,
                         QByteArray("1" + signature).constData(), Qt::UniqueConnection);
    }
}

QString KpCDBurnRun::askImageFileName(const QString& path)
{
    if (fileNameAsker())
        return fileNameAsker()(path);
    QFileDialog dialog(nullptr, tr2("Please select a file name", "@Bitte Filenamen auswählen"),
                       QFileInfo(path).absolutePath() + QLatin1Char('/'),
                       QStringLiteral("ISO-Image (*.iso *.ISO)"));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("iso"));
    dialog.selectFile(QFileInfo(path).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void KpCDBurnRun::setFileNameAsker(FileNameAsker asker)
{
    fileNameAsker() = std::move(asker);
}

QString KpCDBurnRun::medium(qint64 imageBytes)
{
    return imageBytes > 650000000 ? QStringLiteral("DVD") : QStringLiteral("CD");
}

void KpCDBurnRun::askForMedium(qint64 imageBytes)
{
    const QString kind = medium(imageBytes);
    if (imageBytes > 650000000)
        box(QMessageBox::Information, tr2("Media information.", "@Medienhinweis."),
            tr2("Note that your order does not fit onto a CD. Please use a DVD for this order.",
                "@Beachten Sie, dass Ihr Auftrag nicht mehr auf eine CD passt. Verwenden Sie einen "
                "DVD-Rohling."));
    box(QMessageBox::Information,
        tr2("There is no %1 in the disk drive.", "@Es ist keine %1 im Laufwerk vorhanden.").arg(kind),
        tr2("Please insert a blank %1.", "@Bitte legen Sie einen %1-Rohling ein.").arg(kind));
}

bool KpCDBurnRun::runBuild(KpCDBurner* burner, const QString& folder, const QString& imagePath)
{
    KpCDBurnThread thread(burner);
    thread.setISOParameters(folder, imagePath);
    return run(thread);
}

bool KpCDBurnRun::runBurn(KpCDBurner* burner, const QString& imagePath)
{
    KpCDBurnThread thread(burner);
    thread.setBurnParameters(imagePath, false);
    return run(thread);
}

void KpCDBurnRun::imageFailed(const QString& keptFolder, const QString& informativeGerman)
{
    box(QMessageBox::Warning,
        tr2("Writing diskimage failed.", "Das Anlegen des Diskimages ist fehlgeschlagen."),
        KpTR::TRANSLATE(tr("A problem occured while writing the diskimage."), informativeGerman)
            + QLatin1Char(' ')
            + tr2("The order is kept in the folder %1.", "@Die Bestellung bleibt im Ordner %1.")
                  .arg(keptFolder));
}

void KpCDBurnRun::burnFailed(const QString& imagePath, const QString& informativeGerman)
{
    box(QMessageBox::Warning,
        tr2("Writing of data to the medium failed.", "@Beschreiben des Mediums fehlgeschlagen."),
        KpTR::TRANSLATE(tr("A problem occured while writing Data to the Medium."), informativeGerman)
            + QLatin1Char(' ')
            + tr2("The disc image is kept as %1; you can write it to a disc with another program.",
                  "@Das Diskimage bleibt als %1 erhalten; Sie können es mit einem anderen Programm "
                  "auf eine CD brennen.")
                  .arg(imagePath));
}

void KpCDBurnRun::noWriter(const QString& imagePath)
{
    box(QMessageBox::Information,
        tr2("No CD writer found.", "@Kein CD-Brenner gefunden."),
        tr2("The disc image of your order was saved as %1. Please write it to a CD with another "
            "program and send us the CD.",
            "@Das Diskimage Ihrer Bestellung wurde als %1 gespeichert. Bitte brennen Sie es mit "
            "einem anderen Programm auf eine CD und senden Sie uns diese CD.")
            .arg(imagePath));
}

QString KpCDBurnRun::finalText(const QString& imagePath, const QString& address, bool classic)
{
    const QString closing =
        address.isEmpty()
            ? tr2(".<p>", "@.<p>")
            : tr2(" to the following address:<p>", "@ an folgende Adresse:<p>") + address + tr2("<p>", "@<p>");
    if (!imagePath.isEmpty()) {
        const QString request =
            classic ? tr2("Please burn the image on a CD and send the CD via mail.",
                          "@erzeugt.  Bitte brennen Sie das Image auf eine CD und senden Sie uns diese CD per Post")
                    : tr2("Please burn the image on a CD and send the CD via mail",
                          "@erzeugt.  Bitte brennen Sie das Image auf eine CD und senden Sie uns diese CD per Post");
        return tr2("<qt>An ISO-Image was written ", "@<qt>Ein ISO-Image wurde unter") + QLatin1Char(' ')
               + imagePath + QLatin1Char(' ') + request + closing
               + tr2("Please note that prices could have changed. To see the correct price list please use "
                     "the \"Update prices\" button or use <i>update</i>-&gt;<i>prices&products</i></qt>",
                     "@Bitte beachten Sie, daß die aktuellen Preise von denen im Programm angegebenen "
                     "abweichen können. Die Preisdaten können Sie jederzeit mit dem Menü "
                     "<em>Aktualisieren</em>-&gt;<em>Preise & Produkte</em> über das Internet "
                     "aktualisieren.<p></qt>");
    }
    return tr2("<qt>Thank you for writing this CD. Please send the CD correctly stamped via mail ",
               "@<qt>Vielen Dank für das Brennen dieser CD.<p>Senden Sie uns bitte die gebrannte CD "
               "ausreichend frankiert per Post")
           + closing
           + tr2("Please note that prices could have changed. To see the current price please use the "
                 "\"Update prices\" button or use <i>update</i>-&gt;<i>prices&products</i><p></qt>",
                 "@Bitte beachten Sie, dass sich die Preise der einzelenen Artikel ändern k&ouml;nnen. Um "
                 "über das Internet die aktuellen Preisdaten zu erhalten nutzen Sie bitte den Button "
                 "Preise aktualisieren oder wählen Sie im Menü <em>Aktualisieren</em>-&gt;<em>Preise & "
                 "Produkte</em>.<p></qt>");
}
