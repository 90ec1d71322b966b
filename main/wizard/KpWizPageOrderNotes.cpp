#include "KpWizPageOrderNotes.h"

#include "KpOrder.h"

#include <QtWidgets/QTextEdit>

KpWizPageOrderNotes::KpWizPageOrderNotes(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent),
      myNoteName(element.attribute(QStringLiteral("name"), QStringLiteral("general")))
{
}

KpWizPageOrderNotes::KpWizPageOrderNotes() = default;

KpWizPageOrderNotes::~KpWizPageOrderNotes() = default;

KpWizPageOrder* KpWizPageOrderNotes::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderNotes(element, parent);
}

QWidget* KpWizPageOrderNotes::createContentWidget()
{
    myEditor = new QTextEdit;
    connect(myEditor, &QTextEdit::textChanged, this, &KpWizPageOrderNotes::checkTextLength);
    return myEditor;
}

void KpWizPageOrderNotes::checkTextLength()
{
    const QString text = myEditor->toPlainText();
    if (text.length() > maximumLength)
        myEditor->setPlainText(text.left(maximumLength));
}

qint8 KpWizPageOrderNotes::validate()
{
    if (myEditor && !myNoteName.isEmpty() && order()) {
        // An empty text takes back a note stored before.
        order()->setNoteText(myNoteName, myEditor->toPlainText());
    }
    return 2;
}
