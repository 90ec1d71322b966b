#ifndef KPUPDATEWIZARD_H
#define KPUPDATEWIZARD_H

class KpNetworking;
class QProgressDialog;

// One run against the lab's order server under a progress dialog: one request, then a success
// or failure message (or the networking object's own error box).  Made on the stack by its
// caller, executed once; success() tells the outcome.
class KpUpdateWizard
{
public:
    KpUpdateWizard();
    virtual ~KpUpdateWizard();

    virtual void exec();
    virtual bool requestViaNetwork(QProgressDialog* progress) = 0;
    virtual void updateOkayScreen() = 0;
    virtual void updateFailedScreen() = 0;

    bool success() const { return succeeded; }
    KpNetworking* networkingObject() const { return networking; }

protected:
    KpNetworking* networking = nullptr;
    bool succeeded = false;
};

// The price-list refresh: version check, session, all master data, the configured text
// resources; at a later time than the start, the cart takes the new prices.
class KpProductUpdateWizard : public KpUpdateWizard
{
public:
    explicit KpProductUpdateWizard(bool atStartup);

    bool requestViaNetwork(QProgressDialog* progress) override;
    void updateOkayScreen() override;
    void updateFailedScreen() override;

private:
    bool atStartup;
};

// The program-version check.
class KpProgramUpdateWizard : public KpUpdateWizard
{
public:
    KpProgramUpdateWizard();

    bool requestViaNetwork(QProgressDialog* progress) override;
    void updateOkayScreen() override;
    void updateFailedScreen() override;
};

#endif // KPUPDATEWIZARD_H
