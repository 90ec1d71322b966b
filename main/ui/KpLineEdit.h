#ifndef KPLINEEDIT_H
#define KPLINEEDIT_H

#include <QLineEdit>

// The line edit of the program's forms.  It can be marked legal or illegal (the property
// "myLegal", on which the installation's style sheets select) and hands every change of its
// text to the checker object of its form (its slot checkIntegrity(const QString&)).
class KpLineEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(bool myLegal READ isLegal WRITE setLegal STORED true DESIGNABLE true SCRIPTABLE true)
public:
    KpLineEdit(const QString& text, QWidget* parent, const char* name = nullptr,
               QObject* checker = nullptr);
    explicit KpLineEdit(QWidget* parent = nullptr, const char* name = nullptr,
                        QObject* checker = nullptr);

    // Fixes the width of the edit for n digits.
    void setLineEditCharWidth(int n);

    bool isLegal() const { return myLegal; }
    void setLegal(bool legal);

    // The style text applied when a form field changes its mark: "config/style.css" followed
    // by the operating system's style sheet ("config/style_<os>.css", the Mac one when the
    // installation has none for this system).  Empty when neither exists.
    static QString legalStyleSheet();
    // Applies a new legal mark to a widget (shared by the form widgets).
    static void applyLegalStyle(QWidget* widget);

public slots:
    // Clears the edit when the given text is not empty.
    virtual void specialClear(QString text);

private:
    void init(const char* name, QObject* checker);
    bool myLegal = true;
};

#endif
