#ifndef KPSOAPTESTTRANSPORT_H
#define KPSOAPTESTTRANSPORT_H

// A SOAP context whose transport is a buffer: what a call stub sends is kept in sent(), and
// the stub reads the canned answer given with answer().  No socket is opened.

#include "stdsoap2.h"
#include <QByteArray>

class KpSoapTestTransport
{
public:
    KpSoapTestTransport() : mySoap(soap_new())
    {
        mySoap->user = this;
        mySoap->fopen = &KpSoapTestTransport::open;
        mySoap->fsend = &KpSoapTestTransport::send;
        mySoap->frecv = &KpSoapTestTransport::recv;
        mySoap->fclose = &KpSoapTestTransport::close;
        mySoap->fshutdownsocket = &KpSoapTestTransport::shutdown;
    }
    ~KpSoapTestTransport()
    {
        soap_destroy(mySoap);
        soap_end(mySoap);
        soap_free(mySoap);
    }
    struct soap *soap() const { return mySoap; }

    // The XML body of an HTTP 200 answer (or any raw HTTP answer when raw is true).
    void answer(const QByteArray &body, const QByteArray &contentType = "text/xml; charset=utf-8")
    {
        myAnswer = "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: "
                   + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        myPos = 0;
    }
    // The envelope around a body part, as the order server writes it.
    static QByteArray envelope(const QByteArray &bodyContent)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
               "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
               "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
               "xmlns:varn=\"http://localhost/VARNServer\">"
               "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
               + bodyContent + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
    }

    QByteArray sent() const { return mySent; }
    // The request without its HTTP header.
    QByteArray sentBody() const
    {
        const int p = mySent.indexOf("\r\n\r\n");
        return p < 0 ? mySent : mySent.mid(p + 4);
    }
    QByteArray sentHeader() const
    {
        const int p = mySent.indexOf("\r\n\r\n");
        return p < 0 ? QByteArray() : mySent.left(p);
    }
    void clear()
    {
        mySent.clear();
        myAnswer.clear();
        myPos = 0;
    }

private:
    static KpSoapTestTransport *self(struct soap *soap) { return static_cast<KpSoapTestTransport *>(soap->user); }
    static SOAP_SOCKET open(struct soap *soap, const char *, const char *, int)
    {
        self(soap)->mySent.clear();
        self(soap)->myBroken = false;
        return SOAP_SOCKET(1000); // a marker; never used as a descriptor
    }
    static int shutdown(struct soap *soap, SOAP_SOCKET, int)
    {
        self(soap)->myBroken = true;   // like a socket that was shut down: nothing more moves
        return SOAP_OK;
    }
    static int send(struct soap *soap, const char *buf, size_t len)
    {
        if (self(soap)->myBroken)
            return SOAP_EOF;
        self(soap)->mySent.append(buf, int(len));
        return SOAP_OK;
    }
    static size_t recv(struct soap *soap, char *buf, size_t len)
    {
        KpSoapTestTransport *t = self(soap);
        if (t->myBroken)
            return 0;
        const size_t n = std::min(len, size_t(t->myAnswer.size() - t->myPos));
        memcpy(buf, t->myAnswer.constData() + t->myPos, n);
        t->myPos += int(n);
        return n;
    }
    static int close(struct soap *) { return SOAP_OK; }

    struct soap *mySoap;
    QByteArray mySent;
    QByteArray myAnswer;
    int myPos = 0;
    bool myBroken = false;
};

#endif // KPSOAPTESTTRANSPORT_H
