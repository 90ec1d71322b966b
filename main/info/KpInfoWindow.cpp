#include "KpInfoWindow.h"

#include "KpSafeTextBrowser.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

KpInfoWindow::KpInfoWindow(QWidget* parent, const char* name)
    : QDialog(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

void KpInfoWindow::setContent(QString name)
{
    // TODO(main/info): show "<name>.txt" of the text folders when shown.
    contentName = name;
}

void KpInfoWindow::createText(const QString& html)
{
    if (!browser) {
        auto* layout = new QVBoxLayout(this);
        browser = new KpSafeTextBrowser(this);
        browser->setObjectName(QStringLiteral("infoText"));
        layout->addWidget(browser);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        layout->addWidget(buttons);
        resize(480, 360);
    }
    shownText = html;
    browser->setHtml(html);
}
