#ifndef KPFLASHPREVIEWWIDGET_H
#define KPFLASHPREVIEWWIDGET_H

// The web preview of a product: a dialog with a web pane that shows the plug-in's viewer page
// "flashpreview.html" together with pictures of the product's pages and an XML description,
// all in a working folder of the preview's own. What goes into the folder is the derived
// class's work (createPreviewImages); this base prepares the folder, renders page pictures,
// copies the viewer, shows the dialog and removes the folder again.
//
// The working folder is a private temporary folder (mode 0700) holding
// "Plugins/plugin/Resources/flashpreview", so the viewer's relative references keep working;
// it lives from the constructor to the destructor and nothing outside it is touched.
//
//   KpFunFlashPreviewWidget preview(product);
//   preview.exec();

#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtWidgets/QDialog>

#include <memory>

class QTemporaryDir;

namespace fun_040904 {

class KpComplexProduct;
class KpWebPane;

class KpFlashPreviewWidget : public QDialog
{
    Q_OBJECT

public:
    explicit KpFlashPreviewWidget(KpComplexProduct* product);
    ~KpFlashPreviewWidget() override;

    // Prepares the folder and shows the dialog modally; every way of closing accepts, so the
    // answer is 1 (true) unless the dialog could not run.
    int exec() override;
    // Closes the dialog as accepted (the same as "Close").
    void reject() override;

    // Writes the pictures and the XML into the working folder; the base writes nothing.
    virtual bool createPreviewImages();
    // Puts a gloss on the JPEG picture in place; answers whether it was saved.
    virtual bool applyHighlight(const QString& path);

    // Renders page group pageGroup (its page page, or all of it for -1) into path, fitted
    // into maxWidth × maxHeight. False for a page group or page that does not exist and when
    // the picture cannot be saved.
    bool renderPageGroup(int pageGroup, int page, int quality, int maxWidth, int maxHeight,
                         int pixmapQuality, bool showEditHints, const QString& path,
                         QString& caption, int& pages);
    // Renders "flash_<number>.jpg" into folder; its path, empty when it was not written.
    QString createSinglePageForPreview(int pageGroup, int page, int maxWidth, int maxHeight,
                                       int number, QDir folder);
    // The folder the derived class writes into (the working folder, made when missing).
    QDir provideFlashPreviewTargetDir();

    // Copies the files and folders of source into target; existing files are kept, symbolic
    // links are not followed.
    static void copyDirRecursive(QDir source, QDir target);
    // Removes a file or a folder with its content, only inside this preview's temporary
    // folder (links are removed, never followed); false when refused or not removed.
    bool removeDir(const QString& path);

    KpComplexProduct* product() const { return myProduct; }
    KpWebPane* webView() const { return myWebView; }
    QDir workingDir() const { return myWorkingDir; }
    // The temporary folder of the preview; empty when it could not be made.
    QString temporaryRoot() const;
    // The viewer page in the working folder.
    QUrl pageUrl() const;

public slots:
    // Opens the viewer page of the working folder in the user's web browser.
    void showInLocalBrowser();

protected:
    KpComplexProduct* myProduct;
    KpWebPane* myWebView = nullptr;
    QDir myWorkingDir;
    std::unique_ptr<QTemporaryDir> myTemporaryRoot;
};

} // namespace fun_040904

#endif // KPFLASHPREVIEWWIDGET_H
