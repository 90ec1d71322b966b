/*
 * Builds a panel of buttons from an XML description in the application configuration and paints
 * pictures behind it. setContent fetches the description and retires the old buttons, createLayout
 * resets pictures and hover rules, and createButtons walks the nodes and has createButton make
 * each button. A click passes the button's function text to KpLumoraController; entering a button
 * with a hover rule gives another button a new icon and function. The tables commands and
 * commandConnections are keyed by button and must change together, which connectButtonToFunction
 * and forgetButton see to.
 */
#include "KpControllerWidget.h"

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpLumoraController.h"
#include "KpOfflineClientFactory.h"
#include "KpPlatformIndependent.h"
#include "KpProductList.h"
#include "KpPushButton.h"
#include "KpTR.h"

#include <QBoxLayout>
#include <QColor>
#include <QDomElement>
#include <QDebug>
#include <QDomNode>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>

namespace {

// Integer attributes are decimal; a missing or malformed value counts as 0.
int intAttribute(const QDomElement& element, const char* name)
{
    bool ok = false;
    const int value = element.attribute(QLatin1String(name)).toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

// The caller owns the result. A picture that could not be loaded comes back as null, so painting
// and the fallback in createLayout need only test the pointer.
QPixmap* KpControllerWidget::loadPicture(const QString& name)
{
    QPixmap* picture = KpPlatformIndependent::loadPixmap(name);
    if (picture && picture->isNull()) {
        delete picture;
        return nullptr;
    }
    return picture;
}

KpControllerWidget::KpControllerWidget(const QString& panelName, QWidget* parent, Qt::WindowFlags f)
    : QWidget(parent, f)
{
    setObjectName(QStringLiteral("portal"));
    if (QBoxLayout* layout = setContent(panelName))
        setLayout(layout);
}

// This constructor builds nothing: call setContent later and install the layout it returns.
KpControllerWidget::KpControllerWidget(QWidget* parent, Qt::WindowFlags f)
    : QWidget(parent, f)
{
}

KpControllerWidget::~KpControllerWidget()
{
    // The buttons are deleted after this object stopped being a panel: they must not report.
    for (auto it = commandConnections.cbegin(); it != commandConnections.cend(); ++it)
        disconnect(it.key(), &QObject::destroyed, this, nullptr);
    delete windowBackground;
    delete portalBackground;
}

// The first successful build returns a new layout that the caller must install; later builds
// refill and return that same layout. An empty name means "portal".
QBoxLayout* KpControllerWidget::setContent(QString name)
{
    if (name.isEmpty())
        name = QStringLiteral("portal");
    KpApplicationConfig* config = KpApplicationConfig::instance();
    const QDomNode panel = config ? config->portalButtons(name) : QDomNode();
    // This return comes before anything is taken down, so an unknown panel name leaves the earlier
    // content in place.
    if (panel.isNull()) {
        qDebug().noquote() << "KpControllerWidget::setContent <-- no panel" << name;
        return nullptr;
    }

    // Drops the entries whose buttons have been deleted by now, so the list does not grow with
    // each build.
    retired.removeAll(QPointer<KpPlainPushButton>());
    // The buttons of the earlier build go; their deletion waits for the event loop, since a
    // click of one of them may be what asked for this build.
    for (KpPlainPushButton* button : std::as_const(buttons)) {
        // The button lives on until the event loop runs, so its command is cut and it is hidden at
        // once; the retired list keeps findTarget from choosing it meanwhile.
        forgetButton(button);
        button->hide();
        retired.append(button);
        button->deleteLater();
    }
    buttons.clear();

    if (panelLayout) {
        // An item taken out belongs to the caller. Deleting it removes spacers and nested rows or
        // columns but not the buttons, which a layout does not own.
        while (QLayoutItem* item = panelLayout->takeAt(0))
            delete item;
    }
    panelLayout = createLayout(panel, panelLayout);
    update();
    return panelLayout;
}

// The order matters: old pictures and hover rules go first, the build may set new ones, and the
// default pictures are loaded last, just for those the panel did not name or that failed to load.
QBoxLayout* KpControllerWidget::createLayout(const QDomNode& panel, QBoxLayout* layout)
{
    delete windowBackground;
    windowBackground = nullptr;
    delete portalBackground;
    portalBackground = nullptr;
    mouseEnterTargets.clear();

    QBoxLayout* result = createButtons(panel, layout);

    if (!windowBackground)
        windowBackground = loadPicture(QStringLiteral("keyaccount/splitter_background.jpg"));
    if (!portalBackground)
        portalBackground = loadPicture(QStringLiteral("keyaccount/portal_background.jpg"));
    return result;
}

// Calls itself for each row and column with a box of its own, so nesting can go to any depth. A
// null layout starts a horizontal one. Nodes that are not elements, and unknown tags or types, are
// skipped. For example, a column with a button, a spacing of size 10 and an image gives two
// buttons, one above the other, 10 pixels apart.
QBoxLayout* KpControllerWidget::createButtons(const QDomNode& node, QBoxLayout* layout)
{
    if (!layout)
        layout = new QHBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (node.isNull())
        return layout;

    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QDomElement element = child.toElement();
        if (element.isNull())
            continue;
        const QString tag = element.tagName();
        if (tag == QLatin1String("background")) {
            const QString window = element.attribute(QStringLiteral("window"));
            if (!window.isEmpty()) {
                // An earlier background element may have set a picture already, so it is freed
                // first; the last one named wins, even when it stands inside a row or column.
                delete windowBackground;
                windowBackground = loadPicture(window);
            }
            const QString portal = element.attribute(QStringLiteral("portal"));
            if (!portal.isEmpty()) {
                delete portalBackground;
                portalBackground = loadPicture(portal);
            }
        } else if (tag == QLatin1String("row")) {
            QBoxLayout* row = new QHBoxLayout();
            createButtons(element, row);
            layout->addLayout(row, 0);
        } else if (tag == QLatin1String("column")) {
            QBoxLayout* column = new QVBoxLayout();
            createButtons(element, column);
            layout->addLayout(column, 0);
        } else if (tag == QLatin1String("element")) {
            const QString type = element.attribute(QStringLiteral("type"));
            if (type == QLatin1String("spacing")) {
                layout->addSpacing(intAttribute(element, "size"));
            } else if (type == QLatin1String("stretch")) {
                layout->addStretch(intAttribute(element, "size"));
            } else if (type == QLatin1String("button") || type == QLatin1String("image")) {
                KpPlainPushButton* button = createButton(element, type == QLatin1String("image"));
                layout->addWidget(button, 0);
                // Buttons of nested rows and columns land in this one list too; setContent retires
                // them from it, and findTarget uses it before the layout is installed.
                buttons.append(button);
            }
        }
    }
    return layout;
}

// Without a factory the bare number of cents is shown: 250 with differing prices becomes "from
// 250" in English.
QString KpControllerWidget::priceTagText(int cents, bool pricesDiffer, bool alwaysFrom)
{
    QString text = myFactory ? myFactory->priceDisplay(cents) : QString::number(cents);
    if (pricesDiffer || alwaysFrom)
        text = KpTR::TRANSLATE(tr("from "), tr("@ab ")) + text;
    return text;
}

// The caller owns the tag. Null means no tag: no product id, no factory, an unknown product or a
// negative price. A price of 0 still gets one.
QPixmap* KpControllerWidget::createPriceTag(const QDomElement& element) const
{
    if (!element.hasAttribute(QStringLiteral("tagProductID")) || !myFactory)
        return nullptr;
    KpProductList* list = KpProductList::productList();
    KpAbstractProduct* product =
        list ? list->findProductByID(element.attribute(QStringLiteral("tagProductID"))) : nullptr;
    if (!product)
        return nullptr;
    bool differ = false;
    const int cents = list->cheapestPrice(product->name(), differ, true);
    // No tag for a product the lab sells nothing of: there is no price to show.
    if (cents < 0)
        return nullptr;
    // Just these three spellings, in this case, force the "from"; with any other value it appears
    // only when cheapestPrice reports differing prices.
    const QString from = element.attribute(QStringLiteral("tagFrom"));
    const bool alwaysFrom = from == QLatin1String("tagFrom") || from == QLatin1String("true")
                            || from == QLatin1String("on");
    const QFont font(element.attribute(QStringLiteral("tagFont")), intAttribute(element, "tagFontSize"));
    const QColor colour(element.attribute(QStringLiteral("tagFontColor")));
    return myFactory->createTag(priceTagText(cents, differ, alwaysFrom), font, colour,
                                intAttribute(element, "tagWidth"), intAttribute(element, "tagHeight"));
}

KpPlainPushButton* KpControllerWidget::createButton(const QDomElement& element, bool image)
{
    const QString name = element.attribute(QStringLiteral("name"));
    const QString tooltip = element.attribute(QStringLiteral("tooltip"));
    const QByteArray objectName = name.toLatin1();

    QPixmap* tag = createPriceTag(element);
    KpPlainPushButton* button = nullptr;
    if (myFactory) {
        QPushButton* made = myFactory->createButton(tooltip, nullptr, objectName.constData(), false,
                                                    QString(), tag);
        // The panel needs the KpPlainPushButton type for makeImage, entered and setNewIcon. If the
        // factory returns another kind of button, it is deleted and a plain one takes its place
        // below.
        button = qobject_cast<KpPlainPushButton*>(made);
        if (!button)
            delete made;
    }
    // createPriceTag handed the tag over, so it is freed here once the factory call is done.
    delete tag;
    if (!button) {
        button = new KpPlainPushButton(tooltip, nullptr, objectName.constData());
        button->setToolTip(tooltip);
    }
    if (image)
        button->makeImage();

    // This must come before the hover connection below, because it cuts the button's entered
    // signal from this panel.
    connectButtonToFunction(button, element.attribute(QStringLiteral("function")));

    if (element.hasAttribute(QStringLiteral("mouseEnterTarget"))) {
        mouseEnterTargets.insert(name, KpMouseEnterTarget(element.attribute(QStringLiteral("mouseEnterTarget")),
                                                          element.attribute(QStringLiteral("mouseEnterName")),
                                                          element.attribute(QStringLiteral("mouseEnterFunction"))));
        connect(button, &KpPlainPushButton::entered, this, &KpControllerWidget::enter);
    }
    return button;
}

// Replaces the function of a button, so that one click runs one command. It serves new buttons as
// well as those changed by enter. An empty function text is connected too and passed on as it is.
void KpControllerWidget::connectButtonToFunction(KpPlainPushButton* button, const QString& function)
{
    if (!button)
        return;
    // Only the panel's own connections go: the command and the button's hover rule.  What
    // other parts of the program connected to the button stays.
    disconnect(button, &KpPlainPushButton::entered, this, &KpControllerWidget::enter);
    auto found = commandConnections.find(button);
    if (found != commandConnections.end()) {
        disconnect(found.value());
    } else {
        // Connected only while the button has no entry yet; a repeated call would otherwise add a
        // second forgetButton connection.
        connect(button, &QObject::destroyed, this, &KpControllerWidget::forgetButton);
    }
    commands.insert(button, function);
    // The lambda holds its own copy of the text, and with the panel as context the connection ends
    // when the panel goes.
    commandConnections.insert(button, connect(button, &QAbstractButton::clicked, this, [function]() {
        KpLumoraController::instance()->genericFunction(function);
    }));
}

QString KpControllerWidget::functionOf(const KpPlainPushButton* button) const
{
    return commands.value(button);
}

// Runs from setContent and from the destroyed signal. In the second case only the QObject part of
// the button is left, so the pointer serves as a key and for disconnect and must not be cast back.
void KpControllerWidget::forgetButton(QObject* button)
{
    disconnect(button, &QObject::destroyed, this, nullptr);
    auto found = commandConnections.find(button);
    if (found != commandConnections.end()) {
        disconnect(found.value());
        commandConnections.erase(found);
    }
    commands.remove(button);
}

// Direct children come first, then deeper ones, so a button of this panel wins over one of the
// same name in a nested widget.
KpPlainPushButton* KpControllerWidget::findTarget(const QString& name) const
{
    auto usable = [this](KpPlainPushButton* b) {
        for (const QPointer<KpPlainPushButton>& old : retired) {
            if (old == b)
                return false;
        }
        return true;
    };
    const auto direct = findChildren<KpPlainPushButton*>(name, Qt::FindDirectChildrenOnly);
    for (KpPlainPushButton* b : direct) {
        if (usable(b))
            return b;
    }
    const auto all = findChildren<KpPlainPushButton*>(name, Qt::FindChildrenRecursively);
    for (KpPlainPushButton* b : all) {
        if (usable(b))
            return b;
    }
    // A panel that is not installed yet holds its buttons only in its layout.
    for (KpPlainPushButton* b : buttons) {
        if (b->objectName() == name)
            return b;
    }
    return nullptr;
}

// The rule is found by the name of the entered button, its target by the name in the rule; if
// either is missing, nothing happens. The new icon and function stay after the mouse has left.
void KpControllerWidget::enter(const QString& name)
{
    auto rule = mouseEnterTargets.constFind(name);
    if (rule == mouseEnterTargets.constEnd())
        return;
    const KpMouseEnterTarget target = rule.value();
    KpPlainPushButton* button = findTarget(target.target);
    if (!button)
        return;
    button->setNewIcon(myFactory ? myFactory->getButtonIconSet(target.iconName, QString(), nullptr)
                                 : nullptr);
    // This also ends the target's own hover rule until the next build. A button that names itself
    // as target therefore changes only once.
    connectButtonToFunction(button, target.function);
}

// Centres the picture, with one pixel taken off the width first: a panel of 800 by 600 and a
// picture of 400 by 300 give x = 399 / 2 = 199 and y = 150. A picture larger than the panel gets a
// negative position and is cut on both sides.
QPoint KpControllerWidget::portalPicturePosition(const QSize& panel, const QSize& picture)
{
    return QPoint((panel.width() - picture.width() - 1) / 2, (panel.height() - picture.height()) / 2);
}

// Paints from back to front: the tiled window picture, the centred portal picture, then the style.
// The inner block ends the first painter before the second begins, since a widget can have only
// one active painter.
void KpControllerWidget::paintEvent(QPaintEvent*)
{
    {
        QPainter painter(this);
        if (windowBackground)
            painter.drawTiledPixmap(rect(), *windowBackground, QPoint(0, 0));
        if (portalBackground)
            painter.drawPixmap(portalPicturePosition(size(), portalBackground->size()), *portalBackground);
    }
    // A plain QWidget subclass with its own paintEvent shows a style sheet's background and border
    // only if it draws PE_Widget itself.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
