#ifndef KPWIZARD_H
#define KPWIZARD_H

// The thin wizard and page bases of the product-property wizard: a translated Cancel button
// and a fixed frame for the wizard; for each page an information picture and text looked up
// in the application's or a plug-in's resources, and the list of objects it built for its
// current content, so the content can be thrown away and built again.

#include <QtCore/QList>
#include <QtGui/QPixmap>
#include <QtWidgets/QWizard>
#include <QtWidgets/QWizardPage>

class KpWizPage;

class KpWizard : public QWizard
{
    Q_OBJECT
public:
    explicit KpWizard(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // The page of that id as a KpWizPage; null (with a warning) when there is none.
    KpWizPage* etPage(int id) const;
    // Wizards that show only their pages' frames: no margins, no buttons, no decoration.
    void useTotalMode(bool total);
    bool isTotalMode() const { return totalMode; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool totalMode = false;
};

class KpWizPage : public QWizardPage
{
    Q_OBJECT
public:
    explicit KpWizPage(QWidget* parent = nullptr);

    QWizard* etWizard() const { return wizard(); }
    // A commit page only when asked and the page is not the final one.
    void setCommitPage(bool commit);

    QString infoText;
    QPixmap infoPixmap;
    int pageId = -1;
    // Widgets and layouts built for the current content, in order of creation.
    QList<QObject*> myObjects;

public slots:
    // Loads "properties/<name>.png" (else "properties/default.png") and the text
    // "properties/<name>_<language>.txt" from the plug-in's, then the application's resources.
    virtual void setInfoPixmap2(const QString& name, const QString& pluginName);
    // A resource text file as one text: the first line, then every further line followed by
    // a blank; empty when there is no such file.
    virtual QString readLineFromFile(const QString& file, const QString& pluginName) const;
    // Throws the page's content away; the next initializePage builds it again.
    virtual void deleteMyObjects();

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Helpers over Qt object trees.
void loseMargins(QObject* object);
void hideSubs(QObject* object);
void dumpObjectStructure(QObject* object, int depth);

#endif // KPWIZARD_H
