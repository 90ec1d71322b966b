#include "KpEditorDataResource.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "KpDataResource.h"
#include "KpLumoraInterface.h"
#include "KpProductPluginFacade.h"

namespace fun_040904 {

QString KpEditorDataResource::tr2(const char* english, const char* german)
{
    return KpEditorTexts()(english, german);
}

KpEditorDataResource::KpEditorDataResource(KpDataResource* data)
    : QDialog(QApplication::activeWindow()), myData(data), myThumbLabel(new QLabel(this))
{
    myThumbLabel->setObjectName(QStringLiteral("thumbLabel"));
}

KpEditorDataResource::~KpEditorDataResource()
{
    delete myData;
}

void KpEditorDataResource::init()
{
    setWindowTitle(windowTitle());
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(10, 10, 10, 10);
    main->setSpacing(10);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(myThumbLabel);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    fillControl(right);
    right->addStretch(1);
    columns->addLayout(left);
    columns->addLayout(right);
    main->addLayout(columns);

    auto* bottom = new QHBoxLayout;
    auto* buttons = new QDialogButtonBox(Qt::Horizontal, this);
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    const QString okText = tr2("OK", "@OK");
    const QString cancelText = tr2("Cancel", "@Abbrechen");
    QPushButton* ok = host ? host->createButton(okText, this, "acceptButton", false) : nullptr;
    if (!ok) {
        ok = new QPushButton(okText, this);
        ok->setObjectName(QStringLiteral("acceptButton"));
    }
    QPushButton* cancel =
        host ? host->createButton(cancelText, this, "rejectButton", false) : nullptr;
    if (!cancel) {
        cancel = new QPushButton(cancelText, this);
        cancel->setObjectName(QStringLiteral("rejectButton"));
    }
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    bottom->addWidget(buttons);
    main->addLayout(bottom);

    updateThumb();
}

void KpEditorDataResource::updateThumb()
{
    if (!myData)
        return;
    QPixmap thumb(150, 150);
    thumb.fill(Qt::transparent);
    myData->paintThumb(thumb, true);
    myThumbLabel->setPixmap(thumb);
}

QSlider* KpEditorDataResource::createSlider() const
{
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setMaximumWidth(50);
    return slider;
}

QVBoxLayout* KpEditorDataResource::createCheckableGroupBox(QVBoxLayout* layout, const char* slot,
                                                           const QString& title, bool on)
{
    auto* check = new QCheckBox(title, this);
    auto* group = new QGroupBox(this);
    auto* inner = new QVBoxLayout(group);
    layout->addWidget(check);
    layout->addWidget(group);
    connect(check, &QAbstractButton::toggled, group, &QWidget::setEnabled);
    if (slot)
        connect(check, SIGNAL(toggled(bool)), this, slot);
    // Both states once, so that the group box and the slot follow the initial value even when
    // the check box starts in it.
    check->setChecked(!on);
    check->setChecked(on);
    return inner;
}

QWidget* KpEditorDataResource::createLabeledControl(QWidget* control, const QString& text,
                                                    Qt::Orientation)
{
    auto* widget = new QWidget(this);
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(control);
    row->addSpacing(10);
    row->addWidget(new QLabel(text, widget));
    row->addStretch();
    return widget;
}

QAbstractButton* KpEditorDataResource::createColorButton(const QString& text, const char* slot)
{
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    QAbstractButton* button =
        host ? host->createToolWithEnabler(QStringLiteral("backgroundcolor_icon"), text, this,
                                           slot, nullptr, nullptr, this)
             : nullptr;
    if (!button) {
        auto* tool = new QToolButton(this);
        tool->setObjectName(QStringLiteral("backgroundcolor_icon"));
        tool->setText(text);
        tool->setToolTip(text);
        connect(tool, SIGNAL(clicked()), this, slot);
        button = tool;
    }
    return button;
}

} // namespace fun_040904
