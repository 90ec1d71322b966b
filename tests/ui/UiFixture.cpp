#include "UiFixture.h"

#include "KpApplicationConfig.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpModeFactory.h"
#include "KpOfflineClientFactory.h"
#include "KpTR.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTextStream>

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
    QMap<QString, QString> all{{QStringLiteral("programname"), QStringLiteral("Test Lab")},
                               {QStringLiteral("keyaccount"), QStringLiteral("TEST-1")},
                               {QStringLiteral("distribution"), QStringLiteral("desktop")},
                               {QStringLiteral("shoppingcartlayout"), QStringLiteral("1")},
                               {QStringLiteral("use_modes"), QStringLiteral("true")},
                               {QStringLiteral("has_album"), QStringLiteral("true")},
                               {QStringLiteral("developermode_keysequence"), QStringLiteral("QUIBBLEFOX")},
                               {QStringLiteral("joke_keysequence"), QStringLiteral("JQVW")}};
    for (auto it = elements.cbegin(); it != elements.cend(); ++it)
        all.insert(it.key(), it.value());
    const QString path = dir.filePath(QStringLiteral("default.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the test configuration");
    QTextStream out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<applicationConfig>\n";
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (it.value().isNull())
            continue;
        out << "  <" << it.key() << ">" << it.value().toHtmlEscaped() << "</" << it.key() << ">\n";
    }
    out << "</applicationConfig>\n";
    file.close();
    KpApplicationConfig::setInstance(new KpApplicationConfig(path));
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
    KpPLUGIN::KpMessageBox::setAnswerPolicy([this](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
        boxTexts << box->text();
        boxInformativeTexts << box->informativeText();
        return box->button(QMessageBox::Ok);
    });
}
