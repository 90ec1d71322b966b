#include "KpLumoraFacade.h"

#include "KpFatal.h"
#include "KpPlatformIndependent.h"
#include "KpTR.h"

#if __has_include("KpLumoraExec.h")
#include "KpLumoraExec.h"
#define KP_HAVE_LUMORA_EXEC 1
#endif

#include <QtCore/QDebug>
#include <QtGui/QIcon>

KpLumoraFacade* KpLumoraFacade::myInstance = nullptr;

namespace {

void notYetAvailable(const char* method)
{
    qWarning().noquote() << QStringLiteral("KpLumoraFacade::%1 --- WARNING: not available in this "
                                           "build of the program core.")
                                .arg(QLatin1String(method));
}

} // namespace

KpLumoraFacade::KpLumoraFacade()
    : QObject(nullptr)
{
}

KpLumoraFacade::KpLumoraFacade(const QString& pluginName)
    : QObject(nullptr), m_pluginName(pluginName)
{
}

KpLumoraFacade::~KpLumoraFacade()
{
    if (myInstance == this)
        myInstance = nullptr;
}

KpLumoraFacade* KpLumoraFacade::instance()
{
    if (!myInstance)
        KpFatal::stop(QStringLiteral("KpLumoraFacade::instance FATAL: myInstance is NULL."));
    return myInstance;
}

//  1
bool KpLumoraFacade::setInterfaceReference(QObject* instance)
{
    KpLumoraFacade* facade = qobject_cast<KpLumoraFacade*>(instance);
    if (!facade) {
        qWarning("KpLumoraFacade::setInterfaceReference WARNING Did not succeed.");
        return false;
    }
    myInstance = facade;
    return true;
}

//  2
int KpLumoraFacade::exec(int argc, char** argv, char** envp)
{
#ifdef KP_HAVE_LUMORA_EXEC
    return KpLumoraExec::exec(argc, argv, envp);
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    Q_UNUSED(envp);
    qCritical("KpLumoraFacade::exec --- FATAL: the program core (start-up sequence) is missing "
              "in this build.");
    return 2;
#endif
}

//  3
void KpLumoraFacade::emitVolumeChanged()
{
    emit volumeChanged();
}

//  4
QPushButton* KpLumoraFacade::createButton(const QString&, QWidget*, const char*, bool)
{
    notYetAvailable("createButton");
    return nullptr;
}

//  5
QPushButton* KpLumoraFacade::createToolWithEnabler(const QString&, const QString&, QObject*,
                                                   const char*, QObject*, const char*, QWidget*)
{
    notYetAvailable("createToolWithEnabler");
    return nullptr;
}

//  6
bool KpLumoraFacade::showMessage(const QString&, const QString&)
{
    notYetAvailable("showMessage");
    return false;
}

//  7
QPixmap* KpLumoraFacade::loadIcon(const QString&)
{
    notYetAvailable("loadIcon");
    return nullptr;
}

//  8
void KpLumoraFacade::abort(bool)
{
    notYetAvailable("abort");
}

//  9
QString KpLumoraFacade::resourceDir(const QString&)
{
    notYetAvailable("resourceDir");
    return QString();
}

// 10
void KpLumoraFacade::copyCPRContainer(const QDir&, const QString&)
{
    notYetAvailable("copyCPRContainer");
}

// 11
void KpLumoraFacade::configureWidgetColors(QWidget*, QDomElement*)
{
    notYetAvailable("configureWidgetColors");
}

// 12
int KpLumoraFacade::designID()
{
    notYetAvailable("designID");
    return 0;
}

// 13
QString KpLumoraFacade::qtlanguage()
{
    notYetAvailable("qtlanguage");
    return QString();
}

// 14
double KpLumoraFacade::unitConversionFactor()
{
    notYetAvailable("unitConversionFactor");
    return 1.0;
}

// 15
QImage* KpLumoraFacade::loadImage(const QString&)
{
    notYetAvailable("loadImage");
    return nullptr;
}

// 16
bool KpLumoraFacade::editImage(QImage*)
{
    notYetAvailable("editImage");
    return false;
}

// 17
bool KpLumoraFacade::optimizeImage(QImage*)
{
    return false;
}

// 18
QMap<QString, QString> KpLumoraFacade::getProductPluginProperties(QString)
{
    notYetAvailable("getProductPluginProperties");
    return QMap<QString, QString>();
}

// 19
QStringList KpLumoraFacade::getProductIDsForPropertyVariation(const QString&, const QString&)
{
    notYetAvailable("getProductIDsForPropertyVariation");
    return QStringList();
}

// 20
void KpLumoraFacade::setProductID(const QString&)
{
    notYetAvailable("setProductID");
}

// 21
QVariant KpLumoraFacade::preference(const QString&)
{
    notYetAvailable("preference");
    return QVariant();
}

// 22
QStringList KpLumoraFacade::pathsOfStandardProductFileResearch(const QString&, const QList<QDir>&,
                                                               const QString&, bool,
                                                               const QStringList&)
{
    notYetAvailable("pathsOfStandardProductFileResearch");
    return QStringList();
}

// 23
QString KpLumoraFacade::fullProductName(const QString&)
{
    notYetAvailable("fullProductName");
    return QString();
}

// 24
void KpLumoraFacade::createCPRTemplate(const QString&, const QDir&)
{
    notYetAvailable("createCPRTemplate");
}

// 25
bool KpLumoraFacade::autoOptimizeImage(QImage*)
{
    return false;
}

// 26
QString KpLumoraFacade::TRANSLATE(const QString& text)
{
    return KpTR::TRANSLATE(text, text);
}

// 27
QString KpLumoraFacade::TRANSLATE(const QString& english, const QString& german)
{
    return KpTR::TRANSLATE(english, german);
}

// 28
bool KpLumoraFacade::soundEffects()
{
    notYetAvailable("soundEffects");
    return false;
}

// 29
bool KpLumoraFacade::unzip(const QString&, const QString&)
{
    notYetAvailable("unzip");
    return false;
}

// 30
QString KpLumoraFacade::language()
{
    notYetAvailable("language");
    return QString();
}

// 31
QString KpLumoraFacade::country()
{
    notYetAvailable("country");
    return QString();
}

// 32
QString KpLumoraFacade::keyaccount()
{
    notYetAvailable("keyaccount");
    return QString();
}

// 33
void KpLumoraFacade::setImageUsageQuantity(const QStringList&, const QString&)
{
    notYetAvailable("setImageUsageQuantity");
}

// 34
void KpLumoraFacade::modifyImageUsageQuantity(const QStringList&, const QStringList&)
{
    notYetAvailable("modifyImageUsageQuantity");
}

// 35
bool KpLumoraFacade::save(const QDir&, bool)
{
    notYetAvailable("save");
    return false;
}

// 36
QIcon KpLumoraFacade::createIcon(const QString&)
{
    notYetAvailable("createIcon");
    return QIcon();
}

// 37
QPixmap* KpLumoraFacade::createPixmap(const QString&)
{
    notYetAvailable("createPixmap");
    return nullptr;
}

// 38
bool KpLumoraFacade::inDeamonMode()
{
    notYetAvailable("inDeamonMode");
    return false;
}

// 39
void KpLumoraFacade::removeDirWithContent(const QString& path)
{
    KpPlatformIndependent::removeDir(path);
}

// 40
void KpLumoraFacade::bugReport()
{
    notYetAvailable("bugReport");
}
