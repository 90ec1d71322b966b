// The full-screen preview of the product: the web preview of the product when the plug-in has
// one, otherwise the built-in preview that turns the pages of the product like a book, with
// the captions of the two pages shown below.

#include "KpLayoutWidget.h"

#include "KpComplexProduct.h"
#include "KpDialogs.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGView.h"
#include "KpLumoraInterface.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpTurnOverWidget.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QItemSelectionModel>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace fun_040904 {

namespace {

const KpEditorTexts tr2("QObject");

} // namespace

// Tells the two captions apart by the number and length of the words. Both pointers are written to
// without a test and must not be null.
bool KpLayoutWidget::splitPreviewCaption(const QString& caption, QString* left, QString* right)
{
    QString text = caption;
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    const QStringList parts = text.split(QLatin1Char(' '));
    // Any other number of words returns false before the results are touched. An empty caption
    // counts as one word, and a doubled space adds an empty one.
    if (parts.size() != 2 && parts.size() != 3)
        return false;
    const QString p0 = parts.at(0);
    const QString p1 = parts.at(1);
    // value() gives an empty string when there are just two words, where at() would go out of
    // range.
    const QString p2 = parts.value(2);
    const int b = p1.length();
    const int c = parts.size() == 3 ? p2.length() : 0;
    QString first = p0;
    *left = QString();
    *right = QString();
    // Two page numbers share the first word: "Page 2+3" gives "Page 2" on the left and "Page 3" on
    // the right.
    if (b < 5 && c > 0) {
        *left = p0 + QLatin1Char(' ') + p1;
        first = p0 + QLatin1Char(' ') + p2;
        *right = first;
    }
    // A lone number is placed by its length: "Page 1" has one digit and goes to the right, "Page
    // 24" has two and goes to the left, with the other side empty.
    if (b == 1 && c == 0) {
        *left = QString();
        *right = p0 + QLatin1Char(' ') + p1;
    } else if (b >= 2 && c == 0) {
        *left = p0 + QLatin1Char(' ') + p1;
        *right = QString();
    } else if (c >= 4) {
        *left = first;
        *right = p2;
    }
    return true;
}

void KpLayoutWidget::setInPreviewMode(bool on)
{
    // Repeating the current mode must not throw the icons away again.
    if (on == myInPreviewMode)
        return;
    myInPreviewMode = on;
    if (myProduct) {
        // The icons made in one mode are dropped so that they are not shown in the other.
        myProduct->invalidateIcons();
        myProduct->setInPreviewMode(on);
    }
}

QProgressDialog* KpLayoutWidget::createRenderProgressDialog()
{
    // Outside the preview no box is made, so callers must expect null.
    if (!myInPreviewMode)
        return nullptr;
    // Removes a box still open from an earlier call, so that the member's pointer is not lost.
    delete myRenderProgressDialog;
    myRenderProgressDialog =
        KpProductPluginFactory::instance()->progressDialog(tr2("Create page", "@Seite erstellen"));
    return myRenderProgressDialog;
}

void KpLayoutWidget::deleteRenderProgressDialog()
{
    // Deleting null does nothing and the pointer is cleared, so calling this twice is fine; the
    // preview does so when it opens.
    delete myRenderProgressDialog;
    myRenderProgressDialog = nullptr;
}

void KpLayoutWidget::setLeftPageLabel(QLabel* label)
{
    // Null is passed at the end of the preview to let go of a label that is about to be destroyed
    // with its dialog.
    myLeftPageLabel = label;
    if (label)
        label->setObjectName(QStringLiteral("leftPageLabel"));
}

void KpLayoutWidget::setRightPageLabel(QLabel* label)
{
    myRightPageLabel = label;
    if (label)
        label->setObjectName(QStringLiteral("rightPageLabel"));
}

void KpLayoutWidget::updatePreview()
{
    if ((myLeftPageLabel || myRightPageLabel) && myProduct) {
        KpGIPageGroup* group = currentPageGroupItem();
        const int cover = myProduct->coverType();
        QString left, right;
        // Captions are split for cover type 2 alone. If the split fails, the labels keep the text
        // they had.
        if (group && cover == 2
            && splitPreviewCaption(group->displayRole(myCurrentPageGroup - 1,
                                                      myProduct->pageGroupList().size(), cover),
                                   &left, &right)) {
            if (myLeftPageLabel)
                myLeftPageLabel->setText(left);
            if (myRightPageLabel)
                myRightPageLabel->setText(right);
        }
    }
    // Lets waiting paint events through before the slow drawing begins. Handlers may run in here,
    // so the page-turn widget is tested afterwards, not before.
    QCoreApplication::processEvents();
    if (myTurnOverWidget) {
        myTurnOverWidget->setCurrentScene(myCurrentPageGroup);
        // Once the spread shown is made, the box that told the customer it was being made
        // closes and the spread is drawn at once, over the place the box took too; the
        // neighbours' pictures for turning are made afterwards.
        myTurnOverWidget->createCurrentPicture();
        deleteRenderProgressDialog();
        if (QWidget* shownIn = myTurnOverWidget->window())
            shownIn->repaint();
        myTurnOverWidget->createPreview();
        myTurnOverWidget->update();
    }
}

void KpLayoutWidget::previewProduct()
{
    if (!myProduct)
        return;
    // The widget belongs to this method and is deleted on both ways out. One that is no dialog, or
    // none at all, leads to the built-in preview.
    QWidget* preview = KpProductPluginFactory::instance()->createFlashPreviewWidget(myProduct);
    if (auto* dialog = qobject_cast<QDialog*>(preview)) {
        KpDialogs::exec(dialog);
        delete dialog;
        return;
    }
    delete preview;
    previewProductWithQT();
}

void KpLayoutWidget::previewProductWithQT()
{
    if (!myProduct)
        return;
    KpProductPluginFactory* factory = KpProductPluginFactory::instance();
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    // Comes early because createRenderProgressDialog below makes no box unless the mode is on.
    setInPreviewMode(true);

    // The dialog lives on the stack and its children die with it, while several members of the
    // editor point at those children in the meantime. Each of them must be reset before this
    // method returns.
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("complexProductPreview"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QListView* editorThumbs = myThumbsView;
    QListView* previewThumbs = nullptr;
    if (factory->hasThumbnailPreviews()) {
        previewThumbs = qobject_cast<QListView*>(factory->createThumbsView());
        if (previewThumbs) {
            previewThumbs->setParent(&dialog);
            previewThumbs->setModel(myProduct);
            if (editorThumbs)
                previewThumbs->setCurrentIndex(myProduct->index(editorThumbs->currentIndex().row()));
            // Connected after the current row is set, so that taking over the editor's row does
            // not itself count as a choice by the user.
            connect(previewThumbs->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    &KpLayoutWidget::selectFromThumbs);
            myThumbsView = previewThumbs;
            layout->addWidget(previewThumbs);
        }
    }

    // The preview uses the product's own scenes, so selections made in the editor would otherwise
    // be carried into it.
    for (KpGIPageGroup* group : myProduct->pageGroupList())
        if (KpGScene* scene = group->kpgscene())
            scene->clearSelection();
    // Remembered for the clean-up, as the preview changes it next.
    const int quality = myPixmapQuality;
    if (myView)
        myView->setEnabled(false);
    setPixmapQuality(2);

    myTurnOverWidget = qobject_cast<KpTurnOverWidget*>(factory->createTurnOverWidget(this));

    auto* notice = new QLabel(tr2("Background image not with original resolution",
                                  "@Hintergrund nicht in Originalauflösung"),
                              &dialog);
    notice->setObjectName(QStringLiteral("serverBackgroundLabel"));
    KpGScene* shown = getCurrentScene();
    notice->setVisible(shown && shown->hasServerBasedImages());
    myServerBackgroundLabel = notice;

    QPushButton* editorBack = myTurnBackButton;
    QPushButton* editorForward = myTurnForwardButton;
    QPushButton* back = host->createButton(tr2("<", "@<"), &dialog, "prevpage", false);
    QPushButton* forward = host->createButton(tr2(">", "@>"), &dialog, "nextpage", false);
    QPushButton* close = host->createButton(tr2("Close", "@Schließen"), &dialog, "close", false);
    if (close)
        connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Cuts all receivers of the button's signals, not just those for turning pages, so that the
    // editor's buttons stay quiet while the preview's take their role.
    if (editorBack)
        editorBack->disconnect();
    if (editorForward)
        editorForward->disconnect();
    setButtonTurnBack(back);
    // The new button starts with the state of the editor's, so turning is barred at the same end
    // of the product. The clean-up copies the state back the other way.
    if (back && editorBack)
        back->setEnabled(editorBack->isEnabled());
    showOrHideTurnButtons();
    setButtonTurnForward(forward);
    if (forward && editorForward)
        forward->setEnabled(editorForward->isEnabled());
    showOrHideTurnButtons();

    setLeftPageLabel(new QLabel(&dialog));
    setRightPageLabel(new QLabel(&dialog));

    auto* turnRow = new QHBoxLayout;
    if (back)
        turnRow->addWidget(back, 132);
    if (myTurnOverWidget) {
        // Moved from the editor into the dialog, which puts it in the dialog's layout and on its
        // screen.
        myTurnOverWidget->setParent(&dialog);
        turnRow->addWidget(myTurnOverWidget, 1000);
    } else {
        // Without a page-turn widget, the empty stretch keeps the two buttons at the outer edges.
        turnRow->addStretch(1000);
    }
    if (forward)
        turnRow->addWidget(forward, 132);
    layout->addLayout(turnRow);
    auto* captionRow = new QHBoxLayout;
    captionRow->setContentsMargins(5, 5, 5, 5);
    captionRow->setSpacing(10);
    auto* noticePart = new QHBoxLayout;
    noticePart->addWidget(notice);
    noticePart->addStretch();
    captionRow->addLayout(noticePart, 500);
    captionRow->addWidget(myLeftPageLabel);
    // This is a fixed gap of 500 pixels; the 500s of the parts on either side are stretch factors,
    // equal so that the captions stay in the middle.
    captionRow->addSpacing(500);
    captionRow->addWidget(myRightPageLabel);
    auto* closePart = new QHBoxLayout;
    closePart->addStretch();
    if (close)
        closePart->addWidget(close);
    captionRow->addLayout(closePart, 500);
    layout->addLayout(captionRow);

    // Full screen is a request to the window manager; the screen's size keeps the preview large
    // on a display without one.
    if (QScreen* screen = this->screen())
        dialog.setGeometry(screen->geometry());
    dialog.setWindowState(Qt::WindowFullScreen);
    // Shown before the first spread is built, so that the page-turn widget has its real size
    // and draws the spread at it (not at the size of a widget never laid out).
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // Applies the layout at once rather than when its event arrives, so that sizes are settled
    // before the spread is drawn.
    if (QLayout* dialogLayout = dialog.layout())
        dialogLayout->activate();
    QCoreApplication::processEvents();
    createRenderProgressDialog();
    updatePreview();
    // updatePreview closes the box itself when there is a page-turn widget; this covers the case
    // without one.
    deleteRenderProgressDialog();

    QWidget* window = this->window();
    const bool blocked = qApp->signalsBlocked();
    // While the main window is hidden the dialog may be the last one visible, and its closing
    // would let the application announce that the last window was closed. The window is shown
    // again before the signals return.
    qApp->blockSignals(true);
    const bool windowWasVisible = window && window->isVisible();
    if (window)
        window->hide();
    KpDialogs::exec(&dialog);
    if (window && windowWasVisible)
        window->show();
    qApp->blockSignals(blocked);

    // Clean-up: the editor takes its own list, buttons and picture quality back.
    myServerBackgroundLabel = nullptr;
    // Switched off while the dialog's widgets still exist, ahead of the labels and buttons being
    // handed back.
    setInPreviewMode(false);
    setLeftPageLabel(nullptr);
    setRightPageLabel(nullptr);
    if (previewThumbs) {
        // The row reached in the preview becomes the editor's row, so the user returns to the
        // pages last looked at.
        if (editorThumbs)
            editorThumbs->setCurrentIndex(myProduct->index(previewThumbs->currentIndex().row()));
        myThumbsView = editorThumbs;
    }
    setButtonTurnBack(editorBack);
    if (editorBack && back)
        editorBack->setEnabled(back->isEnabled());
    setButtonTurnForward(editorForward);
    if (editorForward && forward)
        editorForward->setEnabled(forward->isEnabled());
    showOrHideTurnButtons();
    setPixmapQuality(quality);
    if (myView)
        myView->setEnabled(true);
    // Deleted while the dialog still exists; Qt takes a deleted child out of its parent, so the
    // dialog does not delete it again. Clearing the pointer makes later calls of updatePreview
    // skip the page turning.
    delete myTurnOverWidget;
    myTurnOverWidget = nullptr;
}

} // namespace fun_040904
