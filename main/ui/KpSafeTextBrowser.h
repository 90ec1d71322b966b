#ifndef KPSAFETEXTBROWSER_H
#define KPSAFETEXTBROWSER_H

#include <QTextBrowser>

// A read-only rich-text area for texts that come from outside the program (answers of the
// order server, master data).  It opens no links by itself and loads only resources compiled
// into the program ("qrc:" and ":/"); remote addresses, "file:" addresses and relative names
// give nothing, so a text cannot reach the network or the file system.
class KpSafeTextBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit KpSafeTextBrowser(QWidget* parent = nullptr);

    QVariant loadResource(int type, const QUrl& name) override;

    // True for the addresses the browser loads.
    static bool isAllowedResource(const QUrl& name);
};

#endif // KPSAFETEXTBROWSER_H
