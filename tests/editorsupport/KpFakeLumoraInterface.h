/*
 * Lets a test play the host: it fills the public fields, runs editor code against the object and
 * then reads the recorders. The overrides read the fields anew at each call, so a changed field
 * counts from the next call on. Plain queries such as language() or designID() leave no entry in
 * the log. No method here clears the recorders, so counts run from construction unless the test
 * empties the lists itself.
 */
#ifndef KPFAKELUMORAINTERFACE_H
#define KPFAKELUMORAINTERFACE_H

// A host interface for editor tests: answers from settable tables, records every call that
// changes something, and never shows anything.
//
//   KpFakeLumoraInterface host(tree.root());          // data root with Plugins/Kpfun/...
//   host.properties["5001"]["covertype"] = "1";
//   facade.setLumoraInterfaceReference(&host);
//   QCOMPARE(host.calls("abort"), 1);

#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>

#include "KpLumoraInterface.h"

class KpFakeLumoraInterface : public KpLumoraInterface
{
public:
    // dataRoot: the folder holding "Plugins"; pluginName: the plug-in's folder below it.
    explicit KpFakeLumoraInterface(const QString& dataRoot = QString(),
                                   const QString& pluginName = QStringLiteral("Kpfun"));

    // ---- switches and tables ----------------------------------------------------------------
    QString dataRoot;
    // Takes part in resourceDir() paths; the container folders do not depend on it.
    QString pluginName;
    QString languageCode = QStringLiteral("en");  // "de": TRANSLATE answers German
    QString countryCode = QStringLiteral("DE");
    QString keyAccount = QStringLiteral("demolab");
    QString qtLanguage = QStringLiteral("en");
    bool daemonMode = false;
    bool sound = false;
    // Reaches the editor through preference(), which ignores the case of the key.
    bool godmode = false;
    // What save() answers; nothing is written in either case.
    bool saveAnswer = true;
    // Counts only while unzipper is empty. Nothing is unpacked then, so a test that needs the
    // files must set unzipper.
    bool unzipAnswer = true;
    // When set, unzip unpacks through it (and answers what it answers).
    std::function<bool(const QString& zipFile, const QString& targetFolder)> unzipper;
    bool editImageAnswer = false;
    int design = 1;
    double unitFactor = 2.54;
    // product ID -> properties (getProductPluginProperties)
    QMap<QString, QMap<QString, QString>> properties;
    // product ID -> standard product files (pathsOfStandardProductFileResearch)
    QMap<QString, QStringList> standardFiles;
    // Full names by product ID; an ID without an entry is answered with the ID itself.
    QMap<QString, QString> productNames;
    // Folder of the complex-product containers (copyCPRContainer, createCPRTemplate);
    // dataRoot + "/containers" unless set.
    QString containerRoot;

    // ---- recorders ----------------------------------------------------------------------------
    // Every call by operation name, with its arguments joined by "|".
    QStringList log;
    int calls(const QString& operation) const;
    // The arguments of each call in call order, still joined by the bar: "abort|true" gives
    // "true".
    QStringList argumentsOf(const QString& operation) const;
    QStringList shownMessages;      // "title|text"
    QStringList removedPaths;       // removeDirWithContent
    // Filled by modifyImageUsageQuantity(), which is recorded here and not in the log.
    QStringList usageAdded, usageRemoved;
    QList<bool> aborts;             // the keep flag of every abort

    // ---- the interface ------------------------------------------------------------------------
    bool setInterfaceReference(QObject* instance) override;
    int exec(int argc, char** argv, char** envp) override;
    void emitVolumeChanged() override;
    QPushButton* createButton(const QString& name, QWidget* parent, const char* objectName,
                              bool flag) override;
    // The name becomes the button's object name, not its text, so a test can find the button by
    // it.
    QPushButton* createToolWithEnabler(const QString& name, const QString& toolTip,
                                       QObject* receiver, const char* slot, QObject* enabler,
                                       const char* enablingSignal, QWidget* parent) override;
    bool showMessage(const QString& title, const QString& text) override;
    // The caller owns the pixmap, a new one for each call.
    QPixmap* loadIcon(const QString& name) override;
    void abort(bool keep) override;
    QString resourceDir(const QString& file) override;
    void copyCPRContainer(const QDir& from, const QString& productFolder) override;
    void configureWidgetColors(QWidget* widget, QDomElement* style) override;
    int designID() override;
    QString qtlanguage() override;
    double unitConversionFactor() override;
    QImage* loadImage(const QString& path) override;
    bool editImage(QImage* image) override;
    bool optimizeImage(QImage* image) override;
    // An unknown ID gives an empty map and is not added to the table.
    QMap<QString, QString> getProductPluginProperties(QString productID) override;
    QStringList getProductIDsForPropertyVariation(const QString& productID,
                                                  const QString& property) override;
    void setProductID(const QString& productID) override;
    // A key other than "godmode" gives an invalid QVariant, which reads as false or as an empty
    // string.
    QVariant preference(const QString& key) override;
    // Only productID and name decide the answer; the other parameters are ignored.
    QStringList pathsOfStandardProductFileResearch(const QString& productID,
                                                   const QList<QDir>& folders,
                                                   const QString& name, bool flag,
                                                   const QStringList& list) override;
    QString fullProductName(const QString& productID) override;
    void createCPRTemplate(const QString& productFolder, const QDir& target) override;
    bool autoOptimizeImage(QImage* image) override;
    QString TRANSLATE(const QString& text) override;
    // German is chosen only when languageCode is exactly "de"; "de_DE" gets the English text.
    QString TRANSLATE(const QString& english, const QString& german) override;
    bool soundEffects() override;
    bool unzip(const QString& zipFile, const QString& targetFolder) override;
    QString language() override;
    QString country() override;
    QString keyaccount() override;
    void setImageUsageQuantity(const QStringList& pictures, const QString& text) override;
    void modifyImageUsageQuantity(const QStringList& added, const QStringList& removed) override;
    bool save(const QDir& folder, bool flag) override;
    QIcon createIcon(const QString& name) override;
    // Answers null, unlike loadIcon(), so callers must cope with a missing pixmap.
    QPixmap* createPixmap(const QString& name) override;
    bool inDeamonMode() override;
    // Records the path as given, even when it lies outside the data root and nothing is removed.
    void removeDirWithContent(const QString& path) override;
    void bugReport() override;

private:
    // A bar inside an argument is not escaped, so tests should compare such an entry whole instead
    // of splitting it.
    void record(const QString& operation, const QStringList& arguments = QStringList());
};

#endif // KPFAKELUMORAINTERFACE_H
