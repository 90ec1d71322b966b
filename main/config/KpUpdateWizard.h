#ifndef KPUPDATEWIZARD_H
#define KPUPDATEWIZARD_H

// The update runs: the price-list refresh and the program-version check.
// TODO(main/config): not built yet; every run refuses with a warning and reports no success.

class KpUpdateWizard
{
public:
    KpUpdateWizard();
    virtual ~KpUpdateWizard();

    virtual void exec();
    bool success() const { return succeeded; }

protected:
    virtual const char* runName() const = 0;
    bool succeeded = false;
};

class KpProductUpdateWizard : public KpUpdateWizard
{
public:
    explicit KpProductUpdateWizard(bool atStartup);

protected:
    const char* runName() const override { return "KpProductUpdateWizard"; }

private:
    bool atStartup;
};

class KpProgramUpdateWizard : public KpUpdateWizard
{
public:
    KpProgramUpdateWizard();

protected:
    const char* runName() const override { return "KpProgramUpdateWizard"; }
};

#endif // KPUPDATEWIZARD_H
