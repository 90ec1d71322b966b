#ifndef KPNETWORKERRORVARN_H
#define KPNETWORKERRORVARN_H

#include "KpNetworkError.h"

// The error object of the order-server client: the kinds of its numbers and the program's
// vocabulary of failure.
//
// Numbers: below 1000 the client's own failures; 1000 + the SOAP runtime's code (or a numeric
// fault code) for transport and protocol failures; 1998/1999 the account service; 2000 master
// data not saved (no error); 3400 re-order not rebuilt; 10000 + the order server's return code.
class KpNetworkErrorVARN : public KpNetworkError
{
    Q_OBJECT

public:
    // Client errors raised by name.
    enum Number {
        DiscFull = 700,
        FileUnreadable = 701,
        FileChangedWhileSent = 703,
        UploadStopped = 906,
        PluginEmpty = 910,
        PluginNotSaved = 912,
        ChecksumMismatch = 914,
        AddressRefused = 915,
        IncompleteAnswer = 916,
        FileNameRefused = 917,
        AnswerTooLarge = 918,
        OrderRefused = 919,
        NoConnection = 998,
        ConnectionBroken = 999,
        MasterDataNotSaved = 2000,
        ReorderFailed = 3400,
        SessionUnknown = 14001,  // the server's 4001: the session is unknown or expired
        NoOpenOrder = 14300,     // the server's 4300: the session holds no open order
        TooManyRedirects = 15000
    };

    KpNetworkErrorVARN();
    ~KpNetworkErrorVARN() override;

    ErrorCode errorType() override;
    void setMessages() override;

    // Stores "<qt>" + text + "</qt>" as the message of the number, unless it has one already
    // (an empty message counts as one).
    virtual void setMessageIfEmpty(int number, const QString& text);
    // The same, replacing any message the number had.
    virtual void setMessage(int number, const QString& text);

    // The message of the number as stored, without the "<qt>" marks; empty when it has none.
    QString message(int number) const;

    // Raises 701 with a message that names the file of the order that is not here and the
    // cart line it belongs to (none when the line is not known).
    void raiseFileMissing(const QString& file, const QString& line);
    // Raises 701 for a picture of the order whose file cannot be had: the picture by the name
    // of its own file, the cart line it belongs to (none when not known), why (a sentence) and
    // what the customer can do (may be empty).
    void raisePictureNotSent(const QString& picture, const QString& line, const QString& reason,
                             const QString& remedy);
    // Raises 701 with its own message.
    void raiseFileUnreadable();
    // Raises 915 with a message that names the refused address.
    void raiseAddressRefused(const QString& address);
    // Raises 2000 with a message that names the folder the updated data could not be written
    // to, and what to do.
    void raiseMasterDataNotSaved(const QString& folder);
    // Raises 919: the cart cannot be ordered as it is. The message (rich text) names the lines
    // and what to do; its box is the order writer's refusal, not a network error.
    void raiseOrderRefused(const QString& refusal);

    KpPLUGIN::KpMessageBox* messageBox(QWidget* parent) override;
};

#endif // KPNETWORKERRORVARN_H
