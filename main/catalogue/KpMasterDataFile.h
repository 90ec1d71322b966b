#ifndef KPMASTERDATAFILE_H
#define KPMASTERDATAFILE_H

#include <QString>
#include <QStringList>

class QDomDocument;
class QDomElement;
class QDomNode;

// Shared reading rules of the lab's master-data files (countries, card types, delivery
// methods, stores, group sets).
//
// Every list takes its content node as the document element when that is named "content",
// else the document element's child "content"; it reads one entry per child of the content
// node and a field as the text of a named child element (missing: empty text or 0).
class KpMasterDataFile
{
public:
    enum ReadResult { Read, NotOpened, Malformed };

    // The file of that name in the data root's configuration folder.  Before the user
    // settings exist (and only when allowed) the installation's copy found by the resource
    // lookup is taken instead.
    static QString path(const QString& name, bool resourceLookupBeforeSettings = false);

    // Opens and parses the file.  A file that cannot be opened and one that is not
    // well-formed XML are told apart; a parse error writes one warning line.
    static ReadResult read(const QString& path, QDomDocument& document, const char* who);

    // The content node of a document element (see above); null when there is none.
    static QDomElement contentNode(const QDomElement& documentElement);

    // Text of the first child element of that name; empty text when it is missing.
    static QString field(const QDomNode& entry, const QString& name);
    // The same read as a decimal integer; 0 when missing or not a number.
    static int intField(const QDomNode& entry, const QString& name);

    // The files that one master-data answer of the order server rewrites together.
    static QStringList downloadedNames();

private:
    KpMasterDataFile() = delete;
};

// The downloaded master-data files as they were before a download (each one kept beside it
// as "<name>.previous"), so that downloaded data that must be refused are taken back as a
// whole: the files belong together (a product list names the delivery methods it is sold
// with).  Copies not restored are removed when the object goes.
class KpMasterDataBackup
{
public:
    KpMasterDataBackup();
    ~KpMasterDataBackup();
    KpMasterDataBackup(const KpMasterDataBackup&) = delete;
    KpMasterDataBackup& operator=(const KpMasterDataBackup&) = delete;

    // Puts every file back as it was; a file that did not exist before is removed again.
    // False (with a warning) when one of them could not be put back.
    bool restore();

private:
    QStringList myPaths;    // the files
    QList<bool> myExisted;  // whether each existed before
    QList<bool> myKept;     // whether its copy was made
};

#endif // KPMASTERDATAFILE_H
