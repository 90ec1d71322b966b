/*
 * Shows a text editor for a note and stores the text in the order under the page's note name. Each
 * change of the text runs through checkTextLength(), which cuts what is too long, so validate()
 * can store the text without measuring it. Both read the editor through typedText(), so the text
 * that is measured is the text that is stored.
 */
#include "KpWizPageOrderNotes.h"

#include "KpOrder.h"
#include "KpTR.h"
#include "KpTypedText.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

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

// Only two names have a caption of their own. A name such as "gift" gets the general caption,
// while its note is still stored under "gift".
QString KpWizPageOrderNotes::caption() const
{
    if (myNoteName == QLatin1String("production"))
        return KpTR::TRANSLATE(tr("Notes for the production of your order (at most 500 characters):"),
                               tr("@Hinweise für die Herstellung Ihres Auftrags (höchstens 500 Zeichen):"));
    if (myNoteName == QLatin1String("shipment"))
        return KpTR::TRANSLATE(tr("Notes for the shipment of your order (at most 500 characters):"),
                               tr("@Hinweise für den Versand Ihres Auftrags (höchstens 500 Zeichen):"));
    return KpTR::TRANSLATE(tr("Notes on your order (at most 500 characters):"),
                           tr("@Anmerkungen zu Ihrem Auftrag (höchstens 500 Zeichen):"));
}

QWidget* KpWizPageOrderNotes::createContentWidget()
{
    // The editor under a caption that says what the box is for.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(caption(), content);
    label->setObjectName(QStringLiteral("notesCaption"));
    label->setWordWrap(true);
    column->addWidget(label);
    myEditor = new QTextEdit(content);
    label->setBuddy(myEditor);
    // The slot uses myEditor without a test, so the editor has to be assigned before this
    // connection is made.
    connect(myEditor, &QTextEdit::textChanged, this, &KpWizPageOrderNotes::checkTextLength);
    column->addWidget(myEditor, 1);
    return content;
}

void KpWizPageOrderNotes::checkTextLength()
{
    // The limit counts characters (code points), not UTF-16 units, and never cuts one in half:
    // an emoji counts once and is kept whole or left out whole.
    const QString text = KpPLUGIN::typedText(*myEditor->document());
    // A quick way out: a text never has more characters than UTF-16 units, so 500 units or fewer
    // are within the limit.
    if (text.size() <= maximumLength)
        return;
    qsizetype end = 0;
    int characters = 0;
    while (end < text.size() && characters < maximumLength) {
        // Steps over a surrogate pair as one character. For 499 letters and two emojis (503 units)
        // the loop stops after 500 characters at unit 501, which keeps the first emoji and drops
        // the second.
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate()) ? 2 : 1;
        ++characters;
    }
    // setPlainText() raises textChanged and so calls this slot again. That second run finds end
    // equal to the size and changes nothing, which ends the recursion; a text of 501 units with
    // 500 characters is left alone in the same way.
    if (end < text.size())
        myEditor->setPlainText(text.left(end));
}

qint8 KpWizPageOrderNotes::validate()
{
    // Without an editor the page was not shown, and a note already in the cart stays untouched.
    if (myEditor && !myNoteName.isEmpty() && order()) {
        // An empty text takes back a note stored before.
        order()->setNoteText(myNoteName, KpPLUGIN::typedText(*myEditor->document()));
    }
    return 2;
}
