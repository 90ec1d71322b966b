#ifndef KPEVENTSHOWMESSAGE_H
#define KPEVENTSHOWMESSAGE_H

#include <QtCore/QEvent>
#include <QtCore/QString>

// Posted to the main window to show a message box with a title and a text.
class KpEventShowMessage : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(1001);
    KpEventShowMessage(const QString& title, const QString& text)
        : QEvent(EventType), m_title(title), m_text(text) {}

    QString title() const { return m_title; }
    QString text() const { return m_text; }

private:
    QString m_title;
    QString m_text;
};

#endif // KPEVENTSHOWMESSAGE_H
