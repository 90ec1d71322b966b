/*
 * Lets the customer edit one line of text and stores it twice on leaving. createContentWidget
 * fills the field from the user settings, editText reads it back, and validate hands the text to
 * the order and to the settings, so the next time the page is built it starts with the last text.
 */
#include "KpWizPageOrderTextOnPrintBack.h"

#include "KpConfig.h"
#include "KpOrder.h"
#include "KpTR.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

KpWizPageOrderTextOnPrintBack::KpWizPageOrderTextOnPrintBack(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent)
{
}

KpWizPageOrderTextOnPrintBack::KpWizPageOrderTextOnPrintBack() = default;

KpWizPageOrderTextOnPrintBack::~KpWizPageOrderTextOnPrintBack() = default;

KpWizPageOrder* KpWizPageOrderTextOnPrintBack::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderTextOnPrintBack(element, parent);
}

QWidget* KpWizPageOrderTextOnPrintBack::createContentWidget()
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(KpTR::TRANSLATE(tr("Text on back side:"), tr("@Text auf der Rückseite:")), content));
    // The start text comes from the settings, not from the cart's own order name.
    myEditor = new QLineEdit(KpConfig::instance()->orderName(), content);
    myEditor->setObjectName(QStringLiteral("textOnPrintBackEdit"));
    row->addWidget(myEditor);
    connect(myEditor, &QLineEdit::textChanged, this, &KpWizPageOwn::completeChanged);
    auto* box = new QVBoxLayout(content);
    box->addStretch(1);
    box->addLayout(row);
    box->addStretch(2);
    return content;
}

QString KpWizPageOrderTextOnPrintBack::editText() const
{
    // Before createContentWidget has run there is no field, and the answer is an empty string.
    return myEditor ? myEditor->text() : QString();
}

qint8 KpWizPageOrderTextOnPrintBack::validate()
{
    const QString text = editText();
    // The order may be null; the settings are written in either case.
    if (order())
        order()->setOrderName(text);
    KpConfig::instance()->setOrderName(text);
    return 2;
}
