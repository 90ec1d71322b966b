#ifndef KPCDORDERCOLLECTOR_H
#define KPCDORDERCOLLECTOR_H

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

#include "KpImage.h"

class KpOrder;
class KpOrderItem;
class KpOrderVARNXMLBuilder;
class KpProductPluginInterface;

// Where a CD order shows how far the collection has come.
class KpProgressDisplay
{
public:
    virtual ~KpProgressDisplay();
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressText(QString text) = 0;
    virtual void setProgress(int value) = 0;
};

// Collects a CD order into its order folder for both CD wizards: the order XML "varn_ord.xml",
// the picture copies and the order files of complex products, side by side.  Each run makes a
// folder of its own ("CD_yyyy-MM-dd" in the CD image folder, else with "_2", "_3", ...), readable
// by the owner only since the order document holds payment data.  Each complex product writes
// its files into a fresh folder, so that only its own files are copied for it.
//
// A failed collection is reported by a box; a file that could not be put into the folder, or a
// full disc (NoDiscSpace: the one disc box), leaves nothing of the attempt in the folder.  The
// caller tells the outcomes apart by the list and by failure().
class KpCDOrderCollector
{
    Q_DECLARE_TR_FUNCTIONS(KpCDOrderCollector)
public:
    // OrderDocumentRefused: the order document cannot be built for this cart (a product or its
    // plug-in is missing, a negative amount); nothing was written.
    // ProductNotMade: a product editor made no order files without a word of its own (or could
    // not be loaded); the box that names the line was shown.
    enum Failure { NoFailure, FolderFailed, OrderFileFailed, CopyFailed, OrderFilesRefused, OrderDocumentRefused,
                   NoDiscSpace, ProductNotMade };

    explicit KpCDOrderCollector(KpOrder* order);
    ~KpCDOrderCollector();

    // The translated name of the disc image ("pictureorder.dmg" / "Bildbestellung.dmg").
    static QString imageName();
    // The folder of the order folders and the image (created when missing).
    static QString cdImageDirectory();
    // Where this run writes its disc image: the given name in the CD image folder, or, when a
    // file of that name is there already (the image of an earlier order, maybe not yet burnt),
    // the same name with "_2", "_3", ... before its suffix.  Chosen once per run, so a second
    // try of the same run writes over its own image only.
    QString imagePath(const QString& name);
    // The path imagePath would choose now, without choosing it (for the texts shown before).
    QString nextImagePath(const QString& name) const;

    QString sourceDir() const { return mySourceDir; }
    // A new order folder for this run; false when it cannot be made.
    bool makeSourceDir();
    // Writes the order folder: the names written, "varn_ord.xml" first; an empty list after a
    // failure that was reported; the one entry "abord_on_error" when a product plug-in could not
    // be loaded or refused its order files (its message in pluginMessage(); told by the editor,
    // or, where it said nothing, in the collector's box).
    QStringList prepareCDBurn(KpProgressDisplay* display);
    // Removes the listed names from the order folder, then the folder when it is empty, the
    // image with removeImage, and the pictures nothing uses any more.
    void cleanupAfterBurn(const QStringList& files, bool removeImage);
    // The "Write Error" box for a file of the order folder (empty: the folder itself); the
    // classic wizard's text has no blank between the file and the reason.
    void writeFileFailed(const QString& file);
    void writeFileFailed(const QString& file, bool blankBeforeReason);
    // The classic wizard's "Write Error" text has no blank before the reason.
    void setBlankBeforeReason(bool on) { myBlankBeforeReason = on; }
    // The order folder of a run.
    void setSourceDir(const QString& folder) { mySourceDir = folder; }

    Failure failure() const { return myFailure; }
    // Builds the order document without writing anything; on refusal shows the reason
    // (bilingual, in one box) and answers false.
    bool checkOrderDocument();
    QString pluginMessage() const { return myPluginMessage; }

    // How a product plug-in is loaded (tests); an empty loader restores the plug-in manager.
    using PluginLoader = std::function<KpProductPluginInterface*(const QString& name, int version)>;
    static void setPluginLoader(PluginLoader loader);
    static KpProductPluginInterface* loadPlugin(const QString& name, int version);

private:
    bool copyIntoFolder(const QString& source, QStringList& files,
                        const QString& nameOnDisc = QString());
    // The box that names why the order document cannot be built.
    void orderDocumentRefused(const KpOrderVARNXMLBuilder& document);
    // Removes what a failed attempt wrote (the order document holds payment data) and its folder.
    void discardFolder(const QStringList& files);
    // Whether the file of a line cannot be put on the disc for itself (its copy missing or
    // unreadable, or its name taken by another file of the order), whatever room there is.
    bool copyCannotBeMade(const QString& source, const QString& nameOnDisc) const;
    // The box of a file of a line that could not be put into the order folder: which file of
    // which line, and why (its copy missing, a second file of that name, a folder that does not
    // take it).
    void lineNotCopied(int line, const KpOrderItem* item, const QString& source, const QString& nameOnDisc);
    // The box of a line whose picture's copy could not be made at copyPath: which line, why,
    // and what to do.
    void copyNotMade(int line, const KpOrderItem* item, const KpImagePtr& picture, const QString& copyPath);
    // The box of a line whose product editor made no order files without a word of its own
    // (or could not be loaded): which line, why, and what to do.
    void productNotMade(int line, const KpOrderItem* item, bool editorLoaded);
    // Too little free space where the order is put together for the disc (the desktop) or
    // where its copies are made (the data folder): the one disc box names that folder and
    // what to do, and true is answered.
    enum Place { OnTheDesktop, InTheDataFolder };
    bool tellWhenTheDiscIsFull(Place place);

    KpOrder* myOrder;
    QString mySourceDir;
    QString myImagePath;
    Failure myFailure = NoFailure;
    bool myBlankBeforeReason = true;
    QString myPluginMessage;
    // Collected name -> the file it was copied from.
    QHash<QString, QString> myCollected;
};

#endif // KPCDORDERCOLLECTOR_H
