#include "KpLayoutWidget.h"

#include <QtCore/QDebug>

namespace fun_040904 {

namespace {

void notBuilt(const char* operation)
{
    qWarning().noquote() << QStringLiteral("KpLayoutWidget::%1 --- WARNING: the editor widget "
                                           "is not available in this build.")
                                .arg(QLatin1String(operation));
}

} // namespace

KpLayoutWidget::KpLayoutWidget(QWidget* parent) : QWidget(parent) {}

KpLayoutWidget::~KpLayoutWidget() {}

void KpLayoutWidget::loadProduct(const QString&, const QDir&,
                                 KpPLUGIN::KpNewComplexProductParameter*)
{
    notBuilt("loadProduct");
}

bool KpLayoutWidget::renderPageGroup(int, int, int, int, int, int, bool, const QString&,
                                     QString&, int&)
{
    notBuilt("renderPageGroup");
    return false;
}

bool KpLayoutWidget::applyResourceToPage(int, int, const KpPLUGIN::KpResourceParameter&,
                                         QList<int>&)
{
    notBuilt("applyResourceToPage");
    return false;
}

bool KpLayoutWidget::applyResourceAtPos(int, const QPoint&, const QSize&,
                                        const KpPLUGIN::KpResourceParameter&, QList<int>&)
{
    notBuilt("applyResourceAtPos");
    return false;
}

void KpLayoutWidget::getInfo(QString&, int&, QString&, QString&)
{
    notBuilt("getInfo");
}

bool KpLayoutWidget::undo(QList<int>&)
{
    notBuilt("undo");
    return false;
}

bool KpLayoutWidget::redo(QList<int>&)
{
    notBuilt("redo");
    return false;
}

bool KpLayoutWidget::getResources(const QString&, const QString&,
                                  QList<KpPLUGIN::KpResourceDescription>&)
{
    notBuilt("getResources");
    return false;
}

void KpLayoutWidget::setTabWidget(QWidget*)
{
    notBuilt("setTabWidget");
}

void KpLayoutWidget::addImages(const QStringList&)
{
    notBuilt("addImages");
}

bool KpLayoutWidget::endEdit()
{
    notBuilt("endEdit");
    return true;
}

bool KpLayoutWidget::cancelEdit()
{
    notBuilt("cancelEdit");
    return true;
}

} // namespace fun_040904
