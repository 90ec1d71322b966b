#include "KpQuestionnaire.h"

#include "KpCustomer.h"
#include "KpTR.h"
#include "KpTypedText.h"
#include "KpXmlText.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QDomDocument>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextStream>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>

namespace {

QString tr2(const char* english, const char* german)
{
    // Both texts are looked up in the translation context of Question, whichever class asks.
    return KpTR::TRANSLATE(Question::tr(english), Question::tr(german));
}

QVBoxLayout* frameLayout(QWidget* frame)
{
    return qobject_cast<QVBoxLayout*>(frame->layout());
}

// The document the report fragments are made in.  A node must not outlive the document that
// made it (its nodes create further nodes through it), and the fragments are handed to callers
// that import them later, so the document lives as long as the program.
QDomDocument& fragmentDocument()
{
    static QDomDocument document;
    return document;
}

// The prompt of a select-or-edit list stands in its edit field like a placeholder: an edit
// that starts from the prompt keeps only what the customer typed or pasted into it (deleting
// from it leaves the field empty), so the prompt never becomes part of an answer.  Picking an
// entry of the list, the prompt included, is taken as it is.
class PromptReplacingValidator : public QValidator
{
public:
    PromptReplacingValidator(const QString& prompt, const QStringList& choices, QObject* parent)
        : QValidator(parent)
        , prompt(prompt)
        , choices(choices)
        , shown(prompt)
    {
    }

    State validate(QString& input, int& pos) const override
    {
        // Applies only to the first change after the prompt was shown. An input equal to one of
        // the choices is a picked entry and passes unchanged.
        if (!prompt.isEmpty() && shown == prompt && input != prompt && !choices.contains(input)) {
            const int shortest = int(std::min(prompt.size(), input.size()));
            // Finds what was inserted by stripping the prompt's beginning and end from the input.
            // For the prompt "Choose" and the input "Choabose", head is 3 and tail is 3, which
            // leaves "ab" and moves the cursor from 5 to 2. Deleting the last letter gives "Choos"
            // with head 5 and tail 0, and nothing is left.
            int head = 0;
            while (head < shortest && prompt.at(head) == input.at(head))
                ++head;
            int tail = 0;
            // The limit keeps head and tail from covering the same characters. With the prompt
            // "aa" and the input "aaa", head is already 2, so tail stays 0 and one "a" remains.
            while (tail < shortest - head
                   && prompt.at(prompt.size() - 1 - tail) == input.at(input.size() - 1 - tail))
                ++tail;
            input = input.mid(head, input.size() - head - tail);
            pos = std::clamp(pos - head, 0, int(input.size()));
        }
        // Remembered for the next call: once the field shows something other than the prompt,
        // typing is left alone; when the prompt is picked again, replacing starts anew.
        shown = input;
        return Acceptable;
    }

private:
    const QString prompt;
    const QStringList choices;
    // The text the field shows, as the last change left it.
    mutable QString shown;
};

// Completes what is typed into a select-or-edit list inline from its entries, never from the
// prompt: completed to the prompt, the field would show the placeholder again and the next key
// would replace what was typed so far.  An empty field is not completed either, so a key that
// only takes the prompt away never fills in an entry the customer did not choose.
class EntryCompleter : public QCompleter
{
public:
    EntryCompleter(const QStringList& entries, QObject* parent)
        : QCompleter(entries, parent)
    {
        // Typing "ber" also finds an entry "Berlin".
        setCaseSensitivity(Qt::CaseInsensitive);
        setCompletionMode(QCompleter::InlineCompletion);
    }

    QStringList splitPath(const QString& path) const override
    {
        // No entry starts with a non-character: an empty text matches none.
        return path.isEmpty() ? QStringList{QString(QChar(0xFFFF))} : QCompleter::splitPath(path);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Question

Question::Question(const QString& question, QObject* parent, const char* name)
    : QObject(parent)
    , myQuestion(question)
{
    // The object name is more than a label: widget() derives the names of the child widgets from
    // it and commonElement() writes it into the report. It has to be set before either is used.
    if (name)
        setObjectName(QString::fromLatin1(name));
}

void Question::setAnswer(const QString& answer)
{
    // Stores the text without any signal; the answering() methods emit valueSet() themselves.
    myAnswer = answer;
}

void Question::setComment(const QString& comment)
{
    myComment = comment;
}

QWidget* Question::widget(QWidget* parent)
{
    const QString n = objectName();
    QFrame* frame = new QFrame(parent);
    frame->setObjectName(n + QStringLiteral("Frame"));
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    QVBoxLayout* box = new QVBoxLayout(frame);
    box->setObjectName(n + QStringLiteral("Box"));
    box->setContentsMargins(5, 5, 5, 5);
    box->setSpacing(2);
    QLabel* ask = new QLabel(myQuestion, frame);
    ask->setObjectName(n + QStringLiteral("Ask"));
    ask->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ask->setWordWrap(true);
    box->addWidget(ask);
    // The comment is read when the widget is built, so a later setComment() does not reach a frame
    // that already exists.
    if (!myComment.isEmpty()) {
        QLabel* tip = new QLabel(myComment, frame);
        tip->setObjectName(n + QStringLiteral("Tip"));
        tip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        tip->setWordWrap(true);
        box->addWidget(tip);
    }
    // The width is left to the surrounding layout and the height follows the content. FreeText
    // overrides this for its editor.
    frame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return frame;
}

void Question::insertInput(QWidget* frame, QWidget* input, int stretch)
{
    if (QVBoxLayout* box = frameLayout(frame))
        box->insertWidget(1, input, stretch);
}

void Question::insertInput(QWidget* frame, QLayout* input)
{
    if (QVBoxLayout* box = frameLayout(frame))
        box->insertLayout(1, input);
}

QDomDocumentFragment Question::commonElement(QDomElement* question, QDomElement* answer) const
{
    // Hands the two elements back through the pointers. QDom elements are handles to shared nodes,
    // so attributes and text that a caller adds afterwards still end up in the returned fragment.
    QDomDocument& document = fragmentDocument();
    QDomDocumentFragment fragment = document.createDocumentFragment();
    *question = document.createElement(QStringLiteral("question"));
    question->setAttribute(QStringLiteral("name"), objectName());
    QDomElement ask = document.createElement(QStringLiteral("ask"));
    ask.appendChild(document.createTextNode(myQuestion));
    question->appendChild(ask);
    *answer = document.createElement(QStringLiteral("answer"));
    question->appendChild(*answer);
    fragment.appendChild(*question);
    return fragment;
}

// ---------------------------------------------------------------------------------------------
// MultipleChoice

MultipleChoice::MultipleChoice(const char* name, int allowedAnswers, const QString& question,
                               QObject* parent)
    : Question(question, parent, name)
    , allowed(allowedAnswers)
{
}

QString MultipleChoice::readableAnswer() const
{
    switch (selected) {
    case Yes:
        return tr2("yes", "@Ja");
    case No:
        return tr2("no", "@Nein");
    case DontKnow:
        return tr2("Don't know", "@Weiß nicht");
    case DontCare:
        return tr2("Don't care", "@Irrelevant");
    default:
        return QString();
    }
}

void MultipleChoice::answering(int id)
{
    // The ID must be exactly one of the four answers. The mask test below would also let through a
    // combination of bits.
    if (id != Yes && id != No && id != DontKnow && id != DontCare)
        return;
    // Answers this question does not offer are ignored and leave the earlier selection as it is.
    if (!(allowed & id))
        return;
    selected = id;
    setAnswer(readableAnswer());
    emit valueSet();
}

bool MultipleChoice::isValid() const
{
    // Any chosen answer will do, "Don't know" and "Don't care" included.
    return selected > 0;
}

QWidget* MultipleChoice::widget(QWidget* parent)
{
    QWidget* frame = Question::widget(parent);
    // The group is a child of the frame and goes away with it.
    QButtonGroup* group = new QButtonGroup(frame);
    group->setObjectName(objectName() + QStringLiteral("Buttons"));
    group->setExclusive(true);
    QHBoxLayout* row = new QHBoxLayout;
    const struct
    {
        int bit;
        const char* english;
        const char* german;
    } labels[] = {{Yes, "yes", "@Ja"},
                  {No, "no", "@Nein"},
                  {DontKnow, "Don't know", "@Weiß nicht"},
                  {DontCare, "Don't care", "@Irrelevant"}};
    for (const auto& label : labels) {
        if (!(allowed & label.bit))
            continue;
        QRadioButton* button = new QRadioButton(tr2(label.english, label.german), frame);
        row->addWidget(button);
        // The answer's bit serves as the button's ID, so idClicked delivers to answering() just
        // the value it expects.
        group->addButton(button, label.bit);
    }
    row->addStretch();
    insertInput(frame, row);
    connect(group, &QButtonGroup::idClicked, this, &MultipleChoice::answering);
    return frame;
}

QDomNode MultipleChoice::toDOM() const
{
    QDomElement question;
    QDomElement answer;
    QDomDocumentFragment fragment = commonElement(&question, &answer);
    question.setAttribute(QStringLiteral("type"), QStringLiteral("multiplechoice"));
    // The number identifies the answer independently of the language; the text beside it is in the
    // language in use.
    answer.setAttribute(QStringLiteral("value"), QString::number(selected));
    answer.appendChild(fragmentDocument().createTextNode(readableAnswer()));
    return fragment;
}

// ---------------------------------------------------------------------------------------------
// FreeText

FreeText::FreeText(const char* name, const QString& question, QObject* parent)
    : Question(question, parent, name)
{
}

QWidget* FreeText::widget(QWidget* parent)
{
    QWidget* frame = Question::widget(parent);
    // The text lives in this editor alone and is not copied through setAnswer(). text() reads it
    // there on each call.
    editor = new QPlainTextEdit(frame);
    editor->setObjectName(objectName() + QStringLiteral("Edit"));
    insertInput(frame, editor, 1);
    connect(editor, &QPlainTextEdit::textChanged, this, &FreeText::answering);
    // Replaces the fixed height of the common frame, so the editor, inserted with stretch 1, can
    // use the space it is given.
    frame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return frame;
}

QString FreeText::text() const
{
    // Before widget() has made an editor the text is empty, and isValid() then holds only for a
    // minimum length of 0 or less.
    return editor ? KpPLUGIN::typedText(*editor->document()) : QString();
}

void FreeText::answering()
{
    emit valueSet();
}

bool FreeText::isValid() const
{
    return text().size() >= minLength;
}

QDomNode FreeText::toDOM() const
{
    QDomElement question;
    QDomElement answer;
    QDomDocumentFragment fragment = commonElement(&question, &answer);
    // Written as a CDATA section, so "<" and "&" appear in the report as typed.
    answer.appendChild(fragmentDocument().createCDATASection(text()));
    return fragment;
}

// ---------------------------------------------------------------------------------------------
// SelectOrEdit

SelectOrEdit::SelectOrEdit(const char* name, const QString& question, const QStringList& choices,
                           QObject* parent)
    : Question(question, parent, name)
    , choices(choices)
    , prompt(choices.value(0))
{
}

QWidget* SelectOrEdit::widget(QWidget* parent)
{
    QWidget* frame = Question::widget(parent);
    combo = new QComboBox(frame);
    combo->setObjectName(objectName() + QStringLiteral("Choice"));
    // Comes before the validator and the completer, as both act on the edit field that an editable
    // box has.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(choices);
    combo->setCurrentIndex(0);
    combo->setValidator(new PromptReplacingValidator(prompt, choices, combo));
    // The prompt stays in the list to be picked but is taken out of the completer's entries.
    QStringList entries = choices;
    entries.removeAll(prompt);
    combo->setCompleter(new EntryCompleter(entries, combo));
    insertInput(frame, combo);
    // Connected after the box is filled, so the prompt shown at the start is neither stored as an
    // answer nor reported as a change. The overload has to be named because answering() also
    // exists for an index.
    connect(combo, &QComboBox::editTextChanged, this,
            qOverload<const QString&>(&SelectOrEdit::answering));
    return frame;
}

void SelectOrEdit::answering(const QString& text)
{
    setAnswer(text);
    emit valueSet();
}

void SelectOrEdit::answering(int index)
{
    selectedIndex = index;
    setAnswer(combo ? combo->itemText(index) : choices.value(index));
    emit valueSet();
}

bool SelectOrEdit::isValid() const
{
    // The prompt does not count as an answer, even when it was picked from the list. Any other
    // text does, whether it is in the list or not.
    return !answer().isEmpty() && answer() != prompt;
}

QDomNode SelectOrEdit::toDOM() const
{
    QDomElement question;
    QDomElement answerElement;
    QDomDocumentFragment fragment = commonElement(&question, &answerElement);
    question.setAttribute(QStringLiteral("type"), QStringLiteral("select_or_edit"));
    answerElement.appendChild(fragmentDocument().createTextNode(answer()));
    return fragment;
}

// ---------------------------------------------------------------------------------------------
// AutoAnswer

AutoAnswer::AutoAnswer(const char* name, const QString& question, const QString& answer,
                       QObject* parent)
    : Question(question, parent, name)
{
    // The answer is fixed from the start, so widget() only displays it.
    setAnswer(answer);
}

QWidget* AutoAnswer::widget(QWidget* parent)
{
    QWidget* frame = Question::widget(parent);
    // Lines longer than the page (paths, addresses) scroll sideways instead of being cut off;
    // the whole height is shown.
    QScrollArea* scroll = new QScrollArea(frame);
    scroll->setObjectName(objectName() + QStringLiteral("Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Made without a parent because setWidget() below takes ownership. Text and format are set
    // before that, since the scroll area sizes the label from its size hint at that moment.
    QLabel* shown = new QLabel(answer());
    shown->setObjectName(objectName() + QStringLiteral("Answer"));
    // The answer is read as rich text, so line breaks and emphasis have to be given as markup.
    shown->setTextFormat(Qt::RichText);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scroll->setWidget(shown);
    // Adds the height of the horizontal scroll bar, so the bar does not cover the last line when
    // it appears; with the vertical bar switched off, that line could not be scrolled to.
    scroll->setMinimumHeight(shown->sizeHint().height()
                             + scroll->horizontalScrollBar()->sizeHint().height());
    insertInput(frame, scroll);
    return frame;
}

QDomNode AutoAnswer::toDOM() const
{
    QDomElement question;
    QDomElement answerElement;
    QDomDocumentFragment fragment = commonElement(&question, &answerElement);
    question.setAttribute(QStringLiteral("type"), QStringLiteral("autoanswer"));
    // The markup of the answer goes into the report unparsed, as character data.
    answerElement.appendChild(fragmentDocument().createCDATASection(answer()));
    return fragment;
}

// ---------------------------------------------------------------------------------------------
// TextVar

void TextVar::set(const QString& value)
{
    myValue = value;
    // Emitted even when the value is unchanged, so a slot that sets the same variable again would
    // recurse without end.
    emit valueChanged(value);
}

// ---------------------------------------------------------------------------------------------
// Contact

Contact::Contact(const QString& salutation, const QString& firstName, const QString& lastName,
                 const QString& street, const QString& zip, const QString& city,
                 const QString& country, const QString& phone, const QString& fax,
                 const QString& email)
    : salutation(salutation)
    , firstName(firstName)
    , lastName(lastName)
    , street(street)
    , zip(zip)
    , city(city)
    , country(country)
    , phone(phone)
    , fax(fax)
    , email(email)
{
}

QList<QString Contact::*> Contact::fieldsInOrder()
{
    return {&Contact::salutation, &Contact::firstName, &Contact::lastName, &Contact::street,
            &Contact::zip,        &Contact::city,      &Contact::country,  &Contact::phone,
            &Contact::fax,        &Contact::email};
}

const Contact& Contact::fieldNames()
{
    // A Contact whose fields hold their own XML element names, so one member pointer gives both
    // value and name. Files already saved can be read only while these names stay.
    static const Contact names(QStringLiteral("salutation"), QStringLiteral("firstName"),
                               QStringLiteral("lastName"), QStringLiteral("street"),
                               QStringLiteral("zip"), QStringLiteral("city"),
                               QStringLiteral("country"), QStringLiteral("phone"),
                               QStringLiteral("fax"), QStringLiteral("email"));
    return names;
}

const Contact& Contact::mustFields()
{
    const QString must = QStringLiteral("* ");
    // A field is a must field if its text here is not empty. Phone and fax are the two without the
    // mark.
    static const Contact marks(must, must, must, must, must, must, must, QString(), QString(),
                               must);
    return marks;
}

bool Contact::isValid() const
{
    const Contact& must = mustFields();
    for (QString Contact::*field : {&Contact::firstName, &Contact::lastName, &Contact::street,
                                    &Contact::zip, &Contact::city, &Contact::phone, &Contact::fax,
                                    &Contact::email}) {
        // Looks up the mark and the value through the same pointer. Salutation and country are not
        // among the fields checked.
        if (!(must.*field).isEmpty() && (this->*field).isEmpty())
            return false;
    }
    // At least one way to reach the customer is needed. While email carries the mark, the loop has
    // already made sure of that.
    return !email.isEmpty() || !phone.isEmpty() || !fax.isEmpty();
}

void Contact::fromKpCustomer(KpCustomer& customer)
{
    // The customer's keys are paired with the fields by position, and they are spelled differently
    // from the XML names ("firstname", not "firstName"). A field added to fieldsInOrder() needs
    // its key at the same place here, or the loop reads past the end of the array.
    const char* const keys[] = {"salutation", "firstname", "lastname", "street", "zip",
                                "city",       "country",   "phone",    "fax",    "email"};
    const QList<QString Contact::*> fields = fieldsInOrder();
    for (int i = 0; i < fields.size(); ++i)
        this->*fields.at(i) = customer.get(QString::fromLatin1(keys[i]));
}

QDomNode Contact::toDOM() const
{
    QDomDocument& document = fragmentDocument();
    QDomDocumentFragment fragment = document.createDocumentFragment();
    QDomElement root = document.createElement(QStringLiteral("contact"));
    root.setAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    const Contact& names = fieldNames();
    for (QString Contact::*field : fieldsInOrder()) {
        QDomElement element = document.createElement(names.*field);
        // An empty field still gets its element, without a text. load() can thus tell "saved as
        // empty" from "not in the file".
        if (!(this->*field).isEmpty())
            element.appendChild(document.createTextNode(this->*field));
        root.appendChild(element);
    }
    fragment.appendChild(root);
    return fragment;
}

bool Contact::save(QFile& file) const
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QDomDocument document(QStringLiteral("CONTACT"));
    // The declaration says utf-8, so the stream below has to be set to the same encoding.
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    // The nodes belong to the shared fragment document and have to be imported before another
    // document can take them. Appending a fragment inserts its children, here the contact element.
    document.appendChild(document.importNode(toDOM(), true));
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    stream << KpPLUGIN::KpXmlText::documentText(document, 1);
    // Moves what the stream still buffers into the file before it is closed.
    stream.flush();
    file.close();
    return file.error() == QFileDevice::NoError;
}

bool Contact::load(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QDomDocument document;
    // When the file cannot be opened or parsed, the method returns false before any field is
    // touched.
    if (!KpPLUGIN::KpXmlText::readDocument(document, file.readAll())) {
        file.close();
        return false;
    }
    file.close();
    const QDomElement root = document.documentElement();
    const Contact& names = fieldNames();
    for (QString Contact::*field : fieldsInOrder()) {
        const QDomElement element = root.firstChildElement(names.*field);
        // A missing element leaves the field's present value, while an empty element clears it.
        if (!element.isNull())
            this->*field = element.text();
    }
    return true;
}

QDomNode Contact::htmlTable(const char* cssClass) const
{
    QDomDocument& document = fragmentDocument();
    QDomDocumentFragment fragment = document.createDocumentFragment();
    QDomElement table = document.createElement(QStringLiteral("table"));
    table.setAttribute(QStringLiteral("class"),
                       cssClass ? QString::fromLatin1(cssClass) : QStringLiteral("contact"));
    table.setAttribute(QStringLiteral("rowpadding"), QStringLiteral("0"));
    fragment.appendChild(table);

    QDomElement row = document.createElement(QStringLiteral("tr"));
    table.appendChild(row);
    QDomElement address = document.createElement(QStringLiteral("td"));
    row.appendChild(address);
    // Both helpers append to the address cell, which is already part of the table; nodes may be
    // filled after they are inserted.
    auto text = [&](const QString& value) { address.appendChild(document.createTextNode(value)); };
    auto lineBreak = [&] { address.appendChild(document.createElement(QStringLiteral("br"))); };
    if (!salutation.isEmpty()) {
        text(salutation);
        lineBreak();
    }
    text(firstName + QLatin1Char(' ') + lastName);
    lineBreak();
    text(street);
    lineBreak();
    text(zip + QLatin1Char(' ') + city);

    // The ways of contact stand to the right of the address, one row each, and empty ones are
    // skipped.
    const struct
    {
        const QString* value;
        QString label;
    } ways[] = {{&phone, tr2("phone:", "@Telefon:")},
                {&fax, tr2("fax:", "@Fax:")},
                {&email, tr2("e-mail:", "@E-Mail:")}};
    int pairs = 0;
    for (const auto& way : ways) {
        if (way.value->isEmpty())
            continue;
        // The first pair shares the row of the address; only further pairs open a new one. With
        // phone and e-mail but no fax, the table has two rows.
        if (pairs > 0) {
            row = document.createElement(QStringLiteral("tr"));
            table.appendChild(row);
        }
        QDomElement label = document.createElement(QStringLiteral("td"));
        label.setAttribute(QStringLiteral("align"), QStringLiteral("right"));
        label.appendChild(document.createTextNode(way.label));
        row.appendChild(label);
        QDomElement value = document.createElement(QStringLiteral("td"));
        value.appendChild(document.createTextNode(*way.value));
        row.appendChild(value);
        ++pairs;
    }
    // The address cell spans all rows of the pairs, here known only after the loop. Otherwise the
    // labels of the second row would slip into the address column. With no pair or one pair there
    // is a single row and nothing to span.
    if (pairs >= 2)
        address.setAttribute(QStringLiteral("rowspan"), QString::number(pairs));
    return fragment;
}
