#ifndef UIFIXTURE_H
#define UIFIXTURE_H

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class KpMainWindow;
class KpOfflineClientFactory;

// Builds main windows under a configuration written for the test.
class UiFixture
{
public:
    UiFixture();
    ~UiFixture();

    // Writes a configuration with these elements (over a few defaults) and makes it current.
    void configure(const QMap<QString, QString>& elements);
    // Creates the factory of the configured edition through the edition choice.
    KpOfflineClientFactory* createFactory();
    // The main window with its menus only.
    KpMainWindow* createMainWindow();
    // The main window with its main screen, as the start-up builds it.
    KpMainWindow* createMainScreen();
    // Deletes the main window and the factory.
    void tearDown();

    // Message boxes: answered with Ok (or Escape); their texts are kept here.
    QStringList boxTexts;
    QStringList boxInformativeTexts;
    void answerBoxes();

    KpMainWindow* window = nullptr;
    KpOfflineClientFactory* factory = nullptr;

private:
    QTemporaryDir dir;
};

#endif
