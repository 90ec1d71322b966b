#ifndef KPSAFETEXTBROWSER_H
#define KPSAFETEXTBROWSER_H

#include <QStringList>
#include <QTextBrowser>

// A read-only rich-text area for texts that come from outside the program (answers of the
// order server, master data, the lab's text files).  It opens no links by itself and loads
// only resources compiled into the program ("qrc:" and ":/") and local files below the
// folders it is allowed (none unless setAllowedFolders names some); remote addresses and
// other files give nothing, so a text cannot reach the network or the rest of the file
// system.  Local documents it loads are read as UTF-8, or as Latin-1 when they are not valid
// UTF-8.
class KpSafeTextBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit KpSafeTextBrowser(QWidget* parent = nullptr);

    QVariant loadResource(int type, const QUrl& name) override;

    // True for the compiled-in addresses (allowed in every browser).
    static bool isAllowedResource(const QUrl& name);
    // True for the addresses this browser loads: compiled-in ones and local files below one
    // of its allowed folders (relative names resolved against the shown document).
    bool allowsResource(const QUrl& name) const;

    // The folders whose files (documents and pictures) may be loaded; symbolic links and ".."
    // are resolved before the check.
    void setAllowedFolders(const QStringList& folders);
    QStringList allowedFolders() const { return myAllowedFolders; }

    // Hands every clicked link to the program's link opener (KpLumoraController::openLink),
    // which opens web and mail addresses only.
    void openLinksThroughController();

    // The text of a file's bytes: UTF-8, or Latin-1 when they are not valid UTF-8.
    static QString decodeText(const QByteArray& bytes);

private:
    // The local file a resource name stands for (empty when it is none or cannot be placed).
    QString localPathOf(const QUrl& name) const;
    // The resolved path of the local file a resource name stands for when it lies below one of
    // the allowed folders; empty otherwise.
    QString allowedLocalFile(const QUrl& name) const;

    QStringList myAllowedFolders;
};

#endif // KPSAFETEXTBROWSER_H
