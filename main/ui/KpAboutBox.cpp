// The about box, the system-information box and the two hidden boxes of the main window.

#include "KpMainWindow.h"

#include "KpAboutBox.h"
#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpMessageBox.h"
#include "KpMessageText.h"
#include "KpPlatformIndependent.h"
#include "KpPlugin.h"
#include "KpTR.h"

#include <QDebug>
#include <QDir>
#include <QMessageBox>

#include <cstdio>
#include <gif_lib.h>
#include <jpeglib.h>
#include <openssl/opensslv.h>
#include <png.h>
#include <tiffvers.h>
#include <zlib.h>

namespace {

// Both texts are looked up in the KpMainWindow translation context, and KpTR::TRANSLATE gets the
// pair and supplies the result. The callers here start each German text with "@"; keep that mark
// when adding one.
QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(KpMainWindow::tr(english), KpMainWindow::tr(german));
}

// The four boxes of this file end here, so icon and buttons are set in one place. Callers pass
// rich text in informativeText and must escape foreign values beforehand.
void showInformation(const QString& text, const QString& informativeText)
{
    KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Information, text, informativeText, QMessageBox::Ok,
                                   QMessageBox::Ok);
}

// Without a configuration object the name is empty, and the box still opens.
QString programName()
{
    KpApplicationConfig* config = KpApplicationConfig::instance();
    return config ? config->programName() : QString();
}

} // namespace

// The order of the lines is the order on screen. Qt, libpng and zlib are asked at run time and
// report the loaded library; OpenSSL, libjpeg, libtiff and giflib give the version of the headers
// the program was built with, so an exchanged shared library does not change those lines.
QStringList KpAboutBox::creditLines()
{
    QStringList lines;
    lines << tr2("Qt ", "@Qt ") + QString::fromLatin1(qVersion())
                 + QStringLiteral(", Copyright (C) The Qt Company Ltd. and other contributors");
    lines << tr2("OpenSSL", "@OpenSSL")
                 + QStringLiteral(", Copyright (C) The OpenSSL Project Authors (%1)")
                       .arg(QString::fromLatin1(OPENSSL_VERSION_TEXT));
    // JPEG_LIB_VERSION is a plain integer: a header value of 62 is shown as "libjpeg 62".
    lines << tr2("jpeglib", "@jpeglib")
                 + QStringLiteral(", This software is based in part on the work of the Independent "
                                  "JPEG Group (libjpeg %1)")
                       .arg(JPEG_LIB_VERSION);
    lines << tr2("gSOAP", "@gSOAP")
                 + QStringLiteral(", Part of the software embedded in this product is gSOAP software. "
                                  "Portions created by gSOAP are Copyright (C) Robert A. van Engelen, "
                                  "Genivia inc. All Rights Reserved.");
    lines << QStringLiteral("Derived from the RSA Data Security, Inc. MD5 Message-Digest Algorithm");
    lines << tr2("minizip", "@minizip")
                 + QStringLiteral(", Copyright (C) Gilles Vollant and Mathias Svensson");
    // The libtiff version text has several lines; section(…, 0, 0) keeps what stands before the
    // first line break, which is the version, and drops the notice that follows.
    lines << tr2("libtiff", "@libtiff")
                 + QStringLiteral(", Copyright (C) Sam Leffler and Silicon Graphics, Inc. (%1)")
                       .arg(QStringLiteral(TIFFLIB_VERSION_STR).section(QLatin1Char('\n'), 0, 0));
    // The function does not use its png argument, so no png structure has to be created for the
    // query.
    lines << tr2("libpng", "@libpng")
                 + QStringLiteral(", Copyright (C) The PNG Reference Library Authors, Cosmin Truta, "
                                  "Glenn Randers-Pehrson, Andreas Dilger and Guy Eric Schalnat (%1)")
                       .arg(QString::fromLatin1(png_get_libpng_ver(nullptr)));
    // Each arg() fills the lowest marker still left, so the calls must stay in the order major,
    // minor, release: 5, 2 and 1 give "5.2.1".
    lines << tr2("giflib", "@giflib")
                 + QStringLiteral(", Copyright (C) Eric S. Raymond and the giflib contributors (%1.%2.%3)")
                       .arg(GIFLIB_MAJOR).arg(GIFLIB_MINOR).arg(GIFLIB_RELEASE);
    lines << tr2("libexif", "@libexif")
                 + QStringLiteral(", Copyright (C) Lutz Mueller and the libexif contributors");
    lines << tr2("zlib", "@zlib")
                 + QStringLiteral(", Copyright (C) Jean-loup Gailly and Mark Adler (%1)")
                       .arg(QString::fromLatin1(zlibVersion()));
    return lines;
}

// The text is rich text and breaks its lines with br tags. The credit lines are appended
// unescaped, so a "<" or "&" in a new notice would be read as markup.
QString KpAboutBox::aboutText()
{
    QString text = QStringLiteral("<qt>");
    text += tr2("Lumora ", "@Lumora ") + KpApplicationConfig::version();
    text += QStringLiteral("<br><br>");
    text += tr2("Copyright (C) The Lumora developers. All rights reserved.",
                "@Copyright (C) Die Lumora-Entwickler. Alle Rechte vorbehalten.");
    text += QStringLiteral("<br><br>");
    text += tr2("This program uses:", "@Dieses Program verwendet:") + QStringLiteral("<br>");
    const QStringList credits = creditLines();
    for (const QString& line : credits)
        text += line + QStringLiteral("<br>");
    text += QStringLiteral("</qt>");
    return text;
}

// The bytes are divided by 1024 three times and the fraction is cut off, not rounded: 500107862016
// bytes are 465.76 and show as "465 GB". A disk below one gigabyte shows "0 GB".
QString KpAboutBox::diskSizeText(bool ok, double total)
{
    if (!ok)
        return QStringLiteral("Unknown");
    const double gb = total / 1024.0 / 1024.0 / 1024.0;
    return QString::number(static_cast<qint64>(gb)) + QStringLiteral(" GB");
}

// From one gigabyte on this counts in whole GB, below that in whole MB, so that a nearly full disk
// does not read as "0 GB": 1610612736 bytes show as "1 GB", 536870912 bytes as "512 MB".
QString KpAboutBox::freeSpaceText(bool ok, double free)
{
    if (!ok)
        return QStringLiteral("Unknown");
    const double gb = free / 1024.0 / 1024.0 / 1024.0;
    if (gb >= 1.0)
        return QString::number(static_cast<qint64>(gb)) + QStringLiteral(" GB");
    return QString::number(static_cast<qint64>(gb * 1024.0)) + QStringLiteral(" MB");
}

// Each source may be missing without losing the box: the rows stay, with an empty value or
// "Unknown".
QString KpAboutBox::systemInformationText()
{
    double total = 0.0;
    double free = 0.0;
    QString root;
    QString imageDir;
    // Without settings both folders stay empty; the empty imageDir then also stops the disk query
    // below.
    if (KpConfig* settings = KpConfig::instance()) {
        root = settings->rootDirectory();
        imageDir = QDir(KpConfig::optimizedImageDir()).absolutePath();
    }
    // The query is made for the folder of the optimized images, while the directory row shows the
    // root directory. One result, ok, decides over both disk rows, and a failure never shows the
    // zeros set above.
    const bool ok = !imageDir.isEmpty() && KpPlatformIndependent::getFreeTotalSpace(imageDir, total, free);

    KpApplicationConfig* config = KpApplicationConfig::instance();
    QString text = QStringLiteral("<qt>");
    text += tr2("Lumora ", "@Lumora ") + KpApplicationConfig::version() + QStringLiteral("<br><br>");
    text += tr2("Installed Plugins:<br>", "@Installierte Plugins:<br>");
    // Names from outside (the plug-ins' names, the data folder the customer chose) are shown as
    // they stand.
    const auto shown = [](const QString& value) { return KpPLUGIN::KpMessageText::escaped(value); };
    // The names are escaped one by one before they are joined; escaping the joined text would turn
    // the br separators into visible characters.
    QStringList plugins = KpPlugin::nameList();
    for (QString& name : plugins)
        name = shown(name);
    text += plugins.join(QStringLiteral("<br>")) + QStringLiteral("<br><br>");
    text += tr2("KeyAccount: ", "@KeyAccount: ") + shown(config ? config->keyAccount() : QString())
            + QStringLiteral("<br>");
    text += tr2("Distribution: ", "@Distribution: ") + shown(config ? config->distribution() : QString())
            + QStringLiteral("<br>");
    text += tr2("Operating System: ", "@Betriebssystem: ") + shown(KpPlatformIndependent::osName())
            + QStringLiteral("<br>");
    text += tr2("Data File Directory: ", "@Dateiverzeichnis: ") + shown(root) + QStringLiteral("<br>");
    // These figures need no escaping, since the two helpers return only digits, units or a fixed
    // word.
    text += tr2("HDD Size: ", "@Festplattengröße: ") + diskSizeText(ok, total) + QStringLiteral("<br>");
    text += tr2("Free HDD Space: ", "@Freier Festplattenspeicher: ") + freeSpaceText(ok, free)
            + QStringLiteral("</qt>");
    return text;
}

// The state is a parameter and is not read from the settings, so the caller must pass the value
// valid after any switch.
QString KpAboutBox::authorsText(bool debugOn)
{
    QString text = QStringLiteral("<qt><p>");
    text += tr2("The Lumora team, the partner labs and others.",
                "@Das Lumora-Team, die Partnerlabore und andere.");
    text += QStringLiteral("</p><p>");
    text += QStringLiteral("Debug: %1").arg(debugOn ? QStringLiteral("on") : QStringLiteral("off"));
    text += QStringLiteral("</p></qt>");
    return text;
}

void KpMainWindow::about()
{
    showInformation(programName(), KpAboutBox::aboutText());
}

// The text is built anew on each call, so the disk figures are those of the moment the box opens.
void KpMainWindow::config()
{
    showInformation(programName(), KpAboutBox::systemInformationText());
}

// Each call flips the stored mode and then reports it: if it was off, it is switched on and the
// box says "Debug: on". Without settings nothing changes and no box opens.
void KpMainWindow::godMode()
{
    KpConfig* settings = KpConfig::instance();
    if (!settings)
        return;
    // The new value is worked out once, before it is stored; the log line and the box use the same
    // value.
    const bool on = !settings->godMode();
    settings->setGodMode(on);
    qDebug() << "KpMainWindow::godMode --- INFO: developer mode" << (on ? "on" : "off");
    showInformation(tr2("The Authors.", "@Die Autoren."), KpAboutBox::authorsText(on));
}

// The pre tag keeps the line break and the indentation, which rich text would otherwise fold into
// single blanks.
void KpMainWindow::ee2()
{
    showInformation(QStringLiteral("http://www.catb.org/jargon/html/koans.html"),
                    QStringLiteral("<qt><pre>while (!coffee.isEmpty())\n"
                                   "    code.write(coffee.take());\n"
                                   "// the rest is debugging</pre></qt>"));
}
