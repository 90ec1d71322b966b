#include "KpDrawer.h"

#include <QtCore/QTimeLine>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "KpLumoraInterface.h"
#include "KpProductPluginFacade.h"
#include "KpWidgetButton.h"

namespace fun_040904 {

KpDrawer::KpDrawer(QWidget* content, const QString& title, QWidget* parent)
    : QWidget(parent), myContent(content), myTimeLine(new QTimeLine(400, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    myHeader = new KpWidgetButton(this);
    myHeader->setObjectName(QStringLiteral("drawer_header_frame"));
    auto* header = new QHBoxLayout(myHeader);
    header->setSpacing(0);
    header->setContentsMargins(0, 0, 0, 0);
    myOpenButton = makeButton(QStringLiteral("tooldrawer_open_button"), SLOT(animatedOpen()));
    myCloseButton = makeButton(QStringLiteral("tooldrawer_close_button"), SLOT(animatedClose()));
    myTitle = new QLabel(QStringLiteral(" ") + title, myHeader);
    myTitle->setObjectName(QStringLiteral("drawerTitle"));
    header->addWidget(myOpenButton);
    header->addWidget(myCloseButton);
    header->addWidget(myTitle);
    header->addStretch(10);

    layout->addWidget(myHeader);
    if (myContent)
        layout->addWidget(myContent);

    connect(myHeader, &QAbstractButton::released, this, &KpDrawer::animatedToggle);
    connect(myTimeLine, &QTimeLine::frameChanged, this, &KpDrawer::animatedResize);
    close();
}

KpDrawer::~KpDrawer() = default;

QAbstractButton* KpDrawer::makeButton(const QString& icon, const char* slot)
{
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    QAbstractButton* button =
        host ? host->createToolWithEnabler(icon, QString(), this, slot, nullptr, nullptr, myHeader)
             : nullptr;
    if (!button) {
        button = new QToolButton(myHeader);
        button->setObjectName(icon);
        connect(button, SIGNAL(clicked()), this, slot);
    }
    button->setText(QString());
    return button;
}

int KpDrawer::targetHeight() const
{
    return myContent ? myContent->sizeHint().height() : 0;
}

void KpDrawer::showOpenButton(bool show)
{
    myOpenButton->setVisible(show);
    myCloseButton->setVisible(!show);
    myOpen = !show;
}

void KpDrawer::open()
{
    myTimeLine->stop();
    animatedResize(targetHeight());
    showOpenButton(false);
}

void KpDrawer::close()
{
    myTimeLine->stop();
    animatedResize(0);
    showOpenButton(true);
}

void KpDrawer::setOpen(bool on)
{
    if (on)
        open();
    else
        close();
}

void KpDrawer::animatedOpen()
{
    if (myTimeLine->state() == QTimeLine::Running)
        return;
    myTimeLine->setFrameRange(0, targetHeight());
    myTimeLine->start();
    showOpenButton(false);
}

void KpDrawer::animatedClose()
{
    if (myTimeLine->state() == QTimeLine::Running)
        return;
    myTimeLine->setFrameRange(targetHeight(), 0);
    myTimeLine->start();
    showOpenButton(true);
}

void KpDrawer::animatedToggle()
{
    if (myOpen)
        animatedClose();
    else
        animatedOpen();
}

void KpDrawer::animatedResize(int height)
{
    if (myContent)
        myContent->setFixedHeight(height);
}

} // namespace fun_040904
