#ifndef KPWIZPAGESUMMARY_H
#define KPWIZPAGESUMMARY_H

// The last and the first page of the product-property wizard: the summary of the product the
// choices lead to (number, name, properties, price, delivery time, picture, description), and
// the choice among the themes of a product plug-in with a button that downloads more.

#include "KpWizard.h"

#include <functional>

class QCheckBox;
class QVBoxLayout;

class KpWizPageSummary : public KpWizPage
{
    Q_OBJECT
public:
    explicit KpWizPageSummary(bool updateMode, QWidget* parent = nullptr);

    void initializePage() override;
    // Finish stays off while no product matches the choices.
    bool isComplete() const override { return hasProduct; }
    // True when the change is to reach every cart line of the product.
    bool updateAll() const;
    bool isUpdateMode() const { return updateMode; }
    QCheckBox* checkBox() const { return myCheckBox; }
    // The rich text shown (tests).
    QString summaryText() const { return myText; }

public slots:
    void deleteMyObjects() override;

private:
    bool updateMode;
    QCheckBox* myCheckBox = nullptr;
    QString myText;
    bool hasProduct = false;
};

class KpWizPageThemeSelection : public KpWizPage
{
    Q_OBJECT
public:
    KpWizPageThemeSelection(const QString& plugin, const QString& category,
                            QWidget* parent = nullptr);
    ~KpWizPageThemeSelection() override;

    void initializePage() override;
    void setUpThemesLayout(const QString& plugin);
    QString plugin() const { return pluginName; }
    QString category() const { return themeCategory; }

    // The download dialog; tests replace it.
    using DownloadRunner = std::function<void(QWidget* parent, const QString& plugin)>;
    static void setDownloadRunner(DownloadRunner runner);

public slots:
    void downloadThemes();

private:
    QString pluginName;
    QVBoxLayout* pageLayout = nullptr;
    QList<QObject*> themeObjects;
    QString themeCategory;
};

#endif // KPWIZPAGESUMMARY_H
