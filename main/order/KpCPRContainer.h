#ifndef KPCPRCONTAINER_H
#define KPCPRCONTAINER_H

// The working folder of a complex product and its archive file.
// TODO(main/order): not built yet; this stand-in knows its folder and refuses to copy, save
// or load archives.

#include <QtCore/QDir>
#include <QtCore/QString>

class KpCPRContainer
{
public:
    KpCPRContainer();
    explicit KpCPRContainer(const QString& name);
    explicit KpCPRContainer(const QDir& dir);

    QString filename() const { return myName; }
    QString path() const;
    QDir dir() const { return QDir(path()); }
    // The first line of "productid.txt"; empty when it cannot be read.
    QString productID() const;

    void copyContentFrom(const QDir& source);
    void copyContentTo(const QDir& target);
    bool saveAs(bool record);

    static KpCPRContainer* load(bool& cancelled);
    static KpCPRContainer* load(bool& cancelled, const QString& fileName);

private:
    QString myName;
    QString myPath;
};

#endif // KPCPRCONTAINER_H
