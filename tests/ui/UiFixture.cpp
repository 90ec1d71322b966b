/*
 * Builds a main window under a configuration written for the test and records the message boxes it
 * shows. A test calls configure() first, then one of the create methods, which make the factory
 * when there is none yet. Window, factory, configuration and answer policy are also reachable
 * through process-wide state, so the destructor clears them.
 */
#include "UiFixture.h"

#include "KpApplicationConfig.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpModeFactory.h"
#include "KpOfflineClientFactory.h"
#include "KpTR.h"
#include "KpTestSupport.h"

#include <QAbstractButton>
#include <QApplication>

UiFixture::UiFixture()
{
    KpTR::setSourceLanguage(QStringLiteral("en"));
}

UiFixture::~UiFixture()
{
    tearDown();
    KpPLUGIN::KpMessageBox::setAnswerPolicy(KpPLUGIN::KpMessageBox::AnswerPolicy());
    KpApplicationConfig::setInstance(nullptr);
}

void UiFixture::configure(const QMap<QString, QString>& elements)
{
    QMap<QString, QString> all{{QStringLiteral("developermode_keysequence"), QStringLiteral("QUIBBLEFOX")},
                               {QStringLiteral("joke_keysequence"), QStringLiteral("JQVW")}};
    // The caller's elements go in last, so one with the same key replaces the default.
    for (auto it = elements.cbegin(); it != elements.cend(); ++it)
        all.insert(it.key(), it.value());
    KpTestSupport::useTestLabConfig(dir.filePath(QStringLiteral("default.xml")), all);
}

KpOfflineClientFactory* UiFixture::createFactory()
{
    KpOfflineClientFactory::setFactory(qApp);
    factory = KpOfflineClientFactory::instance();
    return factory;
}

KpMainWindow* UiFixture::createMainWindow()
{
    if (!factory)
        createFactory();
    window = factory->createMainWindow();
    mainApplicationWindow = window;
    return window;
}

KpMainWindow* UiFixture::createMainScreen()
{
    KpModeFactory::resetClassData();
    createMainWindow();
    factory->createMainScreen(window);
    return window;
}

void UiFixture::tearDown()
{
    // The window goes before the factory that made it. Both pointers are set to null, so the
    // destructor can call this again after a test has done so itself.
    delete window;
    window = nullptr;
    mainApplicationWindow = nullptr;
    KpModeFactory::resetClassData();
    if (factory && myFactory == factory)
        myFactory = nullptr;
    delete factory;
    factory = nullptr;
}

void UiFixture::answerBoxes()
{
    // The policy captures this fixture, so it must not outlive it; the destructor puts an empty
    // policy in its place. A box without an Ok button yields a null button here.
    KpPLUGIN::KpMessageBox::setAnswerPolicy([this](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
        boxTexts << box->text();
        boxInformativeTexts << box->informativeText();
        return box->button(QMessageBox::Ok);
    });
}
