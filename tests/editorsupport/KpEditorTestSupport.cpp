/*
 * Gives editor tests their surroundings: a plug-in folder tree, a host with its facade, products
 * from a test factory, and answers to dialogs that would otherwise wait for a user. Message boxes
 * are answered by a policy and other dialogs by an installed KpDialogs answerer, either
 * KpBoxDialogs or the queues of KpScriptedDialogs. Both answerers share the function kept in
 * dialogAnswer(), and what was shown is logged in boxTexts(). These answers are process-wide
 * state, so they must be removed again, which the destructors of KpEditorHost and
 * KpFactoryProducts do through stopAnsweringBoxes.
 */
#include "KpEditorTestSupport.h"

#include <QtXml/QDomDocument>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QPaintEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "KpComplexProduct.h"
#include "KpDontShowAgainDialog.h"
#include "KpGIBase.h"
#include "KpGIImg.h"
#include "KpGIPageGroup.h"
#include "KpMessageBox.h"
#include "KpPage.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFactory.h"
#include "KpTestRectItem.h"

namespace {

// While message boxes are answered, the editor's warning dialogs with a "Don't show again"
// box are answered alike: accepted for Ok (or their OK button's text), else rejected.
using DialogAnswer = std::function<int(fun_040904::KpDontShowAgainDialog*)>;

// An empty function means that no answer is set, and exec then rejects the dialog.
DialogAnswer& dialogAnswer()
{
    static DialogAnswer answer;
    return answer;
}

// Answers those dialogs when no other answerer is installed; everything else is cancelled.
class KpBoxDialogs : public fun_040904::KpDialogs::Answerer
{
public:
    QColor color(const QColor&, QWidget*, const QString&) override { return QColor(); }
    QFont font(bool* ok, const QFont& initial, QWidget*, const QString&) override
    {
        // Cancelling shows only in ok, since the returned font is a valid one either way.
        if (ok)
            *ok = false;
        return initial;
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return QString();
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return QString();
    }
    QString existingDirectory(QWidget*, const QString&, const QString&) override
    {
        return QString();
    }
    // Returns a result without ever showing the dialog, so a test cannot block here. A dialog of
    // another type is rejected even while an answer is set.
    int exec(QDialog* dialog) override
    {
        auto* warning = qobject_cast<fun_040904::KpDontShowAgainDialog*>(dialog);
        return warning && dialogAnswer() ? dialogAnswer()(warning) : int(QDialog::Rejected);
    }
};

// An answerer already installed is kept. A KpScriptedDialogs still gets this answer, because its
// exec falls back on dialogAnswer() when its own queue is empty.
void answerDialogs(DialogAnswer answer)
{
    dialogAnswer() = std::move(answer);
    if (!fun_040904::KpDialogs::answerer())
        fun_040904::KpDialogs::setAnswerer(std::make_shared<KpBoxDialogs>());
}

void recordDialog(fun_040904::KpDontShowAgainDialog* dialog)
{
    KpEditorTestSupport::boxTexts() << dialog->windowTitle() + QLatin1Char('|') +
                                           dialog->myLabel->text();
}

} // namespace

namespace KpEditorTestSupport {

// Copies into an existing folder too, replacing files of the same name and keeping others. It goes
// on after a failure and returns false if a folder or file failed: the call stands before "&& ok"
// so that it still runs once ok is false.
bool copyFolder(const QString& from, const QString& to)
{
    QDir source(from);
    if (!source.exists())
        return false;
    bool ok = QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The path below the source is kept: with from "/a" and to "/t", "/a/b/c.xml" goes to
        // "/t/b/c.xml".
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            ok = QDir().mkpath(target) && ok;
        } else {
            // QFile::copy refuses to overwrite, so an older target has to go first.
            QFile::remove(target);
            ok = QFile::copy(path, target) && ok;
            // A copy takes over the source's permissions. Files from a read-only source tree would
            // otherwise stay read-only, and tests could not change them.
            QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                         QFile::WriteUser);
        }
    }
    return ok;
}

// Creates missing parent folders and replaces old content. True means that write accepted all
// bytes.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// A file that cannot be opened and an empty file both give an empty array.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Goes through the page groups in row order. Within a scene, items() lists the topmost item first,
// so with several matches the one in front is returned. Null if there is none.
QGraphicsItem* firstItemOfType(fun_040904::KpComplexProduct& product, int type)
{
    for (int row = 0; row < product.rowCount(); ++row) {
        for (QGraphicsItem* item : product.pageGroupAt(row)->scene()->items())
            if (item->type() == type)
                return item;
    }
    return nullptr;
}

// Each text yields two rows, one typed and one pasted. The test must have added a QString column
// and then a bool column beforehand.
void addTypedAndPastedRows(const QList<std::pair<const char*, QString>>& texts)
{
    for (const auto& [name, text] : texts) {
        QTest::addRow("%s, typed", name) << text << false;
        QTest::addRow("%s, pasted", name) << text << true;
    }
}

QDomElement parseElement(const QString& text)
{
    // The documents are kept until the program ends, so that a returned element never outlives the
    // tree it belongs to.
    static QList<QDomDocument> keep;
    QDomDocument document;
    if (!document.setContent(text))
        qFatal("KpEditorTestSupport::parseElement: not XML");
    keep << document;
    return document.documentElement();
}

QString bundleSource()
{
    return QStringLiteral(KP_SOURCE_DIR "/editor/bundle");
}

// The entries read "text|informative text" for boxes and "title|label" for dialogs, in the order
// shown. stopAnsweringBoxes does not clear them, so they carry over into the next test unless it
// clears the list.
QStringList& boxTexts()
{
    static QStringList texts;
    return texts;
}

QStringList& boxDetails()
{
    static QStringList details;
    return details;
}

void answerBoxes(QMessageBox::StandardButton button)
{
    KpPLUGIN::KpMessageBox::setAnswerPolicy([button](KpPLUGIN::KpMessageBox* box) {
        boxTexts() << box->text() + QLatin1Char('|') + box->informativeText();
        boxDetails() << box->detailedText();
        return box->button(button);
    });
    // These dialogs only know accept and reject, so every button other than Ok, Yes included,
    // counts as a rejection.
    answerDialogs([button](fun_040904::KpDontShowAgainDialog* dialog) {
        recordDialog(dialog);
        return button == QMessageBox::Ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
}

void answerBoxesWithText(const QString& text)
{
    KpPLUGIN::KpMessageBox::setAnswerPolicy([text](KpPLUGIN::KpMessageBox* box) {
        boxTexts() << box->text() + QLatin1Char('|') + box->informativeText();
        for (QAbstractButton* button : box->buttons()) {
            // The texts must match exactly, including an ampersand that marks a shortcut key.
            // Unlike answerBoxes, this policy does not record the detailed text.
            if (button->text() == text)
                return button;
        }
        // The cast gives both returns of the lambda the same type; a bare nullptr would not
        // compile.
        return static_cast<QAbstractButton*>(nullptr);
    });
    answerDialogs([text](fun_040904::KpDontShowAgainDialog* dialog) {
        recordDialog(dialog);
        return dialog->myOkButton->text() == text ? int(QDialog::Accepted)
                                                  : int(QDialog::Rejected);
    });
}

// Only an answerer that answerDialogs installed is removed. A KpScriptedDialogs stays until its
// uninstall. Calling this with nothing set does no harm.
void stopAnsweringBoxes()
{
    KpPLUGIN::KpMessageBox::setAnswerPolicy(KpPLUGIN::KpMessageBox::AnswerPolicy());
    dialogAnswer() = DialogAnswer();
    if (std::dynamic_pointer_cast<KpBoxDialogs>(fun_040904::KpDialogs::answerer()))
        fun_040904::KpDialogs::setAnswerer(nullptr);
}

// Appends two pages of 100 x 100 side by side: the row count, taken before the insertion, is the
// index just past the last group.
fun_040904::KpGIPageGroup* addSpread(fun_040904::KpComplexProduct& product, char layoutType)
{
    using namespace fun_040904;
    auto* group = new KpGIPageGroup(product, QRectF(0, 0, 200, 100),
                                    {KpPage(QRectF(0, 0, 100, 100), KpPage::inlet_left),
                                     KpPage(QRectF(100, 0, 100, 100), KpPage::inlet_right)},
                                    layoutType);
    product.addPageGroup(group, product.rowCount());
    return group;
}

// The frames go inside the group, after its pages. The right page starts at x = 200, so a frame at
// x = 250 lies 50 into it.
QString spreadXml(const QString& frames)
{
    return QStringLiteral(R"(<pagegroup x="0" y="0" width="400" height="200" layout_type="inlet">
         <page x="0" y="0" width="200" height="200" ID="4"/>
         <page x="200" y="0" width="200" height="200" ID="5"/>)") +
           frames + QStringLiteral("</pagegroup>");
}

// Returns the first element the item wrote, or a null element if it wrote none. The caller holds
// the document, which keeps the tree alive for the returned element.
QDomElement writeLayout(fun_040904::KpGIBase* item, QDomDocument& document)
{
    QDomElement root = document.createElement(QStringLiteral("pages"));
    document.appendChild(root);
    item->appendVLXmlElement(root, nullptr);
    return root.firstChildElement();
}

// A group that tryNew refuses gives null and leaves the product unchanged, while text that is not
// XML at all stops the program in parseElement.
fun_040904::KpGIPageGroup* appendPageGroup(fun_040904::KpComplexProduct& product,
                                           const QString& xml)
{
    using namespace fun_040904;
    KpGIPageGroup* group = KpGIPageGroup::tryNew(product, parseElement(xml));
    if (group)
        product.addPageGroup(group, product.rowCount());
    return group;
}

// Looks at direct children only and sorts them by x, then y, so that the result does not depend on
// stacking: (200, 0), (0, 50), (0, 10) come back as (0, 10), (0, 50), (200, 0).
QList<fun_040904::KpGIImg*> imageBoxesOf(const QGraphicsItem* group)
{
    using fun_040904::KpGIImg;
    QList<KpGIImg*> found;
    for (QGraphicsItem* child : group->childItems())
        if (child->type() == KpGIImg::Type)
            found << static_cast<KpGIImg*>(child);
    std::sort(found.begin(), found.end(), [](KpGIImg* a, KpGIImg* b) {
        return a->x() < b->x() || (a->x() == b->x() && a->y() < b->y());
    });
    return found;
}

QImage solidPicture(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Start this before the call that opens the dialog. exec() blocks the caller, but its own event
// loop still runs timers, so take gets the dialog every 20 ms until it returns true. The caller
// must keep the returned timer, since destroying it ends the watch.
std::unique_ptr<QTimer> watchModal(const std::function<bool(QWidget*)>& take)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(20);
    QTimer* watch = timer.get();
    QObject::connect(watch, &QTimer::timeout, watch, [watch, take] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && take(modal))
            watch->stop();
    });
    watch->start();
    // Closes a dialog still open after 10 seconds so that a test fails instead of hanging. With
    // watch as context this is dropped when the timer is destroyed, but not when it is merely
    // stopped.
    QTimer::singleShot(10000, watch, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    return timer;
}

bool showSettled(QGraphicsView& view, const QSize& size)
{
    view.resize(size);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return false;
    // Exposure alone does not mean that queued paints are done. These rounds let them through, so
    // that a recorder installed afterwards starts quiet.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    return true;
}

} // namespace KpEditorTestSupport

// Unites the regions of the paint events and counts them. Returning false passes the event on, so
// the widget still paints.
bool KpPaintRecorder::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        painted += static_cast<QPaintEvent*>(event)->region();
        ++paints;
    }
    return false;
}

// ---- plug-in tree ---------------------------------------------------------------------------------

KpPluginTree::KpPluginTree(bool withBundle, const QString& pluginsFolderName)
    : myPluginsFolder(pluginsFolderName)
{
    // Both Resources folders exist even without the bundle, so a test can start from an empty tree
    // and add single files with writeResource.
    QDir().mkpath(resources());
    QDir().mkpath(root() + QLatin1Char('/') + myPluginsFolder + QStringLiteral("/shared/Resources"));
    if (withBundle) {
        KpEditorTestSupport::copyFolder(KpEditorTestSupport::bundleSource() +
                                            QStringLiteral("/Kpfun"),
                                        pluginDir());
        KpEditorTestSupport::copyFolder(KpEditorTestSupport::bundleSource() +
                                            QStringLiteral("/shared"),
                                        root() + QLatin1Char('/') + myPluginsFolder +
                                            QStringLiteral("/shared"));
    }
}

QString KpPluginTree::pluginDir(const QString& name) const
{
    return root() + QLatin1Char('/') + myPluginsFolder + QLatin1Char('/') + name;
}

QString KpPluginTree::resources(const QString& relative) const
{
    return pluginDir() + QStringLiteral("/Resources/") + relative;
}

bool KpPluginTree::writeResource(const QString& relative, const QByteArray& bytes) const
{
    return KpEditorTestSupport::writeFile(resources(relative), bytes);
}

// The same name gives the same folder with its content, so products that must not share files need
// different names.
QString KpPluginTree::newContainer(const QString& name) const
{
    const QString path = root() + QStringLiteral("/containers/") + name;
    QDir().mkpath(path);
    return path;
}

// ---- the editor as the host sees it ------------------------------------------------------------------

KpEditorHost::KpEditorHost(bool withBundle) : tree(withBundle), host(tree.root())
{
    // Resetting before the facade is made keeps settings of an earlier test out of it. The host
    // was built from the tree's root, so tree has to stay declared ahead of it.
    fun_040904::KpPluginConfig::reset();
    facade = new fun_040904::KpFunPluginFacade();
    facade->setLumoraInterfaceReference(&host);
}

// Replaces the factory that instance() returns, so call it before making products. The new object
// is not kept here and is reached through instance().
void KpEditorHost::useTestFactory()
{
    delete fun_040904::KpProductPluginFactory::instance();
    new KpTestPluginFactory();
}

// The facade is told to shut down while it and the host still exist, and only then deleted. The
// configuration is reset for the next test.
KpEditorHost::~KpEditorHost()
{
    facade->destroy();
    delete facade;
    fun_040904::KpPluginConfig::reset();
    KpEditorTestSupport::stopAnsweringBoxes();
}

// ---- products of the plug-in factory ------------------------------------------------------------

KpFactoryProducts::KpFactoryProducts() : myEnv(std::make_unique<KpEditorHost>())
{
    myEnv->useTestFactory();
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
}

KpFactoryProducts::~KpFactoryProducts()
{
    // The products go before the host whose factory and folders they came from.
    qDeleteAll(myProducts);
    myProducts.clear();
    myEnv.reset();
    KpEditorTestSupport::stopAnsweringBoxes();
}

fun_040904::KpComplexProduct* KpFactoryProducts::photoBook(const QMap<QString, QString>& properties)
{
    myEnv->host.properties["5001"] = properties;
    // Set after the caller's properties, so the type is a photobook whatever they contain. The ID
    // is fixed, so a second call replaces the properties of the first and uses the same container.
    myEnv->host.properties["5001"]["main_pluginType"] = "photobook";
    return create(QStringLiteral("5001"), QStringLiteral("book"));
}

fun_040904::KpComplexProduct* KpFactoryProducts::create(const QString& productID,
                                                        const QString& container)
{
    fun_040904::KpComplexProduct* made = fun_040904::KpProductPluginFactory::instance()->createProduct(
        QDir(myEnv->tree.newContainer(container)), productID, nullptr);
    // This object owns the product and deletes it in its destructor, so a test must not delete it.
    myProducts << made;
    return made;
}

// ---- scripted dialogs ---------------------------------------------------------------------------------

std::shared_ptr<KpScriptedDialogs> KpScriptedDialogs::install()
{
    auto answerer = std::make_shared<KpScriptedDialogs>();
    fun_040904::KpDialogs::setAnswerer(answerer);
    return answerer;
}

void KpScriptedDialogs::uninstall()
{
    fun_040904::KpDialogs::setAnswerer(nullptr);
}

// The question is logged even when no answer is queued. Answers are used in the order queued, and
// an empty queue means cancelled, here an invalid colour.
QColor KpScriptedDialogs::color(const QColor&, QWidget*, const QString& title)
{
    asked << QStringLiteral("color|") + title;
    return colors.isEmpty() ? QColor() : colors.dequeue();
}

QFont KpScriptedDialogs::font(bool* ok, const QFont& initial, QWidget*, const QString& title)
{
    asked << QStringLiteral("font|") + title;
    // Must be read before the dequeue below: with one font queued, the queue is empty afterwards
    // and the choice would be reported as cancelled.
    if (ok)
        *ok = !fonts.isEmpty();
    return fonts.isEmpty() ? initial : fonts.dequeue();
}

QString KpScriptedDialogs::saveFileName(QWidget*, const QString& caption, const QString&,
                                        const QString&)
{
    asked << QStringLiteral("saveFileName|") + caption;
    return saveFileNames.isEmpty() ? QString() : saveFileNames.dequeue();
}

QString KpScriptedDialogs::openFileName(QWidget*, const QString& caption, const QString&,
                                        const QString&)
{
    asked << QStringLiteral("openFileName|") + caption;
    return openFileNames.isEmpty() ? QString() : openFileNames.dequeue();
}

QString KpScriptedDialogs::existingDirectory(QWidget*, const QString& caption, const QString&)
{
    asked << QStringLiteral("existingDirectory|") + caption;
    return directories.isEmpty() ? QString() : directories.dequeue();
}

int KpScriptedDialogs::exec(QDialog* dialog)
{
    // The class name includes the namespace, as in "exec|fun_040904::KpDontShowAgainDialog".
    asked << QStringLiteral("exec|") + QLatin1String(dialog->metaObject()->className());
    if (dialogs.isEmpty()) {
        auto* warning = qobject_cast<fun_040904::KpDontShowAgainDialog*>(dialog);
        return warning && dialogAnswer() ? dialogAnswer()(warning) : int(QDialog::Rejected);
    }
    // The step leaves the queue before it runs, so a dialog opened from within it gets the next
    // step.
    return dialogs.dequeue()(dialog);
}

// ---- fatal stops ---------------------------------------------------------------------------------------

KpFatalGuard::KpFatalGuard()
{
    // The handler captures this guard and collects messages in it, so it must not outlive the
    // guard. Nested guards have to end in reverse order, since each puts back the handler it
    // found.
    myPrevious = fun_040904::KpPluginFatal::setHandler(
        [this](const QString& message) { messages << message; });
}

KpFatalGuard::~KpFatalGuard()
{
    fun_040904::KpPluginFatal::setHandler(myPrevious);
}
