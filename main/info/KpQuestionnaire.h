#ifndef KPQUESTIONNAIRE_H
#define KPQUESTIONNAIRE_H

// The pieces of the problem-report questionnaire: the questionnaire items (Question and its
// kinds), the customer's contact record for the report and a shared text value.
//
// An item is used in this order: construct it with the page as parent, setComment with a hint,
// connect valueSet, call widget() once and place the result; later isValid() and toDOM().

#include <QDomDocumentFragment>
#include <QObject>
#include <QString>
#include <QStringList>

class KpCustomer;
class QComboBox;
class QFile;
class QLayout;
class QPlainTextEdit;
class QWidget;

// A questionnaire item: a question, its answer and a hint shown under the question (never
// written into the report).  Its XML form is one element "question" with the attribute "name"
// (the object name), a child "ask" and a child "answer".
class Question : public QObject
{
    Q_OBJECT
public:
    Question(const QString& question, QObject* parent, const char* name);

    virtual QString question() const { return myQuestion; }
    virtual QString answer() const { return myAnswer; }
    virtual QString comment() const { return myComment; }
    virtual bool isValid() const = 0;
    // One "question" element in a fragment; the base builds the common element.
    virtual QDomNode toDOM() const = 0;
    // The framed input of the item: the question, the kind's input, the hint.
    virtual QWidget* widget(QWidget* parent);

public slots:
    virtual void setAnswer(const QString& answer);
    virtual void setComment(const QString& comment);

signals:
    void valueSet();

protected:
    // The element with name, ask and an empty answer, in its own fragment; *answer receives
    // the "answer" element.
    QDomDocumentFragment commonElement(QDomElement* question, QDomElement* answer) const;
    // The kind's input goes in at position 1 of the frame's layout.
    void insertInput(QWidget* frame, QWidget* input, int stretch = 0);
    void insertInput(QWidget* frame, QLayout* input);

private:
    QString myQuestion;
    QString myAnswer;
    QString myComment;
};

// One of up to four fixed answers: a set of the bits 1 yes, 2 no, 4 don't know, 8 don't care.
class MultipleChoice : public Question
{
    Q_OBJECT
public:
    enum Answer { Yes = 1, No = 2, DontKnow = 4, DontCare = 8 };

    MultipleChoice(const char* name, int allowedAnswers, const QString& question, QObject* parent);

    bool isValid() const override;
    QDomNode toDOM() const override;
    QWidget* widget(QWidget* parent) override;
    // The translated label of the selected answer; empty before a choice.
    virtual QString readableAnswer() const;
    int selectedAnswer() const { return selected; }

public slots:
    virtual void answering(int id);

private:
    int allowed;
    int selected = 0;
};

// A free text of at least minLength characters (20 unless the page builder changes it).
class FreeText : public Question
{
    Q_OBJECT
public:
    FreeText(const char* name, const QString& question, QObject* parent);

    bool isValid() const override;
    QDomNode toDOM() const override;
    QWidget* widget(QWidget* parent) override;
    QString text() const;

    int minLength = 20;

public slots:
    virtual void answering();

private:
    QPlainTextEdit* editor = nullptr;
};

// Pick from a list or type; the first choice is a prompt that does not count as an answer.
class SelectOrEdit : public Question
{
    Q_OBJECT
public:
    SelectOrEdit(const char* name, const QString& question, const QStringList& choices,
                 QObject* parent);

    bool isValid() const override;
    QDomNode toDOM() const override;
    QWidget* widget(QWidget* parent) override;

public slots:
    virtual void answering(int index);
    virtual void answering(const QString& text);

private:
    QStringList choices;
    int selectedIndex = 0;
    QString prompt;
    QComboBox* combo = nullptr;
};

// An answer the program gives itself: a well-formed markup fragment with one root element.
class AutoAnswer : public Question
{
    Q_OBJECT
public:
    AutoAnswer(const char* name, const QString& question, const QString& answer, QObject* parent);

    bool isValid() const override { return true; }
    QDomNode toDOM() const override;
    QWidget* widget(QWidget* parent) override;
};

// A shared text value; set() announces every value, also an unchanged one.
class TextVar : public QObject
{
    Q_OBJECT
public:
    TextVar() = default;
    QString value() const { return myValue; }

public slots:
    void set(const QString& value);

signals:
    void valueChanged(const QString& value);

private:
    QString myValue;
};

// The customer's postal address and ways of contact for the report.
class Contact : public QObject
{
    Q_OBJECT
public:
    Contact() = default;
    Contact(const QString& salutation, const QString& firstName, const QString& lastName,
            const QString& street, const QString& zip, const QString& city,
            const QString& country, const QString& phone, const QString& fax,
            const QString& email);

    QString salutation, firstName, lastName, street, zip, city, country, phone, fax, email;

    // Per field: the XML element name, and "* " for a mandatory field.
    static const Contact& fieldNames();
    static const Contact& mustFields();

    // The mandatory fields are filled, and an e-mail address, phone or fax number is given.
    bool isValid() const;
    // The element "contact" (version "1.0") with one child per field.
    QDomNode toDOM() const;
    // A contact file ("CONTACT" document); false when it cannot be written / parsed.
    bool save(QFile& file) const;
    bool load(QFile& file);
    // The address table at the head of the report (class "contact" when none is given).
    QDomNode htmlTable(const char* cssClass = nullptr) const;

public slots:
    void setSalutation(QString value) { salutation = value; }
    void setFirstName(QString value) { firstName = value; }
    void setLastName(QString value) { lastName = value; }
    void setStreet(QString value) { street = value; }
    void setZip(QString value) { zip = value; }
    void setCity(QString value) { city = value; }
    void setCountry(QString value) { country = value; }
    void setPhone(QString value) { phone = value; }
    void setFax(QString value) { fax = value; }
    void setEmail(QString value) { email = value; }
    void fromKpCustomer(KpCustomer& customer);

private:
    // The ten fields in their order.
    static QList<QString Contact::*> fieldsInOrder();
};

#endif // KPQUESTIONNAIRE_H
