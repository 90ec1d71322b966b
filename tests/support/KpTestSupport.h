#ifndef KPTESTSUPPORT_H
#define KPTESTSUPPORT_H

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QColor;
class QSize;
class KpProductList;

// Helpers the tests of every area share: files in a scratch folder that lives as long as the
// test program, fixture files, application configurations written for a test, a throw-away
// home and installation, the catalogue read from a text, and message boxes that are answered
// and recorded.
namespace KpTestSupport {

// ---- the screen -------------------------------------------------------------------------
// Called before the application object is made (a test's initMain): the test's offscreen
// screen is width x height pixels at the logical resolution given, instead of the platform's
// 800 x 800 at 96.
void useOffscreenScreen(int width, int height, int logicalDpi = 96);

// ---- files ------------------------------------------------------------------------------
// The path of a name in the scratch folder (the folder itself for an empty name); nothing is
// created.
QString scratchPath(const QString& name = QString());
// Writes the bytes into the file, creating its folder; false when they could not be written.
bool writeFile(const QString& path, const QByteArray& bytes);
// The file's bytes (its text as UTF-8); empty when it cannot be read.
QByteArray readFile(const QString& path);
QString readText(const QString& path);
// The path of a file below the fixture folder ("cart/config.xml").
QString fixturePath(const QString& relativePath);
// The text of a fixture file; stops the test program when it is missing.
QString fixtureText(const QString& relativePath);
// A one-colour JPEG of that size; false when it could not be written.
bool writeJpeg(const QString& path, const QSize& size, const QColor& colour, int quality = -1);
// Damages a file the program relies on, as named: "zero" (cut to 0 bytes), "half" (cut to
// half), "same size" (another picture, a JPEG of another colour padded to the file's size),
// "folder" (an empty folder in its place: unreadable as a file, also for root), "filled folder"
// (a folder holding a file in its place: nothing can be written there, also for root), "gone".
// False when it could not be done.
bool damageFile(const QString& path, const QString& how);
// The damages of damageFile that leave something in the file's place.
QStringList fileDamages();
// Makes a picture's original file "kept" (nothing done), "gone" or "changed" (another picture
// in its place, of the same size when it can be). False when it could not be done.
bool changeOriginal(const QString& path, const QString& state);

// One entry of a test archive; a link entry is marked as a Unix symbolic link to its data.
struct ZipEntry
{
    QByteArray name;
    QByteArray data;
    bool link = false;
    bool utf8 = false;   // the name carries the UTF-8 flag
};
// Writes a ZIP archive with the entries (a name ending in "/" is a folder); false on failure.
bool writeZip(const QString& path, const QList<ZipEntry>& entries);

// ---- configuration ----------------------------------------------------------------------
// Writes the configuration text to a new file in the scratch folder and makes it the current
// application configuration.
void useApplicationConfig(const QString& xml);
// The configuration text with the extra elements put in before the closing "</configuration>";
// an extra element replaces the configuration's own of the same name.
QString withElements(const QString& xml, const QString& extraElements);
// The elements every test lab configuration has: name, key account, desktop distribution,
// cart layout 1, program modes and the album.
QMap<QString, QString> testLabElements();
// An "applicationConfig" document of the elements (null values are left out).
QByteArray applicationConfigDocument(const QMap<QString, QString>& elements);
// Writes the test lab's elements, overridden and extended by these, as the document at path and
// makes it the current application configuration.
void useTestLabConfig(const QString& path, const QMap<QString, QString>& elements);

// ---- installation and home ----------------------------------------------------------------
// Points the installation root at the folder (back to the program's own for an empty one) and
// forgets the resource folder found before.
void useInstallRoot(const QString& root);
// A throw-away home below base: HOME ("base/home", with its picture folder), the settings store
// ("base/xdg-config"), the volumes folder ("base/volumes") and the installation root
// ("base/install").
void useTestHome(const QString& base);
// Forgets the user settings object (it is left alive, as the program does) and the country
// and program name it kept.
void forgetSettings();
// A throw-away home below base (useTestHome) whose installation holds the settings fixture as
// its configuration ("install/Resources/config/default.xml", made current), English as the
// source language and no settings kept. False when the configuration cannot be written.
bool useTestInstallation(const QString& base);

// ---- data root and catalogue --------------------------------------------------------------
// The path of a file in the data root's configuration folder.
QString configPath(const QString& name);
// Copies the file into the configuration folder under that name, writable by its owner.
bool installConfigFile(const QString& source, const QString& asName);
// Forgets the catalogue, installs the text as "productlist.xml" and reads it.
KpProductList* readCatalogue(const QString& xml);
// Reads the demo lab's price list as it is after an earlier order of its print 1001: without
// that print, or (listed) naming it without selling it any more.
KpProductList* readCatalogueWithout1001(bool listed);
// Downloads the master data (catalogue and the other lists) from the configured order server in
// a session of its own into the configuration folder, and forgets the catalogue read before.
// On failure false, with the client's error text in *error.
bool downloadMasterData(QString* error = nullptr);

// ---- message boxes ------------------------------------------------------------------------
// Every box shown is recorded as "text|informative text" and answered with the button (or
// the first button with the text).
void answerBoxes(QMessageBox::StandardButton button = QMessageBox::Ok);
void answerBoxesWithText(const QString& text);
QStringList& boxTexts();
// The box ("title|text") with which the cart stops preparing an order for lack of room in the
// data folder, where `freeMegabytes` (millions of bytes) are free.
QString noDiscSpaceBox(int freeMegabytes);
// The boxes recorded but the demo order server's note on a price that differs from the
// program's ("Different price."), which it gives by its own pricing rules.
QStringList boxTextsButPriceNotes();

// ---- log ----------------------------------------------------------------------------------
// Records the text of every log message while it lives (and passes each on).
class LogRecorder
{
public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;
    QStringList lines;
};

} // namespace KpTestSupport

#endif // KPTESTSUPPORT_H
