/*
 * Shows the wizard step and a configured message in a label between two stretches, with the
 * progress type settled once in the constructor.
 */
#include "KpWizPageOrderDebug.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

KpWizPageOrderDebug::KpWizPageOrderDebug(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent)
{
    // A finish type already set by the base constructor is kept. Otherwise the type is always set
    // here, and a missing or differently spelt value, such as "Commit", gives a continue page.
    if (progressType() != ProgressFinish)
        setProgressType(element.attribute(QStringLiteral("progress"), QString()) == QLatin1String("commit")
                            ? ProgressCommit
                            : ProgressContinue);
}

KpWizPageOrderDebug::KpWizPageOrderDebug() = default;

KpWizPageOrderDebug::~KpWizPageOrderDebug() = default;

QWidget* KpWizPageOrderDebug::createContentWidget()
{
    auto* content = new QWidget;
    auto* box = new QVBoxLayout(content);
    box->addStretch(1);
    // The label needs no parent here, because the layout belongs to content and hands it over.
    box->addWidget(new QLabel(QStringLiteral("DEBUG: step ") + QString::number(step()) + QStringLiteral(" Msg: ")
                              + config().attribute(QStringLiteral("msg"), QString())));
    box->addStretch(2);
    return content;
}

KpWizPageOrder* KpWizPageOrderDebug::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderDebug(element, parent);
}
