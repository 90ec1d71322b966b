#ifndef KPTESTRECTITEM_H
#define KPTESTRECTITEM_H

// A small rectangular layout item for tests of the editing surface, read from and written to
// "frame" elements of role "testrect" (the test factory below recognises them), and the
// factory that knows it. Its context menu offers the actions it is given and it records the
// actions run on it.

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QStringList>
#include <QtWidgets/QGraphicsRectItem>

#include "KpGIBase.h"
#include "KpProductPluginFactory.h"

class KpTestRectItem : public fun_040904::KpGIBase, public QGraphicsRectItem
{
public:
    // Read from its element, as a child of the page group.
    KpTestRectItem(const QDomElement& element, fun_040904::KpGIBase* pageGroup);
    // A new item of that rectangle.
    KpTestRectItem(const QRectF& rect, fun_040904::KpGIBase* pageGroup = nullptr);
    ~KpTestRectItem() override;

    static int destroyed;     // destructor count
    static bool canEditItems; // what canEdit() answers

    enum { Type = UserType + 90 };
    int type() const override { return Type; }
    QGraphicsItem* toGI() override { return this; }
    const QGraphicsItem* toGI() const override { return this; }
    QRectF selectionRect() const override { return rect(); }
    QStringList checkQuality() const override { return QStringList(); }
    QStringList checkCompletness() const override { return myMessages; }
    bool hasContent() const override { return myHasContent; }
    bool canEdit() const override { return canEditItems; }
    fun_040904::KpGIBase* tryCopy(fun_040904::KpGIBase& parent) const override;
    // An element with corrupt="true" marks its product as a corrupt document when loaded,
    // as a picture without its original does.
    void init() override;
    void fitVLXmlElement(fun_040904::KpVarnLayoutElement& element,
                         fun_040904::KpPage* page) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget) override;
    // A mouse menu, or a ring menu in touch mode, of menuActions; none with noMenu.
    fun_040904::KpMenuGI* contextMenu() override;
    bool rightClickAction(const QString& name) override;

    QStringList myMessages;
    bool myHasContent = true;
    QList<QPair<QString, int>> menuActions; // name and group
    bool noMenu = false;
    int menusMade = 0;
    QStringList actionsRun;
};

class KpTestPluginFactory : public fun_040904::KpFunPluginFactory
{
    Q_OBJECT

public:
    fun_040904::KpGIBase* tryCreateKpGIBase(const QDomElement& element,
                                            fun_040904::KpGIPageGroup* pageGroup) override;
};

#endif // KPTESTRECTITEM_H
