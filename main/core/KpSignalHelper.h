#ifndef KPSIGNALHELPER_H
#define KPSIGNALHELPER_H

#include <QtCore/QObject>
#include <QtCore/QString>

// Relays a text signal together with a fixed number (one relay per field, e.g. the voucher
// fields of the order wizards).
class KpSignalHelper : public QObject
{
    Q_OBJECT

public:
    explicit KpSignalHelper(int id);
    int id() const { return m_id; }

public slots:
    virtual void map(QString string);

signals:
    void mapped(int i, QString string);

private:
    int m_id;
};

#endif // KPSIGNALHELPER_H
