#ifndef KPIMAGEEDITORFACTORY_H
#define KPIMAGEEDITORFACTORY_H

#include "KpImage.h"
#include "KpModeFactory.h"

#include <QtCore/QList>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

class KpAspectRatio;
class KpCanvas;
class KpImageCanvasView;

// The editor widget: a row of tools above the editing canvas.
class KpImageEditor : public QWidget
{
    Q_OBJECT
public:
    KpImageEditor(QWidget* parent, const char* name, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KpImageEditor() override;

    KpCanvas* canvas() const { return myCanvas; }
    KpImageCanvasView* canvasView() const { return myView; }
    QWidget* funTool() const { return myFunTool; }
    void setFunTool(QWidget* tool) { myFunTool = tool; }
    // Ratios made for the tool row; deleted with the editor.
    void keepRatios(const QList<KpAspectRatio*>& ratios) { ownedRatios += ratios; }

public slots:
    void workOnImage(const KpImagePtr& picture);
    void aboutToShow();
    void aboutToHide();
    void checkFunEditorUsed(bool show);

private:
    KpCanvas* myCanvas = nullptr;
    KpImageCanvasView* myView = nullptr;
    QWidget* myFunTool = nullptr;
    QList<KpAspectRatio*> ownedRatios;
};

// The modal picture-editor dialog "OrderImageEditor".
class KpImageEditorDialog : public QDialog
{
    Q_OBJECT
public:
    KpImageEditorDialog(QWidget* parent, const char* name);

    KpCanvas* canvas();
    int referingRow() const { return row; }
    bool worksInMemory() const { return memoryPicture; }
    // The Save path without the selection question: stores the canvas's picture as a new
    // store picture and reports it when it was edited (store mode only); false when an edited
    // picture could not be written (the error box has been shown).
    bool storeEdits(bool wasEdited = true);
    // The error box for an edited picture that could not be written into the store: it names
    // the store's folder and says that the picture keeps its former state.
    static void pictureNotStored();

signals:
    void imageChanged(KpImagePtr img);
    void imageChanged(int row, KpImagePtr img);

public slots:
    void workOnImage(KpImagePtr img);
    void workOnImage(QImage* img);
    void accept() override;
    void reject() override;
    int exec() override;
    bool hasBeenCropped(bool mark);
    bool hasBeenRotated(bool mark);
    void setReferingRow(int r) { row = r; }

protected:
    bool event(QEvent* e) override;

private:
    void showUndoTools(bool show);

    KpCanvas* myCanvas = nullptr;
    int row = -1;
    bool memoryPicture = false;
};

// Builds the one picture-editor dialog and registers it with the main window.
class KpImageEditorFactory : public KpModeFactory
{
    Q_OBJECT
public:
    using KpModeFactory::KpModeFactory;

public slots:
    virtual QWidget* addDialog();
    virtual KpImageEditor* createWidget(QWidget* parent, const char* name);
    virtual QWidget* createTools(QWidget* parent);
};

#endif
