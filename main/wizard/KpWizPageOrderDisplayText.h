#ifndef KPWIZPAGEORDERDISPLAYTEXT_H
#define KPWIZPAGEORDERDISPLAYTEXT_H

#include "KpWizPageOrder.h"

class QLabel;

// "displaytext": shows a text file of the installation's text folder (attribute "textfile"),
// as rich text when it looks like it.  A derived page builds its own text in createText().
class KpWizPageOrderDisplayText : public KpWizPageOrder
{
    Q_OBJECT
public:
    KpWizPageOrderDisplayText(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderDisplayText();
    ~KpWizPageOrderDisplayText() override;

    QWidget* createContentWidget() override;
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;
    // Empty without a file name, else the file's text.
    virtual QString createText();
    // The file of the text folder as Latin-1 text up to its first zero byte; empty (with a
    // debug line) when it is missing or cannot be read.
    static QString readTextFile(const QString& fileName);

    QString textFileName() const { return myTextFileName; }

protected:
    void setTextFileName(const QString& name) { myTextFileName = name; }
    // The frame with the word-wrapped label in its middle cell.
    QWidget* createTextScreen(const char* frameName, const char* labelName);

private:
    QString myTextFileName;
};

#endif // KPWIZPAGEORDERDISPLAYTEXT_H
