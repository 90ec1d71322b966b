/*
 * Answers the editor's host calls with canned values and keeps a text log of what was asked. A
 * method that logs calls record() before it does its work, so the log keeps call order and holds
 * an entry even when the work then does nothing. argumentsOf() searches that log, and calls()
 * counts what it finds. Changes on disk come from the two container copies, removal below the data
 * root and whatever a test's unzipper does. The two copies mirror each other and must agree on the
 * containers' root, or a stored product is not found again.
 */
#include "KpFakeLumoraInterface.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtXml/QDomElement>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QPushButton>

#include "KpEditorTestSupport.h"  // copyFolder

KpFakeLumoraInterface::KpFakeLumoraInterface(const QString& root, const QString& name)
    : dataRoot(root), pluginName(name)
{
}

// An entry reads "showMessage|Title|Text", or just "exec" without arguments. A list holding one
// empty string is not empty, so it still gives the bar, as in "loadIcon|". A bar inside an
// argument is not escaped, so such an entry cannot be split back reliably.
void KpFakeLumoraInterface::record(const QString& operation, const QStringList& arguments)
{
    log << (arguments.isEmpty() ? operation
                                : operation + QLatin1Char('|') + arguments.join(QLatin1Char('|')));
}

int KpFakeLumoraInterface::calls(const QString& operation) const
{
    // Works because argumentsOf() adds one element per matching entry, an empty one where the call
    // had no arguments.
    return argumentsOf(operation).size();
}

QStringList KpFakeLumoraInterface::argumentsOf(const QString& operation) const
{
    QStringList found;
    for (const QString& entry : log) {
        // The name must match whole or be followed by the bar; a bare prefix test would let "load"
        // also find "loadIcon|x" and "loadImage|y".
        if (entry == operation)
            found << QString();
        else if (entry.startsWith(operation + QLatin1Char('|')))
            found << entry.mid(operation.length() + 1);
    }
    // Entries come back in call order with the name and its bar cut off: "abort|true" is cut at 5
    // + 1 = 6 and leaves "true".
    return found;
}

bool KpFakeLumoraInterface::setInterfaceReference(QObject*)
{
    record(QStringLiteral("setInterfaceReference"));
    return true;
}

int KpFakeLumoraInterface::exec(int, char**, char**)
{
    // Returns at once; no event loop is started.
    record(QStringLiteral("exec"));
    return 0;
}

void KpFakeLumoraInterface::emitVolumeChanged()
{
    record(QStringLiteral("emitVolumeChanged"));
}

QPushButton* KpFakeLumoraInterface::createButton(const QString& name, QWidget* parent,
                                                 const char* objectName, bool)
{
    record(QStringLiteral("createButton"), {name, QLatin1String(objectName)});
    // The parent owns the button; with a null parent the caller has to delete it.
    auto* button = new QPushButton(name, parent);
    button->setObjectName(QLatin1String(objectName));
    return button;
}

QPushButton* KpFakeLumoraInterface::createToolWithEnabler(const QString& name,
                                                          const QString& toolTip,
                                                          QObject* receiver, const char* slot,
                                                          QObject* enabler,
                                                          const char* enablingSignal,
                                                          QWidget* parent)
{
    record(QStringLiteral("createToolWithEnabler"), {name, toolTip});
    auto* button = new QPushButton(parent);
    // The name goes into the object name, not onto the button, so a test can look the button up
    // with findChild.
    button->setObjectName(name);
    button->setToolTip(toolTip);
    // The connections are made by text, so slot and enablingSignal must come from the SLOT and
    // SIGNAL macros. Either pair may be null, which leaves that connection out. The enabling
    // signal has to carry a bool, and until it first fires the button keeps its initial enabled
    // state.
    if (receiver && slot)
        QObject::connect(button, SIGNAL(clicked()), receiver, slot);
    if (enabler && enablingSignal)
        QObject::connect(enabler, enablingSignal, button, SLOT(setEnabled(bool)));
    return button;
}

bool KpFakeLumoraInterface::showMessage(const QString& title, const QString& text)
{
    record(QStringLiteral("showMessage"), {title, text});
    shownMessages << title + QLatin1Char('|') + text;
    return true;
}

QPixmap* KpFakeLumoraInterface::loadIcon(const QString& name)
{
    record(QStringLiteral("loadIcon"), {name});
    // A fresh grey pixmap for each call, which the caller must delete.
    auto* pixmap = new QPixmap(16, 16);
    pixmap->fill(Qt::gray);
    return pixmap;
}

void KpFakeLumoraInterface::abort(bool keep)
{
    // Only recorded: control returns to the caller, so the code under test runs on after an abort.
    record(QStringLiteral("abort"), {keep ? QStringLiteral("true") : QStringLiteral("false")});
    aborts << keep;
}

QString KpFakeLumoraInterface::resourceDir(const QString& file)
{
    // With the root "/tmp/t" and the plug-in "Kpfun", "config/default.xml" becomes
    // "/tmp/t/Plugins/Kpfun/Resources/config/default.xml". An empty file name gives the folder
    // with a trailing slash. Whether the path exists is not checked.
    return dataRoot + QStringLiteral("/Plugins/") + pluginName + QStringLiteral("/Resources/") +
           file;
}

void KpFakeLumoraInterface::copyCPRContainer(const QDir& from, const QString& productFolder)
{
    // The absolute path is logged, so the entry does not depend on how the caller wrote a relative
    // folder.
    record(QStringLiteral("copyCPRContainer"), {from.absolutePath(), productFolder});
    const QString root =
        containerRoot.isEmpty() ? dataRoot + QStringLiteral("/containers") : containerRoot;
    // Copies into the containers: with the data root "/tmp/t" and no containerRoot, the product
    // folder "book" lands in "/tmp/t/containers/book".
    KpEditorTestSupport::copyFolder(from.absolutePath(), root + QLatin1Char('/') + productFolder);
}

void KpFakeLumoraInterface::configureWidgetColors(QWidget*, QDomElement* style)
{
    // The style is known in the log by its "name" attribute; a null style is allowed and logs an
    // empty argument.
    record(QStringLiteral("configureWidgetColors"),
           {style ? style->attribute(QStringLiteral("name")) : QString()});
}

int KpFakeLumoraInterface::designID()
{
    return design;
}

QString KpFakeLumoraInterface::qtlanguage()
{
    return qtLanguage;
}

double KpFakeLumoraInterface::unitConversionFactor()
{
    return unitFactor;
}

QImage* KpFakeLumoraInterface::loadImage(const QString& path)
{
    record(QStringLiteral("loadImage"), {path});
    // An unreadable file gives a null QImage, not a null pointer, so callers have to test
    // isNull(). The caller owns the image.
    return new QImage(path);
}

bool KpFakeLumoraInterface::editImage(QImage*)
{
    record(QStringLiteral("editImage"));
    return editImageAnswer;
}

bool KpFakeLumoraInterface::optimizeImage(QImage*)
{
    return false;
}

QMap<QString, QString> KpFakeLumoraInterface::getProductPluginProperties(QString productID)
{
    // An unknown ID gives an empty map, and value() does not add the ID to the table as operator[]
    // would.
    return properties.value(productID);
}

QStringList KpFakeLumoraInterface::getProductIDsForPropertyVariation(const QString& productID,
                                                                     const QString& property)
{
    record(QStringLiteral("getProductIDsForPropertyVariation"), {productID, property});
    QStringList ids;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        // Only the presence of the property counts; one with an empty value matches too. The IDs
        // come out in the map's string order, so "1000" stands before "999".
        if (it.value().contains(property))
            ids << it.key();
    }
    return ids;
}

void KpFakeLumoraInterface::setProductID(const QString& productID)
{
    record(QStringLiteral("setProductID"), {productID});
}

QVariant KpFakeLumoraInterface::preference(const QString& key)
{
    if (key.compare(QLatin1String("godmode"), Qt::CaseInsensitive) == 0)
        return godmode;
    // An invalid QVariant stands for a preference that is not set; it reads as false or an empty
    // string.
    return QVariant();
}

QStringList KpFakeLumoraInterface::pathsOfStandardProductFileResearch(
    const QString& productID, const QList<QDir>&, const QString& name, bool, const QStringList&)
{
    record(QStringLiteral("pathsOfStandardProductFileResearch"), {productID, name});
    // The key is the ID directly followed by the name: "5001" and "cover.pdf" look up
    // standardFiles["5001cover.pdf"]. The other parameters have no influence.
    return standardFiles.value(productID + name);
}

QString KpFakeLumoraInterface::fullProductName(const QString& productID)
{
    return productNames.value(productID, productID);
}

void KpFakeLumoraInterface::createCPRTemplate(const QString& productFolder, const QDir& target)
{
    record(QStringLiteral("createCPRTemplate"), {productFolder, target.absolutePath()});
    const QString root =
        containerRoot.isEmpty() ? dataRoot + QStringLiteral("/containers") : containerRoot;
    // The opposite direction of copyCPRContainer: out of the containers into the target.
    KpEditorTestSupport::copyFolder(root + QLatin1Char('/') + productFolder, target.absolutePath());
}

bool KpFakeLumoraInterface::autoOptimizeImage(QImage*)
{
    return false;
}

QString KpFakeLumoraInterface::TRANSLATE(const QString& text)
{
    // With the same text for both languages, German still loses a leading "@" while English keeps
    // it.
    return TRANSLATE(text, text);
}

QString KpFakeLumoraInterface::TRANSLATE(const QString& english, const QString& german)
{
    if (languageCode != QLatin1String("de"))
        return english;
    // Only one "@" is dropped: "@@x" becomes "@x". An empty German text stays empty; there is no
    // fallback to English.
    return german.startsWith(QLatin1Char('@')) ? german.mid(1) : german;
}

bool KpFakeLumoraInterface::soundEffects()
{
    return sound;
}

bool KpFakeLumoraInterface::unzip(const QString& zipFile, const QString& targetFolder)
{
    record(QStringLiteral("unzip"), {zipFile, targetFolder});
    // Without an unzipper nothing is unpacked, and the answer alone pretends success or failure.
    return unzipper ? unzipper(zipFile, targetFolder) : unzipAnswer;
}

QString KpFakeLumoraInterface::language()
{
    return languageCode;
}

QString KpFakeLumoraInterface::country()
{
    return countryCode;
}

QString KpFakeLumoraInterface::keyaccount()
{
    return keyAccount;
}

void KpFakeLumoraInterface::setImageUsageQuantity(const QStringList& pictures,
                                                  const QString& text)
{
    // The pictures are joined with commas so that they fill one argument: "a.jpg,b.jpg|text".
    record(QStringLiteral("setImageUsageQuantity"), {pictures.join(QLatin1Char(',')), text});
}

void KpFakeLumoraInterface::modifyImageUsageQuantity(const QStringList& added,
                                                     const QStringList& removed)
{
    // Appends the single names, so the borders between calls are lost. This call goes to these two
    // lists and not to the log.
    usageAdded << added;
    usageRemoved << removed;
}

bool KpFakeLumoraInterface::save(const QDir& folder, bool flag)
{
    record(QStringLiteral("save"),
           {folder.absolutePath(), flag ? QStringLiteral("true") : QStringLiteral("false")});
    return saveAnswer;
}

QIcon KpFakeLumoraInterface::createIcon(const QString& name)
{
    record(QStringLiteral("createIcon"), {name});
    return QIcon();
}

QPixmap* KpFakeLumoraInterface::createPixmap(const QString& name)
{
    record(QStringLiteral("createPixmap"), {name});
    // Unlike loadIcon, this answers null, so callers must cope with a missing pixmap.
    return nullptr;
}

bool KpFakeLumoraInterface::inDeamonMode()
{
    return daemonMode;
}

void KpFakeLumoraInterface::removeDirWithContent(const QString& path)
{
    record(QStringLiteral("removeDirWithContent"), {path});
    removedPaths << path;
    // Like the host: only below the data root.
    const QString root = QFileInfo(dataRoot).canonicalFilePath();
    // Canonical paths resolve links and "..", so a path cannot lead out of the root unnoticed. A
    // path that does not exist gives an empty string and ends at the next test.
    const QString target = QFileInfo(path).canonicalFilePath();
    // An empty root must stop here, since the prefix would shrink to "/" and match any absolute
    // Unix path. The added slash keeps "/tmp/ab" from passing as part of "/tmp/a", and also spares
    // the root itself.
    if (root.isEmpty() || !target.startsWith(root + QLatin1Char('/')))
        return;
    // A link to a folder is removed as a link, and the folder it points to keeps its content.
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

void KpFakeLumoraInterface::bugReport()
{
    record(QStringLiteral("bugReport"));
}
