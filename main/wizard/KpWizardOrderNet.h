#ifndef KPWIZARDORDERNET_H
#define KPWIZARDORDERNET_H

#include "KpNetworking.h"
#include "KpWizardOrder.h"

class KpNetworking;
class QProgressDialog;

// The configurable wizard of an online order (the configuration's wizard of type "net").  All
// its pages talk to the servers through its one networking object; a networking error left
// pending by a page's answer is shown after that answer.
class KpWizardOrderNet : public KpWizardOrder
{
    Q_OBJECT
public:
    enum LoginState { LoginNone = 0, LoginExisting = 1, LoginNew = 2 };

    // A new wizard when the configuration defines one (owned by the caller), else null.
    static KpWizardOrderNet* tryNew(KpOrder* order, QWidget* parent, Qt::WindowFlags flags);

    KpWizardOrderNet(KpOrder& cart, const KpWizConfig& graph, QWidget* parent, Qt::WindowFlags flags);
    ~KpWizardOrderNet() override;

    // The run's networking object, made on first use.
    KpNetworking* networking() const;
    // Replaces the run's networking object (the wizard owns it); tests hand in a double.
    void setNetworking(KpNetworking* networking);

    qint8 confirmReadyPage(int id) override;
    // An order the customer leaves is closed on the server (leaveOrder).
    void done(int result) override;
    qint8 validateCurrentPage() override;
    // Aborts the order on the server; a "restart:" message offers to restart the program and
    // order again (the program quits either way), any other rejects the wizard.
    void reactOnFailureCreateOrderFiles(const QString& message) override;
    // A pending networking error's box, then the error is cleared.
    virtual void showNetworkingErrorMessages();

    // "Please wait ..." under "Communicating with server", not cancellable; owned by the caller.
    static QProgressDialog* createProgressDialog(int maximum, QWidget* parent);
    // Version check, session, the check of pictures that must be on the server, and (once per
    // run) the master data, resources and new prices.  progress may be null.
    bool getSessionIDAndUpdatePriceList(QProgressDialog* progress);
    // The same for any wizard that holds a networking object: priceListUpdated is its
    // once-per-run flag; error boxes get parent.  The classic online wizard uses it too.
    static bool startSession(KpNetworking* net, KpOrder& cart, QProgressDialog* progress,
                             bool* priceListUpdated, QWidget* parent);
    // Runs the networking error's box (when there is one) and clears the error.  An expired
    // session is told by endExpiredSession instead, which ends the wizard that parent is.
    static void showAndClearError(KpNetworking* net, QWidget* parent, KpOrder* cart);
    // The lab's server no longer knows the session of the order (it ended the session while
    // the customer waited): one box names that and the next step (order again and log in
    // again; the cart is kept).  The cart's server order is closed through the session where
    // the lab still takes it; otherwise the box gives its number to tell the lab about a
    // payment reserved for it.  The cart forgets that order and the wizard is rejected.  False,
    // and nothing done, for any other error, and during a transfer (its page tells it).
    static bool endExpiredSession(KpNetworking* net, KpOrder* cart, QDialog* wizard);
    // Before the first page that opens an order on the server or authorises a payment: the
    // cart as it is now, against the lab's price list that the login took over, with its books
    // judged, and the order document written on trial (which names each line of a re-order
    // the lab no longer offers).  A refusal is told in one box; false then, and nothing has
    // reached the server.
    static bool cartCanBeOrdered(KpOrder& cart);
    // The server order that the cart holds and nobody will send any more (the wizard is left,
    // the cart refused) is closed on the server and forgotten by the cart.  An order whose
    // transfer can be resumed stays open for the resume.
    static void leaveOrder(KpNetworking* net, KpOrder& cart, const QString& why);
    // The customer gives up the order of an interrupted transfer (the stored session): it is
    // closed on the server through that session, with a wait dialog while the server is asked,
    // and the stored session is removed then.  When the server cannot be reached or refuses, one
    // box says so and what to do, the session stays for a later attempt, and the answer is
    // false.  When the server no longer knows the session, one box says the order could not be
    // cancelled from here and what to do, the useless session is removed, and the answer is true
    // (a new order may start).  net null: a client of its own.
    static bool giveUpInterruptedOrder(KpOrder& cart, QWidget* parent, KpNetworking* net = nullptr);
    // What the customer learnt of the stored order of an interrupted transfer.
    enum class Settled {
        None,        // no order stored
        Open,        // still open at the lab: its transfer can go on or it can be given up
        NotReached,  // the lab was not reached: the order stays stored, asked again later
        NotPlaced,   // told that the lab did not place it: a new order may start
        Told         // told that it was placed, or that the lab cannot tell: no new order over it
    };
    // Before anything else is done with the stored order of an interrupted transfer (at the
    // start, at Order, after a closing whose answer was lost, after "No open order"), the lab
    // is asked what became of it, with a wait dialog; unless it is still open or the lab was
    // not reached, one box tells the customer (placed with its invoice number, not placed, or
    // that the lab cannot tell and what to do) and the stored session is removed.  net null: a
    // client of its own.  With tellNotReached, an order whose close was sent and which the lab
    // could not be asked about is told as not known (Told): nothing may be offered over it.
    static Settled settleStoredOrder(KpOrder& cart, QWidget* parent, KpNetworking* net = nullptr,
                                     bool tellNotReached = false);
    // The lab answered that the stored order is no longer open, to its give-up (continuing
    // false) or to its resumed transfer (continuing true): the lab may have placed it.  It is
    // asked as settleStoredOrder does; when it cannot be asked, one box says that it is not
    // known whether the order was placed, names it and what to do, and the stored order stays to
    // be asked about again (Told: nothing may be offered over it).
    static Settled settleNotOpenOrder(KpOrder& cart, QWidget* parent, KpNetworking* net, bool continuing);
    // An order the lab opened whose transfer never began, left open when the program ended, is
    // closed there through its own session and the customer is told it was not placed.  Nothing
    // is said while the lab is not reached (the record stays for the next try).
    static void settleOpenedOrder(QWidget* parent, KpNetworking* net = nullptr);
    // The box of what the lab did with a stored order (placed, not placed, cannot tell); true
    // when one was shown.
    static bool tellStoredOrder(const KpNetworking::StoredOrder& answer, QWidget* parent);
    // The order is still open at the lab after a closing that did not arrive: the box says so;
    // true when the customer sends the close again (Retry), false when it stays for "Continue
    // transfer" later (Cancel).
    static bool askToCloseAgain();

    bool priceListUpdated = false;
    // The cart passed cartCanBeOrdered since the price list was last taken over.
    bool cartChecked = false;
    LoginState loginState = LoginNone;
    bool registrationFailed = false;

protected:
    // The title set, for the wizard kinds built on this one.
    void setTitle(const QString& title) { setWindowTitle(title); }

private:
    // Runs the networking error's box (when there is one) and clears the error.
    void showAndClearError();
    // The box of an expired session; closed: the order was closed at the lab.
    static void tellSessionExpired(const QString& orderID, bool closed);
    static void progressStep(QProgressDialog* progress, const QString& english, const QString& german,
                             int value);
    // The version check before a session; false when the program may not order online.
    static bool programValidates(KpNetworking* net, QWidget* parent);

    mutable KpNetworking* myNetworking = nullptr;
    // The session expired and the wizard was ended: no page goes on.
    bool mySessionEnded = false;
};

#endif // KPWIZARDORDERNET_H
