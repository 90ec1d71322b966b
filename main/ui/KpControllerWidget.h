#ifndef KPCONTROLLERWIDGET_H
#define KPCONTROLLERWIDGET_H

#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QDomElement;
class QDomNode;
class QPixmap;
class KpPlainPushButton;

// A hover rule of a panel button: while the mouse enters the button, the button named
// `target` shows the icon set `iconName` and sends `function` from then on.
class KpMouseEnterTarget
{
public:
    KpMouseEnterTarget() = default;
    KpMouseEnterTarget(const QString& target, const QString& iconName, const QString& function)
        : target(target), iconName(iconName), function(function) {}
    KpMouseEnterTarget(const KpMouseEnterTarget&) = default;
    KpMouseEnterTarget& operator=(const KpMouseEnterTarget&) = default;

    QString target;
    QString iconName;
    QString function;
};

// A button panel built from a named panel of the design file "portal.xml": nested rows and
// columns of buttons, picture buttons with optional price tags, spacings, stretches and
// background pictures.  Every button carries a command string that a click hands to the
// controller's command interpreter, which runs only the commands it knows.
class KpControllerWidget : public QWidget
{
    Q_OBJECT
public:
    KpControllerWidget(const QString& panelName, QWidget* parent = nullptr,
                       Qt::WindowFlags f = Qt::WindowFlags());
    explicit KpControllerWidget(QWidget* parent, Qt::WindowFlags f = Qt::WindowFlags());
    ~KpControllerWidget() override;

    // (Re)builds the panel from the panel element of that name ("portal" when empty).  Returns
    // the panel's layout, or null when the design file has no such panel (nothing changes).
    QBoxLayout* setContent(QString name);
    // True when the panel holds no buttons.
    bool isEmpty() const { return buttons.isEmpty(); }

    // What the panel holds (for the main screen and for checks).
    const QList<KpPlainPushButton*>& panelButtons() const { return buttons; }
    // The command a button sends when clicked (empty when the panel gave it none).
    QString functionOf(const KpPlainPushButton* button) const;
    const QMap<QString, KpMouseEnterTarget>& hoverRules() const { return mouseEnterTargets; }
    const QPixmap* windowBackgroundPicture() const { return windowBackground; }
    const QPixmap* portalBackgroundPicture() const { return portalBackground; }
    QBoxLayout* layoutOfPanel() const { return panelLayout; }
    // Where the portal picture is drawn on a panel of the given size.
    static QPoint portalPicturePosition(const QSize& panel, const QSize& picture);
    // The text of a price tag: the price, preceded by "from " when the prices of the products
    // of that name differ or the panel asks for it.
    static QString priceTagText(int cents, bool pricesDiffer, bool alwaysFrom);

    virtual QBoxLayout* createLayout(const QDomNode& panel, QBoxLayout* layout);
    virtual QBoxLayout* createButtons(const QDomNode& node, QBoxLayout* layout);
    virtual void connectButtonToFunction(KpPlainPushButton* button, const QString& function);

protected slots:
    virtual void enter(const QString& name);

protected:
    void paintEvent(QPaintEvent* e) override;

    // The button of one "button" or "image" element.
    KpPlainPushButton* createButton(const QDomElement& element, bool image);
    // The price-tag picture of an element (owned by the caller), or null.
    QPixmap* createPriceTag(const QDomElement& element) const;
    // A picture of the resources (owned by the caller); null when missing or empty.
    static QPixmap* loadPicture(const QString& name);

    QPixmap* windowBackground = nullptr;
    QPixmap* portalBackground = nullptr;
    QList<KpPlainPushButton*> buttons;
    QMap<QString, KpMouseEnterTarget> mouseEnterTargets;
    QBoxLayout* panelLayout = nullptr;

private:
    KpPlainPushButton* findTarget(const QString& name) const;
    void forgetButton(QObject* button);

    // The one command connection of each button and its command; only that connection is
    // replaced when a hover rule re-targets the button.
    QHash<const QObject*, QMetaObject::Connection> commandConnections;
    QHash<const QObject*, QString> commands;
    // Buttons of an earlier build, waiting for their deletion.
    QList<QPointer<KpPlainPushButton>> retired;
};

#endif
