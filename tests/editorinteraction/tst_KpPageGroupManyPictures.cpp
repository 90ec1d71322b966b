// Several pictures dropped on an empty area of a page: the first becomes a new image box at
// the drop point, and the user is told that the others were not placed.

#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QGraphicsSceneDragDropEvent>

#include <memory>

#include "KpCountingProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGSceneDragDropEvent.h"
#include "KpPluginConfig.h"
#include "KpResourceImg.h"

using namespace fun_040904;

namespace {

const char* const emptySpread =
    R"(<pagegroup x="0" y="0" width="400" height="200" layout_type="inlet">
         <page x="0" y="0" width="200" height="200" ID="4"/>
         <page x="200" y="0" width="200" height="200" ID="5"/>
       </pagegroup>)";

} // namespace

class TestPageGroupManyPictures : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void restOfTheDropIsNamed_data();
    void restOfTheDropIsNamed();
    void restOfTheDropIsNamedAfterAnUndo();

private:
    // Drops `count` new pictures of 30+i x 20 pixels on the empty area of the spread.
    bool dropPictures(QTemporaryDir& folder, int count, const QString& prefix);

    KpEditorHost* m_env = nullptr;
    KpCountingProduct* m_product = nullptr;
    KpGIPageGroup* m_group = nullptr;
};

void TestPageGroupManyPictures::init()
{
    m_env = new KpEditorHost();
    m_env->host.unitFactor = 2.54;
    m_env->host.properties["5001"] = {{"optimalDPI", "300"}};
    m_product = new KpCountingProduct(QDir(m_env->tree.newContainer("c")), "5001");
    m_group = KpEditorTestSupport::appendPageGroup(*m_product, QString::fromUtf8(emptySpread));
    KpEditorTestSupport::boxTexts().clear();
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
}

void TestPageGroupManyPictures::cleanup()
{
    KpDropActionSource::install(nullptr);
    KpEditorTestSupport::stopAnsweringBoxes();
    delete m_product;
    delete m_env;
    KpPluginConfig::reset();
}

void TestPageGroupManyPictures::restOfTheDropIsNamed_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("message");
    QTest::newRow("one picture") << "en" << 1 << QString();
    QTest::newRow("two pictures")
        << "en" << 2
        << "Only one picture placed.|A drop outside an image frame places only the first "
           "picture. 1 more picture was not added; drop it onto a free image frame.";
    QTest::newRow("41 pictures")
        << "en" << 41
        << "Only one picture placed.|A drop outside an image frame places only the first "
           "picture. 40 more pictures were not added; drop them onto free image frames.";
    QTest::newRow("two pictures, German")
        << "de" << 2
        << "Nur ein Bild eingefügt.|Außerhalb einer Bildbox wird nur das erste Bild abgelegt. "
           "1 weiteres Bild wurde nicht eingefügt; ziehen Sie es auf eine freie Bildbox.";
    QTest::newRow("three pictures, German")
        << "de" << 3
        << "Nur ein Bild eingefügt.|Außerhalb einer Bildbox wird nur das erste Bild abgelegt. "
           "2 weitere Bilder wurden nicht eingefügt; ziehen Sie sie auf freie Bildboxen.";
}

bool TestPageGroupManyPictures::dropPictures(QTemporaryDir& folder, int count,
                                             const QString& prefix)
{
    // Action 12: a new image box at the drop point.
    KpDropActionSource::install(std::make_shared<KpFixedDropAction>(12));
    QList<QUrl> urls;
    for (int i = 0; i < count; ++i) {
        const QString path = folder.filePath(QStringLiteral("%1%2.jpg").arg(prefix).arg(i));
        if (!KpEditorTestSupport::solidPicture(30 + i, 20, QColor(200, 30, 30)).save(path))
            return false;
        urls << QUrl::fromLocalFile(path);
    }
    QMimeData data;
    data.setUrls(urls);
    QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDrop);
    event.setMimeData(&data);
    event.setScenePos(QPointF(120, 120));
    KpGSceneDragDropEvent wrapped(&event);
    m_group->dropEvent(&wrapped);
    return true;
}

void TestPageGroupManyPictures::restOfTheDropIsNamed()
{
    QFETCH(QString, language);
    QFETCH(int, count);
    m_env->host.languageCode = language;
    QFETCH(QString, message);
    QVERIFY(m_group);
    QTemporaryDir folder;
    QVERIFY(dropPictures(folder, count, QStringLiteral("p")));

    const QList<KpGIImg*> boxes = KpEditorTestSupport::imageBoxesOf(m_group);
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first()->imgContent());
    QCOMPARE(boxes.first()->imgContent()->resourceImg()->sizeOriginal(), QSizeF(30, 20));
    QCOMPARE(KpEditorTestSupport::boxTexts(),
             message.isEmpty() ? QStringList() : QStringList(message));
}

void TestPageGroupManyPictures::restOfTheDropIsNamedAfterAnUndo()
{
    // An undone placement stays on the undo stack until the next drop replaces it: the stack
    // then holds as many steps as before, and the user must still be told about the rest.
    QVERIFY(m_group);
    QTemporaryDir folder;
    QVERIFY(dropPictures(folder, 1, QStringLiteral("first")));
    QCOMPARE(KpEditorTestSupport::imageBoxesOf(m_group).size(), 1);
    m_product->undoStack()->undo();
    QCOMPARE(KpEditorTestSupport::imageBoxesOf(m_group).size(), 0);

    QVERIFY(dropPictures(folder, 2, QStringLiteral("second")));
    QCOMPARE(KpEditorTestSupport::imageBoxesOf(m_group).size(), 1);
    QCOMPARE(KpEditorTestSupport::boxTexts(),
             QStringList(QStringLiteral("Only one picture placed.|A drop outside an image frame "
                                        "places only the first picture. 1 more picture was not "
                                        "added; drop it onto a free image frame.")));
}

QTEST_MAIN(TestPageGroupManyPictures)
#include "tst_KpPageGroupManyPictures.moc"
