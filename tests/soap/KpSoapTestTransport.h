#ifndef KPSOAPTESTTRANSPORT_H
#define KPSOAPTESTTRANSPORT_H

// A SOAP context whose transport is a buffer: what a call stub sends is kept in sent(), and
// the stub reads the canned answer given with answer().  No socket is opened.

#include "stdsoap2.h"
#include <QByteArray>
#include <QList>

class KpSoapTestTransport
{
public:
    KpSoapTestTransport() : mySoap(soap_new())
    {
        install();
    }
    // The same transport on a context that someone else made and frees (a networking object's).
    explicit KpSoapTestTransport(struct soap *existing) : mySoap(existing), myOwned(false)
    {
        install();
    }
    ~KpSoapTestTransport()
    {
        if (!myOwned) {
            // Give the context its own transport back.
            mySoap->user = nullptr;
            mySoap->fopen = myOld.fopen;
            mySoap->fsend = myOld.fsend;
            mySoap->frecv = myOld.frecv;
            mySoap->fclose = myOld.fclose;
            mySoap->fshutdownsocket = myOld.fshutdownsocket;
            return;
        }
        soap_destroy(mySoap);
        soap_end(mySoap);
        soap_free(mySoap);
    }
    struct soap *soap() const { return mySoap; }

    // The XML body of an HTTP 200 answer (or any raw HTTP answer when raw is true).
    void answer(const QByteArray &body, const QByteArray &contentType = "text/xml; charset=utf-8")
    {
        myAnswer = httpAnswer(body, contentType);
        myPos = 0;
    }
    // Answers for the next calls, one per connection, in order (after them: answer()'s).
    void queueAnswers(const QList<QByteArray> &bodies)
    {
        for (const QByteArray &body : bodies)
            myQueue << httpAnswer(body, "text/xml; charset=utf-8");
    }
    // Every request sent since the last clear(), header included.
    QList<QByteArray> requests() const
    {
        return myRecorded || mySent.isEmpty() ? myRequests : myRequests + QList<QByteArray>{ mySent };
    }

private:
    void install()
    {
        myOld.fopen = mySoap->fopen;
        myOld.fsend = mySoap->fsend;
        myOld.frecv = mySoap->frecv;
        myOld.fclose = mySoap->fclose;
        myOld.fshutdownsocket = mySoap->fshutdownsocket;
        mySoap->user = this;
        mySoap->fopen = &KpSoapTestTransport::open;
        mySoap->fsend = &KpSoapTestTransport::send;
        mySoap->frecv = &KpSoapTestTransport::recv;
        mySoap->fclose = &KpSoapTestTransport::close;
        mySoap->fshutdownsocket = &KpSoapTestTransport::shutdown;
    }
    static QByteArray httpAnswer(const QByteArray &body, const QByteArray &contentType)
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: "
               + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

public:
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
        myRequests.clear();
        myQueue.clear();
        myRecorded = true;
        myAnswer.clear();
        myPos = 0;
    }

private:
    static KpSoapTestTransport *self(struct soap *soap) { return static_cast<KpSoapTestTransport *>(soap->user); }
    static SOAP_SOCKET open(struct soap *soap, const char *, const char *, int)
    {
        KpSoapTestTransport *t = self(soap);
        t->record();
        t->mySent.clear();
        t->myBroken = false;
        if (!t->myQueue.isEmpty()) {
            t->myAnswer = t->myQueue.takeFirst();
            t->myPos = 0;
        }
        return SOAP_SOCKET(1000); // a marker; never used as a descriptor
    }
    void record()
    {
        if (!myRecorded && !mySent.isEmpty())
            myRequests << mySent;
        myRecorded = true;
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
        self(soap)->myRecorded = false;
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
    static int close(struct soap *soap)
    {
        self(soap)->record();
        return SOAP_OK;
    }

    struct soap *mySoap;
    QByteArray mySent;
    QByteArray myAnswer;
    QList<QByteArray> myQueue;
    QList<QByteArray> myRequests;
    int myPos = 0;
    bool myBroken = false;
    bool myOwned = true;
    struct
    {
        SOAP_SOCKET (*fopen)(struct soap *, const char *, const char *, int);
        int (*fsend)(struct soap *, const char *, size_t);
        size_t (*frecv)(struct soap *, char *, size_t);
        int (*fclose)(struct soap *);
        int (*fshutdownsocket)(struct soap *, SOAP_SOCKET, int);
    } myOld = {};
    bool myRecorded = true;
};

#endif // KPSOAPTESTTRANSPORT_H
