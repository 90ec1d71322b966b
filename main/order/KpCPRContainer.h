#ifndef KPCPRCONTAINER_H
#define KPCPRCONTAINER_H

#include <QtCore/QDir>
#include <QtCore/QFileInfoList>
#include <QtCore/QString>

#include <functional>

class QImage;
class QProgressDialog;

// The working folder of a complex product inside the container folder of the data root
// (KpConfig::cprDir), and its archive file (".cpr").
//
// Archive: big-endian 32-bit fields: magic 0xA17B0001, version 1, the number N of entries;
// per entry its index, the path length L (UTF-8 bytes + 1), the path with a closing zero
// byte, the size S and S data bytes.  A file without the magic is the older ZIP form.
//
// An object names its folder only; destroying it never touches the folder.  An object whose
// folder would lie outside the container folder is invalid: it has an empty name and every
// operation on it does nothing and reports failure.  The container folder is the one of the
// moment the object was made: it keeps naming the same working folder when a core-API session
// makes another folder the container folder later.
class KpCPRContainer
{
public:
    // A new working folder under the first free name, with the "incomplete" warning.
    KpCPRContainer();
    // The existing working folder of that name (one path segment; otherwise invalid).
    explicit KpCPRContainer(const QString& name);
    // The existing working folder of that name in the folder given (the default container
    // folder for the lines of a saved cart).
    KpCPRContainer(const QString& name, const QString& folder);
    // The existing working folder given as a folder directly inside the container folder.
    explicit KpCPRContainer(const QDir& dir);
    // A new working folder under the first free name with a copy of the other's files.
    explicit KpCPRContainer(KpCPRContainer* other);
    virtual ~KpCPRContainer();

    bool isValid() const { return !myName.isEmpty(); }
    QString filename() const { return myName; }
    // The folder that holds the working folder (the container folder when it was made).
    QString folder() const { return myFolder; }
    QString path() const;
    QDir dir() const { return QDir(path()); }
    bool exists() const;

    // False (nothing changed) for a name that is not one path segment, or when a folder of
    // the new name exists, or when the folder cannot be renamed.
    bool rename(const QString& newName);
    // Deletes the working folder with its contents and empties the name.
    void remove();

    QString productID() const;
    QString copyFile() const;
    void writeCopyFile(const QString& path);
    // True when "warnings_incomplete.txt" is missing or empty.
    bool isComplete() const;
    // True when "warnings.txt" is not empty.
    bool hasWarnings() const;
    // "thumbnail.jpg" of the folder (owned by the caller), or null.
    QImage* thumbnail() const;

    float guessSize() const;
    static float guessSize(QDir folder);
    // "%1 MB" in decimal megabytes, empty below one megabyte.
    QString sizeInMBytes() const;

    // Writes the archive; the file is replaced only when it was written completely.
    bool save(const QString& fileName);
    // Asks for a file name and saves; with record the copy is announced and remembered in
    // "copyfile.txt".  The real result of the save.
    bool saveAs(bool record);
    // Copy the working folder's files to or from another folder; false when not every file
    // could be copied (a full disc).
    bool copyContentTo(const QDir& target);
    bool copyContentFrom(const QDir& source);

    // ---- class operations ----------------------------------------------------------------
    // Reads an archive into a new working folder; null on failure (a message was shown for
    // a damaged archive).  cancelled: no file name was given.
    static KpCPRContainer* load(bool& cancelled, const QString& fileName);
    static KpCPRContainer* load(bool& cancelled);
    static KpCPRContainer* loadZIP(const QString& fileName);
    // True when the name ends with ".cpr" in any case.
    static bool isCPR(const QString& fileName);
    // Deletes the working folder of that name (store clean-up).
    static void removeFile(const QString& name);
    static QString findFreeFile();
    // The one box for a product whose working folder could not be made (a container folder
    // that cannot be written, or a full disc): it names the folder and says what to do.
    static void tellFolderNotMade();
    // "cpr" in the data root: the container folder unless a core-API session chose another.
    static QString defaultContainerFolder();
    static QFileInfoList fileInfoListRecursive(QDir folder);
    static QString readLineFromFile(const QString& path);
    static QProgressDialog* showProgressBar(const QString& label);

    // The naming of new working folders: eight or more digits and ".cpr".  Names read from
    // files must have it.
    static bool isContainerName(const QString& name);
    // One path segment: not empty, not "." or "..", no "/" or "\", no control characters.
    static bool isSegmentName(const QString& name);
    // The relative path of an archive entry is usable: not absolute, no drive, no "..", no
    // empty part, no backslash, no control characters.
    static bool isSafeRelativePath(const QString& path);

    // The text of the last save or load error (empty after success).
    static QString lastError();

    // The file dialogs of saveAs and load: (save?, caption, folder, filter) -> chosen name.
    // Without a hook the platform's dialogs are used.  Tests set one.
    typedef std::function<QString(bool, const QString&, const QString&, const QString&)>
        FileNameQuery;
    static void setFileNameQuery(FileNameQuery query);

    // The number last tried for a new working-folder name; it only grows.
    static int currentnumber;

    static const quint32 magic = 0xA17B0001u;

private:
    static bool insideContainerFolder(const QString& path);
    static bool insideFolder(const QString& folder, const QString& path);
    static void removeFromFolder(const QString& folder, const QString& name);
    static QString containerFolder();
    static bool writeIncompleteWarning(const QString& folder);
    // Makes a new working folder under a free name and takes that name; false (and no name)
    // when the folder cannot be made.
    bool createFreshFolder();

    QString myFolder;
    QString myName;
};

#endif // KPCPRCONTAINER_H
