#ifndef KPLAYOUTWIDGET_H
#define KPLAYOUTWIDGET_H

// The editor widget: shows and edits one product document.
// TODO(editor/widgets): stand-in until the editor widget is built. It keeps the operations the
// plug-in facade forwards to; each refuses with a warning.

#include <QtCore/QDir>
#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include "KpNewComplexProductParameter.h"
#include "KpResourceDescription.h"
#include "KpResourceParameter.h"

class QTabWidget;

namespace fun_040904 {

class KpComplexProduct;

class KpLayoutWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KpLayoutWidget(QWidget* parent = nullptr);
    ~KpLayoutWidget() override;

    virtual void loadProduct(const QString& productID, const QDir& container,
                             KpPLUGIN::KpNewComplexProductParameter* parameter);
    virtual bool renderPageGroup(int pageGroup, int page, int jpegQuality, int maxWidth,
                                 int maxHeight, int type, bool showEditHints,
                                 const QString& targetFile, QString& caption, int& pages);
    virtual bool applyResourceToPage(int pageGroup, int page,
                                     const KpPLUGIN::KpResourceParameter& resource,
                                     QList<int>& modified);
    virtual bool applyResourceAtPos(int pageGroup, const QPoint& position,
                                    const QSize& imageSize,
                                    const KpPLUGIN::KpResourceParameter& resource,
                                    QList<int>& modified);
    virtual void getInfo(QString& productID, int& pageGroups, QString& style, QString& fourth);
    virtual bool undo(QList<int>& modified);
    virtual bool redo(QList<int>& modified);
    virtual bool getResources(const QString& resourceType, const QString& pageGroupType,
                              QList<KpPLUGIN::KpResourceDescription>& result);
    void setTabWidget(QWidget* tabWidget);
    void addImages(const QStringList& paths);

    bool myIsFreshlyCreated = false;

public slots:
    virtual bool endEdit();
    virtual bool cancelEdit();
};

} // namespace fun_040904

#endif // KPLAYOUTWIDGET_H
