#ifndef KPHTTPDOWNLOAD_H
#define KPHTTPDOWNLOAD_H

#include <QtCore/QByteArray>
#include <QtCore/QFileInfo>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

class QNetworkAccessManager;
class QProgressDialog;
class QTimer;

namespace KpPLUGIN {

// Fetches one URL into one file and blocks its caller (running a local event loop) until the
// transfer is over, with a progress dialog meanwhile.  Used for theme and resource packages;
// compiled into the main library and the editor plug-in.
//
// Rules: https (certificate verified), plain http only to this computer; redirects from the
// Location header only, to https or the same host, never from https to http, at most three in
// the object's life; success only for a 2xx answer with a body.  The body goes into
// "<file>.part" and replaces the file only after success and the check sum (when one is
// expected), so a failed download keeps the previous file.  30 s without progress end it.
class KpHTTPDownload : public QObject
{
    Q_OBJECT

public:
    explicit KpHTTPDownload(QObject* parent = nullptr);
    ~KpHTTPDownload() override;

    // Downloads url (path and query) into fileName; true when the file now holds the answer.
    bool get(QString& url, const QString& fileName);
    // Builds and shows the progress dialog (used by the constructor).
    QProgressDialog* progressDialog(const QString& label);

    // The SHA-256 (hex) the next download must have; a "#sha256=<hex>" fragment of the URL
    // does the same.
    void setExpectedChecksum(const QByteArray& sha256Hex);
    // The target's file information after get() (caching off).
    QFileInfo fileInfo() const { return myFileInfo; }
    int redirectCount() const { return myRedirectCount; }
    // HTTP status of the last answer (0 when none came).
    int lastStatus() const { return myLastStatus; }

    // Maximum number of redirects one object follows.
    static constexpr int maxRedirects = 3;
    // Milliseconds without progress after which a download ends (tests shorten it).
    static void setInactivityTimeout(int milliseconds);
    // Extra certificate authority for https (the lab's own; PEM file), asked at each download.
    static void setCaFileProvider(std::function<QString()> provider);

public slots:
    void stateChanged(int state);
    void requestDone(int id, bool error);
    void updateDataReadProgress(qint64 done, qint64 total);

private:
    QNetworkAccessManager* myManager; // null when Qt Network cannot be loaded
    QString myLoadError;
    QUrl myUrl;
    QProgressDialog* myDialog = nullptr;
    int myRequestId = 0;
    QFileInfo myFileInfo;
    int myRedirectCount = 0;
    QTimer* myTimer;
    QByteArray myExpectedChecksum;
    int myLastStatus = 0;
};

} // namespace KpPLUGIN

#endif // KPHTTPDOWNLOAD_H
