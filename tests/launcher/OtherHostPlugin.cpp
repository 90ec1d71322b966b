// A Qt plug-in built against an older host interface id: it loads, but is no host.

#include <QtCore/QObject>
#include <QtCore/QtPlugin>

class KpOlderHostInterface
{
public:
    virtual ~KpOlderHostInterface() {}
    virtual int exec(int argc, char** argv, char** envp) = 0;
};

#define KpOlderHostInterface_iid "org.kplumora.client.KpLumoraInterface/4.8.0"
Q_DECLARE_INTERFACE(KpOlderHostInterface, KpOlderHostInterface_iid)

class OtherHost : public QObject, public KpOlderHostInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KpOlderHostInterface_iid)
    Q_INTERFACES(KpOlderHostInterface)

public:
    int exec(int, char**, char**) override { return 99; }
};

#include "OtherHostPlugin.moc"
