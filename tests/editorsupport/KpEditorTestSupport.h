#ifndef KPEDITORTESTSUPPORT_H
#define KPEDITORTESTSUPPORT_H

// Helpers the tests of every editor area share.
//
//   KpEditorHost env;                      // scratch data root with the shipped plug-in tree,
//                                          // a fake host, the facade and its factory
//   env.host.properties["5001"] = {...};
//   KpScriptedDialogs::install()->colors << QColor(Qt::red);
//   KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
//   KpFatalGuard guard;                    // a fatal stop throws KpPluginFatalError

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QQueue>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QRegion>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QMessageBox>
#include <QtXml/QDomElement>

#include <functional>
#include <memory>

#include "KpDialogs.h"
#include "KpFakeLumoraInterface.h"
#include "KpGSceneDragDropEvent.h"
#include "KpPluginFatal.h"
#include "KpProductPluginFacade.h"

class QGraphicsItem;

namespace fun_040904 {
class KpComplexProduct;
class KpGIBase;
class KpGIImg;
class KpGIPageGroup;
} // namespace fun_040904

namespace KpEditorTestSupport {

// Copies the folder with everything in it (the target's parents are created).
bool copyFolder(const QString& from, const QString& to);
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// The shipped data of the editor in the source tree ("editor/bundle").
QString bundleSource();
// The root element of the XML text; its document lives until the test program ends. A text
// that is no XML stops the test program.
QDomElement parseElement(const QString& text);

// The first item of that graphics-item type on the product's pages (in page-group order);
// null when there is none.
QGraphicsItem* firstItemOfType(fun_040904::KpComplexProduct& product, int type);
// Rows "<name>, typed" and "<name>, pasted" of the columns typed (QString) and pasted (bool),
// for each named text.
void addTypedAndPastedRows(const QList<std::pair<const char*, QString>>& texts);

// Every message box of the editor is answered with the button (Escape when the box lacks
// it) and recorded as "text|informative text" in boxTexts(). The editor's warning dialogs
// with a "Don't show again" box are answered alike (accepted for Ok, or when their OK button
// bears the text) and recorded as "window title|message".
void answerBoxes(QMessageBox::StandardButton button = QMessageBox::Ok);
void answerBoxesWithText(const QString& text);
QStringList& boxTexts();
// The details of the boxes answered by answerBoxes, one entry a box (empty without details).
QStringList& boxDetails();
void stopAnsweringBoxes();

// A page group of two 100 × 100 pages (inlet left and right) side by side, added after the
// product's last page group.
fun_040904::KpGIPageGroup* addSpread(fun_040904::KpComplexProduct& product,
                                     char layoutType = 2);
// The layout XML of a 400 × 200 inlet page group of two 200 × 200 pages (IDs 4 and 5) with
// the frames inside.
QString spreadXml(const QString& frames = QString());
// Writes the item's layout XML into a root element "pages" of the empty document; answers the
// item's element.
QDomElement writeLayout(fun_040904::KpGIBase* item, QDomDocument& document);
// The page group read from its layout XML, added after the product's last page group; null
// when the XML makes none.
fun_040904::KpGIPageGroup* appendPageGroup(fun_040904::KpComplexProduct& product,
                                           const QString& xml);
// The image boxes among the item's children in natural order: left to right, then top to
// bottom.
QList<fun_040904::KpGIImg*> imageBoxesOf(const QGraphicsItem* group);
// A picture of one colour.
QImage solidPicture(int width, int height, const QColor& colour);
// Shows the view at the size and lets its first paints through; false when it never showed.
bool showSettled(QGraphicsView& view, const QSize& size);

// Watches for the modal dialog a call is about to open: `take` is handed each modal widget
// that comes up until it answers true (it took the dialog), then the watch ends.  A modal
// still up ten seconds later is closed, so a dialog nobody answers fails the test instead of
// hanging it.  The watch lasts as long as the returned timer.
std::unique_ptr<QTimer> watchModal(const std::function<bool(QWidget*)>& take);

// The same for the first modal dialog of type Dialog, handed to `answer`.
template <typename Dialog, typename Answer>
std::unique_ptr<QTimer> answerModal(Answer answer)
{
    return watchModal([answer](QWidget* modal) {
        auto* dialog = qobject_cast<Dialog*>(modal);
        if (!dialog)
            return false;
        answer(dialog);
        return true;
    });
}

} // namespace KpEditorTestSupport

// Records the regions a widget repaints (install it on a view's viewport).
class KpPaintRecorder : public QObject
{
public:
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A scratch data root with the plug-in folder tree "Plugins/<name>/Resources" and
// "Plugins/shared/Resources", filled from the shipped bundle unless asked otherwise.
class KpPluginTree
{
public:
    explicit KpPluginTree(bool withBundle = true, const QString& pluginsFolderName =
                                                      QStringLiteral("Plugins"));
    QString root() const { return myDir.path(); }
    QString pluginDir(const QString& name = QStringLiteral("Kpfun")) const;
    QString resources(const QString& relative = QString()) const;
    // Writes a file below the plug-in's resources ("config/default.xml").
    bool writeResource(const QString& relative, const QByteArray& bytes) const;
    // A fresh container folder below the data root.
    QString newContainer(const QString& name) const;

private:
    QTemporaryDir myDir;
    QString myPluginsFolder;
};

// The editor as the host sees it after loading: fake host on a plug-in tree, the fun facade
// (which made the factory) with the host set. The destructor destroys the facade and forgets
// the configuration.
class KpEditorHost
{
public:
    explicit KpEditorHost(bool withBundle = true);
    ~KpEditorHost();

    // Replaces the factory by one that also reads the test rectangles (KpTestRectItem).
    void useTestFactory();

    KpPluginTree tree;
    KpFakeLumoraInterface host;
    fun_040904::KpFunPluginFacade* facade = nullptr;
};

// Products made by the plug-in factory (the test factory) on a fresh editor host, destroyed
// with the fixture; message boxes are answered with Ok while it lives.
class KpFactoryProducts
{
public:
    KpFactoryProducts();
    ~KpFactoryProducts();

    KpEditorHost& env() { return *myEnv; }
    // A photo book ("5001") of these host properties in the container "book".
    fun_040904::KpComplexProduct* photoBook(const QMap<QString, QString>& properties);
    // The factory's product of the ID in a fresh container of that name.
    fun_040904::KpComplexProduct* create(const QString& productID, const QString& container);

private:
    std::unique_ptr<KpEditorHost> myEnv;
    QList<fun_040904::KpComplexProduct*> myProducts;
};

// A drop-action chooser that always answers the same action and counts the questions.
class KpFixedDropAction : public fun_040904::KpDropActionSource
{
public:
    explicit KpFixedDropAction(int action) : myAction(action) {}
    int concreteDropAction(fun_040904::KpGSceneDragDropEvent*, fun_040904::KpGScene*) override
    {
        ++asked;
        return myAction;
    }
    int asked = 0;

private:
    int myAction;
};

// Scripted answers to the editor's dialogs. Each queue is consumed in order; an empty queue
// answers "cancelled". Every question is recorded in asked.
class KpScriptedDialogs : public fun_040904::KpDialogs::Answerer
{
public:
    // Installs a new answerer and answers it (removed again by uninstall()).
    static std::shared_ptr<KpScriptedDialogs> install();
    static void uninstall();

    QQueue<QColor> colors;
    QQueue<QFont> fonts;
    QQueue<QString> saveFileNames, openFileNames, directories;
    // Runs a custom dialog: may set it up (tick boxes), answers its result code.
    QQueue<std::function<int(QDialog*)>> dialogs;
    QStringList asked;

    QColor color(const QColor& initial, QWidget* parent, const QString& title) override;
    QFont font(bool* ok, const QFont& initial, QWidget* parent, const QString& title) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString existingDirectory(QWidget* parent, const QString& caption,
                              const QString& folder) override;
    int exec(QDialog* dialog) override;
};

// While it lives, a fatal stop records its message and throws KpPluginFatalError instead of
// ending the test program.
class KpFatalGuard
{
public:
    KpFatalGuard();
    ~KpFatalGuard();
    QStringList messages;

private:
    fun_040904::KpPluginFatal::Handler myPrevious;
};

#endif // KPEDITORTESTSUPPORT_H
