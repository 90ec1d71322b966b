#include "KpWizardOrderCD.h"

#include "KpCDBurner.h"
#include "KpRestarter.h"
#include "KpTR.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

KpWizardOrderCD* KpWizardOrderCD::tryNew(KpOrder* order, QWidget* parent, Qt::WindowFlags flags)
{
    const KpWizConfig graph(QStringLiteral("cd"), QStringLiteral("CDWizard"));
    if (graph.isNull() || !order)
        return nullptr;
    return new KpWizardOrderCD(*order, graph, parent, flags);
}

KpWizardOrderCD::KpWizardOrderCD(KpOrder& cart, const KpWizConfig& graph, QWidget* parent,
                                 Qt::WindowFlags flags)
    : KpWizardOrder(cart, graph, parent, flags),
      myImageName(KpCDOrderCollector::imageName()),
      myCollector(&cart)
{
}

KpWizardOrderCD::~KpWizardOrderCD() = default;

KpCDBurner* KpWizardOrderCD::createCDWriter(const QString& name)
{
    if (!name.isEmpty())
        myCDWriter = KpCDBurner::burner(name);
    return myCDWriter;
}

QStringList KpWizardOrderCD::prepareCDBurn()
{
    const QStringList files = myCollector.prepareCDBurn(myProgressDisplay);
    switch (myCollector.failure()) {
    case KpCDOrderCollector::OrderFileFailed:
        close();
        break;
    case KpCDOrderCollector::OrderFilesRefused:
        reactOnFailureCreateOrderFiles(myCollector.pluginMessage());
        break;
    default:
        break;
    }
    return files;
}

void KpWizardOrderCD::cleanupAfterBurn(const QStringList& files, bool removeImage)
{
    myCollector.cleanupAfterBurn(files, removeImage);
}

bool KpWizardOrderCD::makeSourceDir()
{
    return myCollector.makeSourceDir();
}

void KpWizardOrderCD::writeFileFailed(const QString& file)
{
    myCollector.writeFileFailed(file);
}

void KpWizardOrderCD::reactOnFailureCreateOrderFiles(const QString& message)
{
    QString text = message;
    if (!restart(text))
        return; // the burn page ends the wizard
    const bool reorder = askForRestartAndReorderAfterFailure(text);
    KpRestarter::quitApplication();
    if (reorder)
        KpRestarter::startDetached(QCoreApplication::applicationFilePath(),
                                   {QStringLiteral("-C"), QStringLiteral("ordercd")});
}

bool KpWizardOrderCD::setProgressDisplay(KpProgressDisplay* display)
{
    if (myProgressDisplay)
        return false;
    myProgressDisplay = display;
    return true;
}

void KpWizardOrderCD::setProgress(int value)
{
    if (myProgressDisplay)
        myProgressDisplay->setProgress(value);
}

void KpWizardOrderCD::setProgressMaximum(int maximum)
{
    if (myProgressDisplay)
        myProgressDisplay->setProgressMaximum(maximum);
}

void KpWizardOrderCD::setProgressText(QString text)
{
    if (myProgressDisplay)
        myProgressDisplay->setProgressText(text);
}
