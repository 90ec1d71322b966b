#ifndef KPSOAPCOMPAT_H
#define KPSOAPCOMPAT_H

#include <QByteArray>
#include <QList>
#include <QString>

struct soap;

// What every caller of the order-server call stubs (varn::soap_call_varn__<operation>) needs on
// its SOAP context, kept in one place: the namespace table and string modes the stubs rely on,
// verified TLS, request texts copied into the context, fault texts without message bodies, and
// the DIME hooks that stream picture uploads from files and plug-in downloads into files.
//
// All functions work on the given context only; a context serves one thread at a time.
class KpSoapCompat
{
public:
    // Namespace table of the order server, UTF-8 strings in and out, none of the strict, tree,
    // graph or nil modes.
    static void prepareOrderServerContext(struct soap *soap);
    // The same for the account service's call stubs (sile::soap_call_zeffsile__<operation>):
    // its namespace table sile_namespaces on the shared context.
    static void prepareAccountServiceContext(struct soap *soap);

    // Sends and receives on the context's plain sockets with MSG_NOSIGNAL: a write to a
    // connection the peer has closed fails with the runtime's end-of-file error instead of
    // raising SIGPIPE, which would end the process.  (TLS connections write through OpenSSL,
    // which does not take the flag: the program ignores SIGPIPE from its start for those.)
    static void sendWithoutBrokenPipeSignal(struct soap *soap);

    // Verifies the server's certificate and host name for https endpoints against the system's
    // CA folder plus an optional CA file (test servers).  Never switched off.  Returns false
    // (context error set) when the TLS context cannot be set up.
    static bool setupTlsClient(struct soap *soap, const QString &caFile = QString());

    // A copy of the text (UTF-8) owned by the context; null for a null QString, "" for an empty
    // one.  Every request text goes through this, so no two members share a buffer by accident
    // (shared buffers would be written as multi-references).
    static char *text(struct soap *soap, const QString &value);
    static char *text(struct soap *soap, const char *value);

    // Overwrites a secret (a copied password) before the context's data is released.
    static void wipe(char *secret);

    // "<fault code>: <fault string>" of the last call, or the runtime's error name; never any
    // part of the request or the answer body.
    static QString faultText(struct soap *soap);

    // The runtime's name of an error code ("SOAP_TCP_ERROR"); "SOAP_ERROR <n>" for others.
    static QString errorName(int code);

    // True for failures of the connection itself (connect, TLS, end of stream, HTTP status).
    static bool isTransportError(int code);

    // Upload: a varn__base64Data whose __ptr holds a local file path (8-bit file-system
    // encoding), __size the file's length taken once, id null and type "" is sent as a DIME
    // attachment read from that file.  Sending fails when the file cannot be opened or delivers
    // fewer bytes than __size.
    // With a progress function, it is called with the size of every block read (at most the
    // runtime's buffer size, 1024 bytes on a DIME attachment); it uses soap->user, and
    // uploadFileShrank() tells the second kind of failure from others.
    using UploadProgress = void (*)(size_t bytes);
    static void installUploadHooks(struct soap *soap, UploadProgress progress = nullptr);
    // True when an upload on the context (hooks installed with a progress function) failed
    // because its file got shorter than the size announced for it: it changed while it was sent.
    static bool uploadFileShrank(struct soap *soap);

    // Download: DIME attachments of the next answer are streamed into "<targetPath>.part".
    // finishDownload() then checks that exactly expectedBytes (> 0) arrived and renames the
    // part file to targetPath; on any failure the part file is removed.  Uses soap->user.
    // With check sums (lower-case hex SHA-256), the file must match one of them as well;
    // *checksumMismatch tells a file refused for its check sum alone.
    // With progress functions, announced is called when an attachment opens with the size its
    // DIME type names (the leading decimal number, when there is one), and block with the size
    // of every block before it is written.
    struct DownloadProgress
    {
        void (*announced)(qint64 bytes);
        void (*block)(size_t bytes);
    };
    static void installDownloadHooks(struct soap *soap, const QString &targetPath,
                                     DownloadProgress progress = { nullptr, nullptr });
    static bool finishDownload(struct soap *soap, qint64 expectedBytes,
                               const QList<QByteArray> &sha256Hex = QList<QByteArray>(),
                               bool *checksumMismatch = nullptr);
    static void removeDownloadHooks(struct soap *soap);
};

// The text of an answer's member as UTF-8 or Latin-1; a null QString for a null member.
namespace KpSoapText {
QString utf8(const char *value);
QString latin1(const char *value);
} // namespace KpSoapText

#endif // KPSOAPCOMPAT_H
