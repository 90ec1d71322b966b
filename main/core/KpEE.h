#ifndef KPEE_H
#define KPEE_H

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

// Detects a sequence of key presses anywhere in the application (also when a wrong start
// overlaps the real one) and emits found() each time it was typed. The sequences the program
// listens for are settings of the application configuration.
class KpEE : public QObject
{
    Q_OBJECT

public:
    // Installs the detector on the application object and connects found() to the member
    // (a SLOT() or SIGNAL() signature) of the receiver.
    KpEE(const QString& sequence, QObject* receiver, const char* member);
    ~KpEE() override;

    QString sequence() const { return m_sequence; }
    int matched() const { return m_position; }

    // Feeds one key code (tests and the filter).
    void press(int key);

signals:
    void found();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // True when ancestor is a parent (at any depth) of object.
    static bool isAncestorOf(const QObject* ancestor, const QObject* object);

    QString m_sequence;
    int m_position = 0;
    // The press last seen and where: the same event handed on to a parent widget (or from
    // the window to its widgets) is one press.
    const QEvent* m_lastPress = nullptr;
    QPointer<QObject> m_lastReceiver;
    // The press last seen arrived at a window (it came from the desktop).
    bool m_viaWindow = false;
};

#endif // KPEE_H
