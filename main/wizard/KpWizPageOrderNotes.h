#ifndef KPWIZPAGEORDERNOTES_H
#define KPWIZPAGEORDERNOTES_H

#include "KpWizPageOrder.h"

class QTextEdit;

// "notes": a free-text note of at most 500 characters, stored in the cart under the name of
// the attribute "name" (default "general") when the customer moves on.  An emptied note
// removes the note.
class KpWizPageOrderNotes : public KpWizPageOrder
{
    Q_OBJECT
public:
    static const int maximumLength = 500;

    KpWizPageOrderNotes(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderNotes();
    ~KpWizPageOrderNotes() override;

    qint8 validate() override;
    QWidget* createContentWidget() override;
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;

    QTextEdit* editor() const { return myEditor; }
    QString noteName() const { return myNoteName; }
    // The caption above the editor: what the note is for, in the program's language.
    QString caption() const;

public slots:
    void checkTextLength();

private:
    QTextEdit* myEditor = nullptr;
    QString myNoteName;
};

#endif // KPWIZPAGEORDERNOTES_H
