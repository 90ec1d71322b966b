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
    // The limit counts characters (code points), not UTF-16 units, and never cuts one in half:
    // an emoji counts once and is kept whole or left out whole.
    const QString text = myEditor->toPlainText();
    if (text.size() <= maximumLength)
        return;
    qsizetype end = 0;
    int characters = 0;
    while (end < text.size() && characters < maximumLength) {
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate()) ? 2 : 1;
        ++characters;
    }
    if (end < text.size())
        myEditor->setPlainText(text.left(end));
}

qint8 KpWizPageOrderNotes::validate()
{
    if (myEditor && !myNoteName.isEmpty() && order()) {
        // An empty text takes back a note stored before.
        order()->setNoteText(myNoteName, myEditor->toPlainText());
    }
    return 2;
}
