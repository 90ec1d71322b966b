/*
 * Fits the gSOAP runtime to the order-server and account-service bindings: it prepares contexts,
 * copies strings into context memory, names errors and streams DIME attachments between disk and
 * connection. For an upload, the runtime calls the installed open, read and close functions, and
 * uploadFileShrank tells afterwards whether the file ran short. For a download,
 * installDownloadHooks must come before the call and finishDownload after it; in between, the
 * callbacks fill a ".part" file that gets its final name only when complete. Both directions keep
 * their state on soap->user, so the installed callback pointers tell whose state it is.
 */
#include "KpSoapCompat.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <mutex>

#include <sys/socket.h>

#include "stdsoap2.h"

extern SOAP_NMAC struct Namespace varn_namespaces[];
extern SOAP_NMAC struct Namespace sile_namespaces[];

namespace {

// State of one streamed download, hung on soap->user while the hooks are installed.
struct KpDimeDownload
{
    QByteArray target;   // final path (8-bit)
    QByteArray part;     // path being written
    FILE *file = nullptr;
    // Counted by downloadWrite and compared with the expected size in finishDownload.
    qint64 written = 0;
    // Counts refused attachments too, so an answer with two of them ends at 2 and finishDownload,
    // which wants exactly 1, rejects it.
    int attachments = 0;
    // Once set it stays set for the rest of the download; later successful writes do not clear it.
    bool failed = false;
    KpSoapCompat::DownloadProgress progress{ nullptr, nullptr };
};

// What an upload context carries on soap->user (in the context's memory).
struct KpDimeUpload
{
    // This struct is placed in soap_malloc memory, which is released without running destructors,
    // so its members must not own anything.
    KpSoapCompat::UploadProgress progress = nullptr;
    bool shrank = false; // the file delivered fewer bytes than announced
};

void *uploadOpen(struct soap *soap, void *handle, const char *, const char *, const char *)
{
    // The handle coming in is not an open file but the attachment's __ptr, which uploadOnePicture
    // fills with the encoded path. The FILE pointer returned here replaces it as the handle for
    // uploadRead and uploadClose.
    const char *path = static_cast<const char *>(handle);
    FILE *f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) {
        qWarning() << "KpSoapCompat::uploadOpen --- WARNING: cannot open file for upload.";
        soap->error = SOAP_EOF;
        return nullptr;
    }
    // The runtime asks for small blocks; the file is read from the disk in large ones.
    std::setvbuf(f, nullptr, _IOFBF, 256 * 1024);
    return f;
}

size_t uploadRead(struct soap *soap, void *handle, char *buf, size_t len)
{
    const size_t n = std::fread(buf, 1, len, static_cast<FILE *>(handle));
    if (n == 0 && len > 0) {
        // The runtime asks only while bytes of the announced size are missing: the file got
        // shorter since its size was taken.  The runtime would send a short record and carry
        // on; end the connection instead so that the call fails at once.
        qWarning() << "KpSoapCompat::uploadRead --- WARNING: file shorter than announced, upload stopped.";
        // SOAP_EOF also counts as a transport error in isTransportError; the shrank flag is what
        // lets uploadOnePicture tell a shortened file from a lost connection.
        soap->error = SOAP_EOF;
        if (soap_valid_socket(soap->socket) && soap->fshutdownsocket)
            soap->fshutdownsocket(soap, soap->socket, SHUT_RDWR);
    }
    return n;
}

// The same, reporting every block to the progress function on soap->user and noting a file
// that got shorter.
size_t uploadReadWithProgress(struct soap *soap, void *handle, char *buf, size_t len)
{
    const size_t n = uploadRead(soap, handle, buf, len);
    auto *upload = static_cast<KpDimeUpload *>(soap->user);
    // Same condition as the stop in uploadRead: a request for bytes that yields none. A merely
    // short block with n above 0 does not set the flag.
    if (upload && n == 0 && len > 0)
        upload->shrank = true;
    if (upload && n > 0 && upload->progress)
        upload->progress(n);
    return n;
}

void uploadClose(struct soap *, void *handle)
{
    if (handle)
        std::fclose(static_cast<FILE *>(handle));
}

void *downloadOpen(struct soap *soap, const char *, const char *type, const char *)
{
    // Without state there is no path to write to, so the attachment is refused.
    auto *d = static_cast<KpDimeDownload *>(soap->user);
    if (!d) {
        soap->error = SOAP_DIME_ERROR;
        return nullptr;
    }
    // The download names its size in the attachment's type.
    if (type && d->progress.announced) {
        qint64 bytes = 0;
        int digits = 0;
        // Reads only the leading digits: "1500" gives 1500, and a type such as "image/jpeg" has
        // none, so nothing is announced. The limit of 18 digits keeps the value below the qint64
        // maximum of about 9.2e18.
        for (const char *c = type; *c >= '0' && *c <= '9' && digits < 18; ++c, ++digits)
            bytes = bytes * 10 + (*c - '0');
        if (digits > 0)
            d->progress.announced(bytes);
    }
    if (++d->attachments > 1 || d->file) {
        // One file per answer: a second attachment would overwrite the first.
        qWarning() << "KpSoapCompat::downloadOpen --- WARNING: more than one attachment in the answer.";
        d->failed = true;
        soap->error = SOAP_DIME_ERROR;
        return nullptr;
    }
    // "wb" empties an existing part file, which matches written starting again at 0.
    d->file = std::fopen(d->part.constData(), "wb");
    if (!d->file) {
        qWarning() << "KpSoapCompat::downloadOpen --- WARNING: cannot write" << QString::fromLocal8Bit(d->part);
        d->failed = true;
        soap->error = SOAP_EOF;
        return nullptr;
    }
    d->written = 0;
    return d;
}

int downloadWrite(struct soap *soap, void *handle, const char *buf, size_t len)
{
    auto *d = static_cast<KpDimeDownload *>(handle);
    // Progress is reported before the write, so it counts bytes received, even those the disk then
    // refuses.
    if (d && d->file && d->progress.block)
        d->progress.block(len);
    if (!d || !d->file || std::fwrite(buf, 1, len, d->file) != len) {
        if (d)
            d->failed = true;
        return soap->error = SOAP_EOF;
    }
    // Added only after a complete write; a partial fwrite has already failed the download above.
    d->written += qint64(len);
    return SOAP_OK;
}

void downloadClose(struct soap *, void *handle)
{
    auto *d = static_cast<KpDimeDownload *>(handle);
    if (d && d->file) {
        // Buffered bytes may reach the disk only at fclose, so a full disk can show up here first.
        if (std::fclose(d->file) != 0)
            d->failed = true;
        d->file = nullptr;
    }
}

} // namespace

// The string modes every binding of the program relies on, with the given namespace table.
static void prepareContext(struct soap *soap, const struct Namespace *table)
{
    // The program has one namespace table per service, so each context must be given its own
    // before a call.
    soap_set_namespaces(soap, table);
    soap_set_imode(soap, SOAP_C_UTFSTRING);
    soap_set_omode(soap, SOAP_C_UTFSTRING);
    soap_clr_imode(soap, SOAP_XML_STRICT | SOAP_XML_TREE | SOAP_XML_GRAPH | SOAP_XML_NIL);
    soap_clr_omode(soap, SOAP_XML_STRICT | SOAP_XML_TREE | SOAP_XML_GRAPH | SOAP_XML_NIL);
}

void KpSoapCompat::prepareOrderServerContext(struct soap *soap)
{
    prepareContext(soap, varn_namespaces);
}

void KpSoapCompat::prepareAccountServiceContext(struct soap *soap)
{
    prepareContext(soap, sile_namespaces);
}

void KpSoapCompat::sendWithoutBrokenPipeSignal(struct soap *soap)
{
    // Writing to a connection the peer has closed then returns an error instead of raising
    // SIGPIPE, which would end the process by default.
    if (soap)
        soap->socket_flags |= MSG_NOSIGNAL;
}

bool KpSoapCompat::setupTlsClient(struct soap *soap, const QString &caFile)
{
    static std::once_flag once;
    // The OpenSSL library setup is process-wide, so it runs once even when several threads prepare
    // contexts together.
    std::call_once(once, [] { soap_ssl_init(); });
    const QByteArray ca = caFile.isEmpty() ? QByteArray() : QFile::encodeName(caFile);
    // SOAP_SSL_DEFAULT requires server authentication and keeps the host-name check on.
    if (soap_ssl_client_context(soap, SOAP_SSL_DEFAULT, nullptr, nullptr,
                                ca.isEmpty() ? nullptr : ca.constData(), "/etc/ssl/certs",
                                nullptr) != SOAP_OK) {
        qWarning() << "KpSoapCompat::setupTlsClient --- ERROR:" << faultText(soap);
        return false;
    }
    return true;
}

char *KpSoapCompat::text(struct soap *soap, const QString &value)
{
    // Null stays a null pointer while an empty string becomes "", so the two remain distinct. The
    // copy belongs to the context and must not be used after its memory is released. UTF-8 matches
    // the SOAP_C_UTFSTRING mode set in prepareContext.
    if (value.isNull())
        return nullptr;
    return soap_strdup(soap, value.toUtf8().constData());
}

char *KpSoapCompat::text(struct soap *soap, const char *value)
{
    return value ? soap_strdup(soap, value) : nullptr;
}

void KpSoapCompat::wipe(char *secret)
{
    // explicit_bzero is not optimised away as a plain memset before release may be. The length
    // comes from strlen, so the text must still be alive and NUL-terminated; a second call finds
    // length 0 and does nothing.
    if (secret)
        explicit_bzero(secret, std::strlen(secret));
}

QString KpSoapCompat::faultText(struct soap *soap)
{
    if (!soap)
        return QString();
    if (soap->error == SOAP_OK)
        return QStringLiteral("SOAP_OK");
    QString code;
    QString text;
    // An error can be set without a fault record, for instance by the callbacks above; the text is
    // then just the name of the code.
    if (soap->fault) {
        const char **c = soap_faultcode(soap);
        const char **s = soap_faultstring(soap);
        if (c && *c)
            code = QString::fromUtf8(*c);
        if (s && *s)
            text = QString::fromUtf8(*s);
    }
    if (code.isEmpty())
        code = errorName(soap->error);
    return text.isEmpty() ? code : code + QStringLiteral(": ") + text;
}

QString KpSoapCompat::errorName(int code)
{
    switch (code) {
    case SOAP_OK: return QStringLiteral("SOAP_OK");
    case SOAP_EOF: return QStringLiteral("SOAP_EOF");
    case SOAP_CLI_FAULT: return QStringLiteral("SOAP_CLI_FAULT");
    case SOAP_SVR_FAULT: return QStringLiteral("SOAP_SVR_FAULT");
    case SOAP_TAG_MISMATCH: return QStringLiteral("SOAP_TAG_MISMATCH");
    case SOAP_TYPE: return QStringLiteral("SOAP_TYPE");
    case SOAP_SYNTAX_ERROR: return QStringLiteral("SOAP_SYNTAX_ERROR");
    case SOAP_NO_TAG: return QStringLiteral("SOAP_NO_TAG");
    case SOAP_IOB: return QStringLiteral("SOAP_IOB");
    case SOAP_MUSTUNDERSTAND: return QStringLiteral("SOAP_MUSTUNDERSTAND");
    case SOAP_NAMESPACE: return QStringLiteral("SOAP_NAMESPACE");
    case SOAP_FAULT: return QStringLiteral("SOAP_FAULT");
    case SOAP_NO_METHOD: return QStringLiteral("SOAP_NO_METHOD");
    case SOAP_EOM: return QStringLiteral("SOAP_EOM");
    case SOAP_MISSING_ID: return QStringLiteral("SOAP_MISSING_ID");
    case SOAP_DUPLICATE_ID: return QStringLiteral("SOAP_DUPLICATE_ID");
    case SOAP_TCP_ERROR: return QStringLiteral("SOAP_TCP_ERROR");
    case SOAP_HTTP_ERROR: return QStringLiteral("SOAP_HTTP_ERROR");
    case SOAP_SSL_ERROR: return QStringLiteral("SOAP_SSL_ERROR");
    case SOAP_DIME_ERROR: return QStringLiteral("SOAP_DIME_ERROR");
    case SOAP_DIME_HREF: return QStringLiteral("SOAP_DIME_HREF");
    case SOAP_OCCURS: return QStringLiteral("SOAP_OCCURS");
    case SOAP_EMPTY: return QStringLiteral("SOAP_EMPTY");
    // Unlisted codes keep their number, so an HTTP status 404 reads "SOAP_ERROR 404".
    default: return QStringLiteral("SOAP_ERROR %1").arg(code);
    }
}

bool KpSoapCompat::isTransportError(int code)
{
    // In uploadOnePicture a true result makes the retry first ask the server whether it still
    // wants the file. A status of 503 gives true; SOAP_FAULT gives false, because the server did
    // answer.
    return code == SOAP_EOF || code == SOAP_TCP_ERROR || code == SOAP_SSL_ERROR
        || code == SOAP_HTTP_ERROR || code == SOAP_ZLIB_ERROR
        || (code >= 100 && code < 600); // HTTP status codes returned as errors
}

void KpSoapCompat::installUploadHooks(struct soap *soap, UploadProgress progress)
{
    // The plain reader is the fallback: without a progress function, or when soap_malloc fails,
    // the file is still sent, but uploadFileShrank then stays false.
    soap->fdimeread = uploadRead;
    if (progress) {
        auto *upload = static_cast<KpDimeUpload *>(soap_malloc(soap, sizeof(KpDimeUpload)));
        if (upload) {
            *upload = KpDimeUpload();
            upload->progress = progress;
            soap->user = upload;
            soap->fdimeread = uploadReadWithProgress;
        }
    }
    soap->fdimereadopen = uploadOpen;
    soap->fdimereadclose = uploadClose;
}

bool KpSoapCompat::uploadFileShrank(struct soap *soap)
{
    // The reader pointer is checked first because soap->user holds a KpDimeUpload only when
    // uploadReadWithProgress is installed.
    return soap && soap->fdimeread == uploadReadWithProgress && soap->user
        && static_cast<const KpDimeUpload *>(soap->user)->shrank;
}

void KpSoapCompat::installDownloadHooks(struct soap *soap, const QString &targetPath, DownloadProgress progress)
{
    // Frees the state of an earlier download on this context, which would otherwise leak when
    // soap->user is overwritten.
    removeDownloadHooks(soap);
    // Allocated with new because its QByteArray members need their destructors; releasing the
    // context's memory does not free it, so finishDownload or removeDownloadHooks has to run.
    auto *d = new KpDimeDownload;
    d->progress = progress;
    d->target = QFile::encodeName(targetPath);
    // The part file lies beside the target, so the final rename stays within one directory.
    d->part = d->target + ".part";
    std::remove(d->part.constData());
    soap->user = d;
    soap->fdimewriteopen = downloadOpen;
    soap->fdimewrite = downloadWrite;
    soap->fdimewriteclose = downloadClose;
}

bool KpSoapCompat::finishDownload(struct soap *soap, qint64 expectedBytes, const QList<QByteArray> &sha256Hex,
                                  bool *checksumMismatch)
{
    if (checksumMismatch)
        *checksumMismatch = false;
    auto *d = static_cast<KpDimeDownload *>(soap->user);
    // Without this module's download state nothing is touched. A second call also ends here, since
    // the first one removes the hooks.
    if (!d || soap->fdimewriteopen != downloadOpen)
        return false;
    if (d->file) {
        std::fclose(d->file);
        d->file = nullptr;
        d->failed = true; // never closed by the runtime: incomplete
    }
    // All conditions must hold together: with 5000 bytes expected, 4999 written fails, and so does
    // an expected size of 0 or less.
    bool ok = !d->failed && soap->error == SOAP_OK && d->attachments == 1 && expectedBytes > 0
              && d->written == expectedBytes;
    if (ok && !sha256Hex.isEmpty()) {
        QFile part(QFile::decodeName(d->part));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        const bool read = part.open(QIODevice::ReadOnly) && hash.addData(&part);
        // Any one of the listed sums is enough. toHex writes lower case and the comparison is
        // case-sensitive, so the list must be in lower case too.
        if (!read || !sha256Hex.contains(hash.result().toHex())) {
            qWarning() << "KpSoapCompat::finishDownload --- WARNING: the downloaded file does not match its check sum.";
            if (checksumMismatch)
                *checksumMismatch = read;
            ok = false;
        }
    }
    // The target path is touched only here, after size and sum have passed, so a failed transfer
    // leaves an earlier file there as it was.
    if (ok && std::rename(d->part.constData(), d->target.constData()) != 0) {
        qWarning() << "KpSoapCompat::finishDownload --- WARNING: cannot rename the downloaded file.";
        ok = false;
    }
    if (!ok) {
        qWarning() << "KpSoapCompat::finishDownload --- WARNING: download incomplete:" << d->written
                   << "of" << expectedBytes << "bytes.";
        std::remove(d->part.constData());
    }
    // Deletes d, so its fields must be read before this point.
    removeDownloadHooks(soap);
    return ok;
}

void KpSoapCompat::removeDownloadHooks(struct soap *soap)
{
    // Upload state may also hang on soap->user; comparing the open function keeps this from
    // deleting an object of another type.
    if (soap->fdimewriteopen == downloadOpen) {
        auto *d = static_cast<KpDimeDownload *>(soap->user);
        if (d) {
            // A file still open means the transfer was abandoned midway, so its partial data goes
            // too.
            if (d->file) {
                std::fclose(d->file);
                std::remove(d->part.constData());
            }
            delete d;
        }
        soap->user = nullptr;
        soap->fdimewriteopen = nullptr;
        soap->fdimewrite = nullptr;
        soap->fdimewriteclose = nullptr;
    }
}

namespace KpSoapText {

QString utf8(const char *value)
{
    // A null pointer becomes a null QString, which callers can tell from an empty one.
    return value ? QString::fromUtf8(value) : QString();
}

QString latin1(const char *value)
{
    return value ? QString::fromLatin1(value) : QString();
}

} // namespace KpSoapText
