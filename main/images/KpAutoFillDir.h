#ifndef KPAUTOFILLDIR_H
#define KPAUTOFILLDIR_H

// The orders in which the pictures of a folder or of a list fill a complex product
// automatically. Each strategy has an internal name and a translated user name; the four of
// them register, in a fixed order, in the registry of KpAutoFillDirFactory.

#include <QtCore/QDir>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

class KpAutoFillDirAbstract : public QObject
{
    Q_OBJECT
public:
    ~KpAutoFillDirAbstract() override;

    // Absolute paths of the picture files of the folder (its own name filters apply).
    virtual QStringList sort(QDir folder) = 0;
    // The paths in this strategy's order.
    virtual QStringList sort(QStringList paths) = 0;
    virtual QString name() = 0;
    virtual QString internalName() = 0;
    // True when the text equals name() or internalName() exactly.
    virtual bool matches(const QString& text);

    // Each entry name as the folder's absolute file path, in list order.
    QStringList makeAbsolutePath(QDir folder, QStringList names);

protected:
    KpAutoFillDirAbstract();
    // Registers this strategy when asked (the constructors of the concrete strategies).
    void registerIf(bool registerMe);
};

// By modification time, newest first (folders); by creation time, oldest first (lists).
// Where a file system keeps no creation time, the modification time stands for it.
class KpAutoFillDirFileDate : public KpAutoFillDirAbstract
{
    Q_OBJECT
public:
    explicit KpAutoFillDirFileDate(bool registerMe);
    QStringList sort(QDir folder) override;
    QStringList sort(QStringList paths) override;
    QString name() override;
    QString internalName() override { return QStringLiteral("filedate"); }
};

// By the EXIF capture time, pictures without one last in input order.
class KpAutoFillDirExifDate : public KpAutoFillDirAbstract
{
    Q_OBJECT
public:
    explicit KpAutoFillDirExifDate(bool registerMe);
    ~KpAutoFillDirExifDate() override;
    QStringList sort(QDir folder) override;
    QStringList sort(QStringList paths) override;
    QString name() override;
    QString internalName() override { return QStringLiteral("exifdate"); }

private:
    KpAutoFillDirFileDate* lister;
};

// Folders by name, locale-aware; lists by base name.
class KpAutoFillDirFileName : public KpAutoFillDirAbstract
{
    Q_OBJECT
public:
    explicit KpAutoFillDirFileName(bool registerMe);
    QStringList sort(QDir folder) override;
    QStringList sort(QStringList paths) override;
    QString name() override;
    QString internalName() override { return QStringLiteral("filename"); }
};

// Folders by name, locale-aware; lists as they are.
class KpAutoFillDirUnsorted : public KpAutoFillDirAbstract
{
    Q_OBJECT
public:
    explicit KpAutoFillDirUnsorted(bool registerMe);
    QStringList sort(QDir folder) override;
    QStringList sort(QStringList paths) override;
    QString name() override;
    QString internalName() override { return QStringLiteral("unsorted"); }
};

class KpAutoFillDirFactory
{
public:
    // The singleton; its first use registers the four strategies in their fixed order.
    static KpAutoFillDirFactory* instance();
    static void registerMe(KpAutoFillDirAbstract* strategy);
    // The user names of the registered strategies, in registration order.
    QStringList getList();
    // The registered strategy matching the name; the first one (capture time) when none does,
    // null when none is registered. Callers never delete it.
    KpAutoFillDirAbstract* createAutoFillDir(const QString& name);

private:
    KpAutoFillDirFactory() = default;
};

#endif // KPAUTOFILLDIR_H
