// The picture upload against the demo order server: the files the server asks for, flushes,
// retries with their pauses, the switch to unchunked transfers, cancelling, refused names, a
// server that dies during the upload and the resume of a failed run.
#include <QtTest/QtTest>

#include <QtCore/QScopeGuard>
#include <QtGui/QImageReader>

#include <functional>
#include <memory>
#include <mutex>

#include "KpClock.h"
#include "KpConfig.h"
#include "KpCropRect.h"
#include "KpCustomer.h"
#include "KpDemoServerProcess.h"
#include "KpImage.h"
#include "KpImageSettings.h"
#include "KpMessageBox.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpNetThread.h"
#include "KpNetworkError.h"
#include "KpNetworkingVARN.h"
#include "KpProductList.h"
#include "KpTR.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"

class TestUpload : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir data;
    KpDemoServerProcess server;
    QString url;
    std::unique_ptr<KpNetworkingVARN> net;
    KpOrder* cart = nullptr;
    std::mutex sleepsLock;
    QList<int> sleeps;                       // pauses of 10 s and more
    std::function<void(int)> onPause;        // run in a pause of the upload

    int count(const QString& call) const { return server.calls().count(call); }
    int errorNumber() { return net->getNetworkErrorObject()->errorNumber(); }
    QString dataFile(const QString& relative) const { return QDir(data.path()).filePath(relative); }
    QStringList lines(const QString& file) const
    {
        return KpTestSupport::readText(dataFile(file)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The cart's transfer copies and the order XML the server prices; the server's logs start
    // empty after it.
    void makeTransferCopiesAndPrice()
    {
        QString error;
        QVERIFY2(cart->createOptimizedImages(nullptr, &error), qPrintable(error));
        QVERIFY2(net->verifyPrice(cart), qPrintable(net->getErrorString()));
        server.clearCalls();
        QFile::remove(dataFile(QStringLiteral("stored.log")));
        QFile::remove(dataFile(QStringLiteral("transfers.log")));
    }

    // What the rows about a damaged copy of the second line need of it.
    struct SecondLine
    {
        KpOrderItem* line = nullptr;
        KpImagePtr picture;
        QString orderID;
        KpCropRect printed;
        QString name; // the name its copy for the lab is sent under
    };

    // A fresh cart of two lines of 1001 whose picture files `path` makes (the line's index and a
    // tag of the data row), the second line cut when asked, with the copies for the lab made and
    // the order priced.
    void twoLinesReadyToSend(bool cut, const std::function<QString(int, const QString&)>& path,
                             SecondLine* second)
    {
        cart = KpTestSupport::freshCart();
        cart->customer()->set(QStringLiteral("lastname"), QStringLiteral("Müller"));
        const QString tag = QString::number(qHash(QString::fromLatin1(QTest::currentDataTag())), 16);
        QList<KpImagePtr> pictures;
        for (int i = 0; i < 2; ++i) {
            pictures << KpImage::newImage(KpTestSupport::scratchPath(QStringLiteral("pictures")),
                                          QFileInfo(path(i, tag)).fileName());
            QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("1001"), 1, pictures.last()));
        }
        second->line = cart->orderItems().at(1);
        if (cut) {
            second->line->setCropRect(KpCropRect(4, 2, 40, 30));
            QVERIFY(second->line->needsCrop());
        }
        makeTransferCopiesAndPrice();
        second->orderID = cart->VARNID();
        second->picture = pictures.at(1);
        second->printed = KpCropRect(second->line->productRect());
        second->name = second->picture->getInternalNameOptimized(cut ? &second->printed : nullptr);
    }

    // A cart of n pictures with their transfer copies, whose order XML the server has.
    void makeOrder(int n)
    {
        cart = KpTestSupport::freshCart();
        cart->customer()->set(QStringLiteral("lastname"), QStringLiteral("Müller"));
        for (int i = 0; i < n; ++i) {
            const QString file = QFileInfo(KpTestSupport::picturePath(QStringLiteral("p%1.jpg").arg(i), 40 + i, 30)).fileName();
            const KpImagePtr picture = KpImage::newImage(KpTestSupport::scratchPath(QStringLiteral("pictures")), file);
            QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("1001"), 1, picture));
        }
        makeTransferCopiesAndPrice();
    }
    // A cart of one line of the picture (cut when asked) with its transfer copies, whose
    // order XML the server has.
    void makeOrderOf(const KpImagePtr& picture, const KpCropRect& cut)
    {
        cart = KpTestSupport::freshCart();
        cart->customer()->set(QStringLiteral("lastname"), QStringLiteral("Müller"));
        KpOrderItem* line = KpTestSupport::addLine(cart, QStringLiteral("1001"), 1, picture);
        QVERIFY(line);
        if (cut.isSet()) {
            line->setCropRect(cut);
            QVERIFY(line->needsCrop());
        }
        makeTransferCopiesAndPrice();
    }
    // The names of the files the server expects, from the order XML it holds.
    QStringList expected() const
    {
        const QString xml = KpTestSupport::readText(dataFile(QStringLiteral("uploads/%1/varn_ord.xml").arg(cart->VARNID())));
        QStringList names;
        QRegularExpression re(QStringLiteral("<filename>([^<]+)</filename>"));
        for (auto it = re.globalMatch(xml); it.hasNext();)
            names << it.next().captured(1);
        return names;
    }
    // Replaces the transfer copy of every expected file with one of the given size, so that a
    // connection breaks while the client is still writing it. The copies are put where the
    // transfer copies of this order lie: a store copy of another size would be damaged and
    // made again from its original.
    void enlargeCopies(qint64 bytes)
    {
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char((i * 131 + 7) & 0xff);
        for (const QString& name : expected()) {
            QFile copy(QDir(KpImageSettings::optimizedImageDirectory()).filePath(name));
            QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
            for (qint64 written = 0; written < bytes; written += block.size())
                QCOMPARE(copy.write(block), qint64(block.size()));
            copy.close();
            // Sent as the copy written for the order.
            KpImage::recordTransferCopy(copy.fileName());
        }
    }
    // As after a restart of the program: a new client, the cart without its server order, and
    // the resumed transfer in a thread of its own with the session saved in the settings.
    void resumeInThread()
    {
        net.reset();
        KpNetworkingVARN::resetClassState();
        net.reset(new KpNetworkingVARN);
        net->setResume();
        cart->setVARNID(QString());
        KpNetThread resumed(true, net.get(), cart);
        resumed.start();
        resumed.waitAndProcessEvents();
    }
    // Every expected file is on the server once, as the client's transfer copy.
    void verifyAllStoredOnce(const QString& orderID)
    {
        const QStringList names = expected();
        QVERIFY(!names.isEmpty());
        const QStringList stored = lines(QStringLiteral("stored.log"));
        for (const QString& name : names) {
            QCOMPARE(stored.count(orderID + QLatin1Char('/') + name), 1);
            const QByteArray sent = KpTestSupport::readFile(KpImage::getFullpathForNetworkOrder(name));
            QVERIFY(!sent.isEmpty());
            QCOMPARE(KpTestSupport::readFile(dataFile(QStringLiteral("uploads/%1/%2").arg(orderID, name))), sent);
        }
        QCOMPARE(stored.size(), names.size());
    }

private slots:
    void initTestCase()
    {
        KpTestSupport::useTestHome(KpTestSupport::scratchPath(QStringLiteral("home")));
        KpTR::setSourceLanguage(QStringLiteral("en"));
        QVERIFY(data.isValid());
        QVERIFY(server.start(data.path()));
        url = QString::fromLatin1(server.endpoint());
        KpTestSupport::useTestLabConfig(KpTestSupport::scratchPath(QStringLiteral("lab.xml")),
                                        { { QStringLiteral("varnserviceurl_http"), url },
                                          { QStringLiteral("varnserviceurl_https"), url },
                                          { QStringLiteral("varnserviceurl_upload"), url },
                                          { QStringLiteral("sileserviceurl"), url } });
        KpNetworkingVARN::resetClassState();
        QString error;
        QVERIFY2(KpTestSupport::downloadMasterData(&error), qPrintable(error));
        KpClock::setSleeper([this](int ms) {
            if (ms < 10000)
                return;
            {
                std::lock_guard<std::mutex> locked(sleepsLock);
                sleeps << ms;
            }
            if (onPause)
                onPause(ms);
        });
    }
    void init()
    {
        server.setScenario(QString());
        sleeps.clear();
        onPause = nullptr;
        net.reset(new KpNetworkingVARN);
        QVERIFY(net->requestSessionID(nullptr));
    }
    void cleanup()
    {
        net->closeSession();
        net.reset();
    }

    // Nothing wanted: nothing sent, no progress.
    void serverWantsNothing()
    {
        makeOrder(0);
        KpNetThread thread(false, net.get(), cart);
        QSignalSpy progress(net.get(), &KpNetworking::uploadProgress);
        QVERIFY(net->uploadAllPictures(&thread, cart));
        QCOMPARE(count("setFileDIME"), 0);
        QCOMPARE(progress.size(), 0);
    }

    // 25 files: flushes before the 11th and the 21st; progress per file and n + 1 at the end;
    // the resume data is saved for a day.
    void everyFileWithFlushes()
    {
        KpClock::setNow([] { return QDateTime(QDate(2026, 12, 12), QTime(23, 0)); });
        makeOrder(25);
        KpClock::setNow(KpClock::Now());
        KpNetThread thread(false, net.get(), cart);
        QSignalSpy total(net.get(), &KpNetworking::uploadTotalBytes);
        QSignalSpy progress(net.get(), &KpNetworking::uploadProgress);
        QSignalSpy pictures(net.get(), &KpNetworking::uploadImage);
        QVERIFY2(net->uploadAllPictures(&thread, cart), qPrintable(net->getErrorString()));
        QCOMPARE(total.size(), 1);
        QCOMPARE(total.first().first().toInt(), 25);
        QCOMPARE(progress.size(), 26);
        QCOMPARE(progress.last().first().toInt(), 26);
        QCOMPARE(pictures.size(), 25);
        QStringList sequence;
        int files = 0;
        for (const QString& call : server.calls()) {
            if (call == QLatin1String("setFileDIME"))
                ++files;
            else if (call == QLatin1String("flushFiles"))
                sequence << QString::number(files);
        }
        QCOMPARE(sequence, (QStringList{ "10", "20" }));
        verifyAllStoredOnce(cart->VARNID());
        QVERIFY(sleeps.isEmpty());
        QCOMPARE(KpConfig::instance()->sessionID(), KpNetworkingVARN::currentSessionID());
        QCOMPARE(KpConfig::instance()->urlUpload(), url);
    }

    void retries_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QList<int>>("pauses");
        QTest::addColumn<int>("storedFiles");
        QTest::addColumn<QStringList>("pauseTexts");
        const QStringList lost{ "<qt>Connection lost. Trying again in 10 seconds ...</qt>",
                                "<qt>Connection lost. Trying again in 55 seconds ...</qt>" };
        QTest::newRow("two failures") << "setFileDIME|drop|||2" << true << QList<int>{ 10000, 55000 } << 3 << lost;
        QTest::newRow("three failures stop the upload")
            << "setFileDIME|drop|||3" << false << QList<int>{ 10000, 55000 } << 0 << lost;
        QTest::newRow("refused twice") << "setFileDIME|code|4520|File incomplete|2" << true << QList<int>{ 10000, 55000 } << 3
                                       << QStringList{ "<qt>The picture was not taken. Trying again in 10 seconds ...</qt>",
                                                       "<qt>The picture was not taken. Trying again in 55 seconds ...</qt>" };
    }
    // A failed try is repeated after 10 s and 55 s; after a transport failure the files go
    // unchunked with a length.
    void retries()
    {
        QFETCH(QString, scenario);
        QFETCH(bool, result);
        QFETCH(QList<int>, pauses);
        QFETCH(int, storedFiles);
        QFETCH(QStringList, pauseTexts);
        makeOrder(3);
        QVERIFY(server.setScenario(scenario));
        KpNetThread thread(false, net.get(), cart);
        // What the sending page shows while each pause runs.
        QString shown;
        QStringList shownInPauses;
        connect(net.get(), &KpNetworking::uploadText, this, [&shown](const QString& text) { shown = text; },
                Qt::DirectConnection);
        onPause = [&](int) { shownInPauses << shown; };
        QCOMPARE(net->uploadAllPictures(&thread, cart), result);
        disconnect(net.get(), &KpNetworking::uploadText, this, nullptr);
        QCOMPARE(sleeps, pauses);
        QCOMPARE(shownInPauses, pauseTexts);
        QCOMPARE(lines(QStringLiteral("stored.log")).size(), storedFiles);
        if (!result)
            QCOMPARE(errorNumber(), 999);
        // Files the server took: chunked while no transfer broke, with a length after.
        const QStringList transfers = lines(QStringLiteral("transfers.log"));
        QCOMPARE(transfers.size(), storedFiles);
        const QString mode = scenario.contains(QLatin1String("drop")) ? QStringLiteral(" length") : QStringLiteral(" chunked");
        for (const QString& transfer : transfers)
            QVERIFY2(transfer.endsWith(mode), qPrintable(transfer));
    }

    // A stop during the second file: that try ends, then 906; the third is not sent.
    void cancelInSecondFile()
    {
        makeOrder(3);
        KpNetThread thread(false, net.get(), cart);
        int started = 0;
        connect(net.get(), &KpNetworking::uploadImage, this, [&] {
            if (++started == 2)
                thread.cancel();
        }, Qt::DirectConnection);
        QVERIFY(!net->uploadAllPictures(&thread, cart));
        QCOMPARE(errorNumber(), 906);
        QCOMPARE(count("setFileDIME"), 2);
        QCOMPARE(lines(QStringLiteral("stored.log")).size(), 2);
        disconnect(net.get(), &KpNetworking::uploadImage, this, nullptr);
    }

    // A stop pressed during the pause between tries: no further try after the pause, and the
    // upload ends as stopped (906).
    void cancelDuringThePause()
    {
        makeOrder(2);
        QVERIFY(server.setScenario(QStringLiteral("setFileDIME|drop|||3")));
        KpNetThread thread(false, net.get(), cart);
        onPause = [&thread](int) { thread.cancel(); };
        QVERIFY(!net->uploadAllPictures(&thread, cart));
        QCOMPARE(sleeps, QList<int>{ 10000 });
        QCOMPARE(count("setFileDIME"), 1);
        QCOMPARE(errorNumber(), 906);
    }

    void refusedNames_data()
    {
        QTest::addColumn<QString>("names");
        QTest::newRow("a path") << "../x.jpg";
        QTest::newRow("a file the order does not name") << "unlisted.jpg";
    }
    // A name the server gives is sent only when it is one the order XML lists.
    void refusedNames()
    {
        QFETCH(QString, names);
        makeOrder(2);
        QVERIFY(server.setScenario(QStringLiteral("getNextFiles|files||%1 %2").arg(expected().first(), names)));
        KpNetThread thread(false, net.get(), cart);
        QVERIFY(!net->uploadAllPictures(&thread, cart));
        QCOMPARE(errorNumber(), 917);
        QCOMPARE(count("setFileDIME"), 0);
    }

    // A file missing here, whose picture cannot be had again (its original gone too), stops
    // the upload at once with 701, whose message names the picture by its own file and its
    // line; no pause, no further try, no later file.
    void missingFile()
    {
        makeOrder(2);
        const QString name = expected().first();
        QVERIFY(QFile::remove(KpImage::getFullpathForNetworkOrder(name)));
        const QString original = cart->orderItems().first()->image()->getOriginalFileSystemFullpath();
        QVERIFY(QFile::remove(original));
        KpNetThread thread(false, net.get(), cart);
        QStringList texts;
        connect(net.get(), &KpNetworking::uploadText, this, [&texts](const QString& text) { texts << text; },
                Qt::DirectConnection);
        QVERIFY(!net->uploadAllPictures(&thread, cart));
        disconnect(net.get(), &KpNetworking::uploadText, this, nullptr);
        QCOMPARE(errorNumber(), 701);
        QCOMPARE(net->getErrorString(),
                 QStringLiteral("<qt>The picture \"p0.jpg\" of line 1 (%1, product ID 1001) cannot be sent. The "
                                "program's copy of its picture is missing and cannot be made again, because its "
                                "original file is missing or was changed. The transmission has been stopped. Please "
                                "put its original file %2 back in its place; then it can be sent.</qt> [701]")
                     .arg(cart->orderItems().first()->product().toHtmlEscaped(), original));
        QVERIFY(sleeps.isEmpty());
        QVERIFY2(texts.isEmpty(), qPrintable(texts.join(QLatin1Char('\n'))));
        QCOMPARE(count("setFileDIME"), 0);
    }

    void damagedCopyAtSending_data()
    {
        QTest::addColumn<QString>("when");     // "upload": during the upload; "resume": before "Continue transfer"
        QTest::addColumn<bool>("cut");         // the line is cut (its transfer copy is gone too)
        QTest::addColumn<QString>("damage");   // of the picture's store copy
        QTest::addColumn<QString>("original");
        for (const char* when : {"upload", "resume"}) {
            for (const QString& damage : KpTestSupport::fileDamages() + QStringList{QStringLiteral("gone")}) {
                for (const char* original : {"kept", "gone", "changed"})
                    QTest::addRow("%s, %s, original %s", when, qPrintable(damage), original)
                        << when << false << damage << original;
            }
            QTest::addRow("%s, cut, half, original kept", when) << when << true << "half" << "kept";
            QTest::addRow("%s, cut, same size, original changed", when) << when << true << "same size" << "changed";
        }
    }
    // The program's copy of the second line's picture is damaged or lost while the first
    // picture is sent, or before "Continue transfer" in the same run. A JPEG small enough is
    // sent as its store copy; a cut one goes as a transfer copy, which is gone too. A store copy
    // whose original is still the file it was made of is made again from it and the lab gets
    // the picture as it was; otherwise the upload stops with 701 at that file, naming the
    // picture by its own file and its line, with no pause, and the lab gets nothing of it.
    void damagedCopyAtSending()
    {
        QFETCH(QString, when);
        QFETCH(bool, cut);
        QFETCH(QString, damage);
        QFETCH(QString, original);
        SecondLine second;
        twoLinesReadyToSend(cut, [](int i, const QString& tag) {
            return KpTestSupport::picturePath(QStringLiteral("d%1_%2.jpg").arg(tag).arg(i), 60 + i, 40);
        }, &second);
        if (QTest::currentTestFailed())
            return;
        KpOrderItem* const line = second.line;
        const QString orderID = second.orderID;
        const KpImagePtr picture = second.picture;
        const KpCropRect printed = second.printed;
        const QString name = second.name;
        const QString storeFile = picture->getFullpath();
        const QString source = picture->getOriginalFileSystemFullpath();
        const QByteArray storeBytes = KpTestSupport::readFile(storeFile);
        const QString transferCopy = KpImage::getFullpathForNetworkOrder(name);
        QCOMPARE(transferCopy == storeFile, !cut);
        const QByteArray sentBefore = KpTestSupport::readFile(transferCopy);
        QVERIFY(!sentBefore.isEmpty());
        auto spoil = [&] {
            if (cut)
                QVERIFY(QFile::remove(transferCopy));
            QVERIFY(KpTestSupport::damageFile(storeFile, damage));
            QVERIFY(KpTestSupport::changeOriginal(source, original));
        };
        const bool kept = original == QLatin1String("kept");
        if (!kept)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be sent")));
        if (when == QLatin1String("upload")) {
            KpNetThread thread(false, net.get(), cart);
            int started = 0;
            connect(net.get(), &KpNetworking::uploadImage, this, [&](const QString& path) {
                if (++started == 1 && !path.contains(name))
                    spoil();
            }, Qt::DirectConnection);
            thread.start();
            thread.waitAndProcessEvents();
            disconnect(net.get(), &KpNetworking::uploadImage, this, nullptr);
            QCOMPARE(started, kept ? 2 : 1);
        } else {
            // The first run is stopped after its first file; the copy is spoilt before the
            // customer continues the transfer.
            KpNetThread first(false, net.get(), cart);
            connect(net.get(), &KpNetworking::uploadImage, this, [&first] { first.cancel(); }, Qt::DirectConnection);
            first.start();
            first.waitAndProcessEvents();
            disconnect(net.get(), &KpNetworking::uploadImage, this, nullptr);
            QCOMPARE(errorNumber(), 906);
            QCOMPARE(lines(QStringLiteral("stored.log")).size(), 1);
            QVERIFY2(!lines(QStringLiteral("stored.log")).first().endsWith(name), "the second picture went first");
            spoil();
            resumeInThread();
        }
        QVERIFY(sleeps.isEmpty());
        const QString received = dataFile(QStringLiteral("uploads/%1/%2").arg(orderID, name));
        if (kept) {
            QVERIFY2(!net->errorOccured(), qPrintable(net->getErrorString()));
            // The lab has the picture as it was.
            QCOMPARE(KpTestSupport::readFile(storeFile), storeBytes);
            if (cut) {
                QImage decoded;
                QVERIFY(decoded.loadFromData(KpTestSupport::readFile(received), "JPEG"));
                QCOMPARE(decoded.size(), printed.rect.size());
                QCOMPARE(KpTestSupport::readFile(received), KpTestSupport::readFile(transferCopy));
            } else {
                QCOMPARE(KpTestSupport::readFile(received), storeBytes);
            }
            verifyAllStoredOnce(orderID);
        } else {
            QCOMPARE(errorNumber(), 701);
            const QString fault = damage == QLatin1String("gone") ? QStringLiteral("missing") : QStringLiteral("damaged");
            QCOMPARE(net->getErrorString(),
                     QStringLiteral("<qt>The picture \"%1\" of line 2 (%2, product ID 1001) cannot be sent. The "
                                    "program's copy of its picture is %3 and cannot be made again, because its "
                                    "original file is missing or was changed. The transmission has been stopped. "
                                    "Please put its original file %4 back in its place; then it can be sent.</qt> [701]")
                         .arg(QFileInfo(source).fileName(), line->product().toHtmlEscaped(), fault, source));
            QVERIFY(!QFileInfo::exists(received));
            QVERIFY(!net->getErrorString().contains(picture->getInternalName()));
        }
        // A changed original is not taken for the picture.
        if (original == QLatin1String("changed"))
            QVERIFY(KpTestSupport::readFile(storeFile) != storeBytes);
    }

    void damagedTransferCopyAtSending_data()
    {
        QTest::addColumn<QString>("when");     // "upload": during the upload; "resume": before "Continue transfer"
        QTest::addColumn<bool>("cut");         // a cut JPEG, else a PNG sent as a JPEG made of it
        QTest::addColumn<QString>("damage");   // of the copy made for the lab
        for (const char* when : {"upload", "resume"}) {
            for (const bool cut : {true, false}) {
                for (const QString& damage : KpTestSupport::fileDamages() + QStringList{QStringLiteral("gone")})
                    QTest::addRow("%s, %s, %s", when, cut ? "cut" : "converted", qPrintable(damage))
                        << when << cut << damage;
            }
        }
    }
    // The copy made for the lab of the second line (a cut, or a JPEG made of a PNG, in the
    // folder of such copies) is damaged or lost while the first picture is sent, or before
    // "Continue transfer" after a restart. It is sent only as it was made (its size and
    // fingerprint are recorded when it is written); otherwise it is made again from the store
    // copy, and the lab gets the same file as if nothing had happened.
    void damagedTransferCopyAtSending()
    {
        QFETCH(QString, when);
        QFETCH(bool, cut);
        QFETCH(QString, damage);
        SecondLine second;
        twoLinesReadyToSend(cut, [cut](int i, const QString& tag) {
            const QString file = QStringLiteral("t%1_%2.%3").arg(tag).arg(i).arg(i == 1 && !cut ? "png" : "jpg");
            return i == 1 && !cut ? KpTestSupport::pngPicturePath(file, 64, 48)
                                  : KpTestSupport::picturePath(file, 60 + i, 40);
        }, &second);
        if (QTest::currentTestFailed())
            return;
        KpOrderItem* const line = second.line;
        const QString orderID = second.orderID;
        const KpImagePtr picture = second.picture;
        const KpCropRect printed = second.printed;
        const QString name = second.name;
        const QString transferCopy = KpImage::getFullpathForNetworkOrder(name);
        QCOMPARE(QFileInfo(transferCopy).absolutePath(),
                 QFileInfo(KpImageSettings::optimizedImageDirectory()).absoluteFilePath());
        const QByteArray made = KpTestSupport::readFile(transferCopy);
        QVERIFY(!made.isEmpty());
        auto spoil = [&] { QVERIFY(KpTestSupport::damageFile(transferCopy, damage)); };
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the transfer copy .* is not as it was written")));
        if (when == QLatin1String("upload")) {
            KpNetThread thread(false, net.get(), cart);
            int started = 0;
            connect(net.get(), &KpNetworking::uploadImage, this, [&](const QString& path) {
                if (++started == 1 && !path.contains(name))
                    spoil();
            }, Qt::DirectConnection);
            thread.start();
            thread.waitAndProcessEvents();
            disconnect(net.get(), &KpNetworking::uploadImage, this, nullptr);
            QCOMPARE(started, 2);
        } else {
            KpNetThread first(false, net.get(), cart);
            connect(net.get(), &KpNetworking::uploadImage, this, [&first] { first.cancel(); }, Qt::DirectConnection);
            first.start();
            first.waitAndProcessEvents();
            disconnect(net.get(), &KpNetworking::uploadImage, this, nullptr);
            QCOMPARE(errorNumber(), 906);
            QCOMPARE(lines(QStringLiteral("stored.log")).size(), 1);
            QVERIFY2(!lines(QStringLiteral("stored.log")).first().endsWith(name), "the second picture went first");
            spoil();
            resumeInThread();
        }
        QVERIFY2(!net->errorOccured(), qPrintable(net->getErrorString()));
        QVERIFY(sleeps.isEmpty());
        const QByteArray received = KpTestSupport::readFile(dataFile(QStringLiteral("uploads/%1/%2").arg(orderID, name)));
        QCOMPARE(received, made);
        QImage decoded;
        QVERIFY(decoded.loadFromData(received, "JPEG"));
        QCOMPARE(decoded.size(), cut ? printed.rect.size() : QSize(64, 48));
        QCOMPARE(KpTestSupport::readFile(transferCopy), made);
        verifyAllStoredOnce(orderID);
    }

    void cameraSuffixesReachTheLab_data() { KpTestSupport::addCameraSuffixRows(); }
    // A camera's JPEG, whatever the case of its suffix, reaches the lab under the name the
    // order XML gives it, uncut and cut, also when the store copy was made by an earlier run
    // (the card gone since): the store keeps the camera's suffix, the order says ".jpg".
    void cameraSuffixesReachTheLab()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, cut);
        QFETCH(bool, storedBefore);
        KpImagePtr picture;
        QString storeFile;
        KpTestSupport::storeCameraPicture(QStringLiteral("camera"), suffix, storedBefore, &picture, &storeFile);
        if (QTest::currentTestFailed())
            return;
        const KpCropRect area = cut ? KpCropRect(30, 20, 300, 200) : KpCropRect();
        makeOrderOf(picture, area);
        const KpCropRect printed(cart->orderItems().first()->productRect());

        KpNetThread thread(false, net.get(), cart);
        QVERIFY2(net->uploadAllPictures(&thread, cart), qPrintable(net->getErrorString()));
        QVERIFY(sleeps.isEmpty());
        const QString name = picture->getInternalNameOptimized(cut ? &printed : nullptr);
        QVERIFY2(name.endsWith(QLatin1String(".jpg")), qPrintable(name));
        QCOMPARE(expected(), QStringList{ name });
        verifyAllStoredOnce(cart->VARNID());
        const QByteArray received = KpTestSupport::readFile(dataFile(QStringLiteral("uploads/%1/%2").arg(cart->VARNID(), name)));
        QImage decoded;
        QVERIFY(decoded.loadFromData(received, "JPEG"));
        QCOMPARE(decoded.size(), cut ? printed.rect.size() : QSize(600, 400));
        // A JPEG that needs no change goes as the camera wrote it.
        if (!cut && suffix.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0)
            QCOMPARE(received, KpTestSupport::readFile(storeFile));
    }

    // A picture with a side longer than a JPEG holds (65,500 pixels) reaches the lab as a JPEG
    // scaled down with its proportions (the lab's print has a border: a cut line is sent at the
    // print's shape, see the cart's tests for long cuts).
    void longSidesReachTheLab_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("cut"); // empty: the line is not cut
        QTest::addColumn<QSize>("received");
        QTest::newRow("65535 x 1 uncut") << QSize(65535, 1) << QRect() << QSize(65500, 1);
        QTest::newRow("1 x 65535 uncut") << QSize(1, 65535) << QRect() << QSize(1, 65500);
    }
    void longSidesReachTheLab()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, cut);
        QFETCH(QSize, received);
        const QString file = KpTestSupport::pngPicturePath(
            QStringLiteral("s_%1x%2.png").arg(picture.width()).arg(picture.height()), picture.width(),
            picture.height());
        const KpImagePtr image = KpImage::newImage(QFileInfo(file).absolutePath(), QFileInfo(file).fileName());
        makeOrderOf(image, cut.isEmpty() ? KpCropRect() : KpCropRect(cut.x(), cut.y(), cut.width(), cut.height()));
        if (QTest::currentTestFailed())
            return;
        KpNetThread thread(false, net.get(), cart);
        QVERIFY2(net->uploadAllPictures(&thread, cart), qPrintable(net->getErrorString()));
        const QStringList names = expected();
        QCOMPARE(names.size(), 1);
        verifyAllStoredOnce(cart->VARNID());
        QImageReader reader(dataFile(QStringLiteral("uploads/%1/%2").arg(cart->VARNID(), names.first())));
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), received);
        QVERIFY(!reader.read().isNull());
    }

    void serverDies_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("between files") << "setFileDIME|die|2";
        QTest::newRow("inside a file") << "setFileDIME|die|2|inside";
    }
    // The server dies after two files and is started again on its folder in the pause: the
    // run goes on, and no file is stored twice.
    void serverDies()
    {
        QFETCH(QString, scenario);
        makeOrder(4);
        const QString orderID = cart->VARNID();
        QVERIFY(server.setScenario(scenario));
        onPause = [this](int) {
            server.process.waitForFinished(5000);
            QVERIFY(server.setScenario(QString()));
            QVERIFY(server.restart());
        };
        KpNetThread thread(false, net.get(), cart);
        QVERIFY2(net->uploadAllPictures(&thread, cart), qPrintable(net->getErrorString()));
        QCOMPARE(sleeps, QList<int>{ 10000 });
        verifyAllStoredOnce(orderID);
        QCOMPARE(net->verifyOrder(cart, 2), KpNetworking::Success);
    }

    // A run that fails because the server stays away is finished later by a resumed run in a
    // thread of its own, with the session saved in the settings.
    void failedRunFinishesThroughResume()
    {
        makeOrder(3);
        const QString orderID = cart->VARNID();
        QVERIFY(server.setScenario(QStringLiteral("setFileDIME|die|1")));
        KpNetThread first(false, net.get(), cart);
        QVERIFY(!net->uploadAllPictures(&first, cart));
        QCOMPARE(sleeps, (QList<int>{ 10000, 55000 }));
        const QString validUntil = KpTestSupport::readText(KpConfig::instance()->settingsFileName());
        QVERIFY(server.setScenario(QString()));
        QVERIFY(server.restart());

        resumeInThread();
        QVERIFY2(!net->errorOccured(), qPrintable(net->getErrorString()));
        QCOMPARE(cart->VARNID(), orderID);
        QCOMPARE(count("getCurrentOpenOrder"), 1);
        QCOMPARE(KpTestSupport::readText(KpConfig::instance()->settingsFileName()), validUntil);
        verifyAllStoredOnce(orderID);
        QCOMPARE(net->verifyOrder(cart, 2), KpNetworking::Success);
        QVERIFY(KpConfig::instance()->sessionID().isEmpty());
    }

    // The resumed upload of a cart that holds a product the lab's price list no longer has:
    // nothing more is sent, and the error's box names both lines and says once what to do.
    void resumeOfAProductNoLongerOffered()
    {
        makeOrder(2);
        const QString product = cart->orderItems().first()->product();
        QVERIFY(server.setScenario(QStringLiteral("setFileDIME|die|1")));
        KpNetThread first(false, net.get(), cart);
        QVERIFY(!net->uploadAllPictures(&first, cart));
        QVERIFY(server.setScenario(QString()));
        QVERIFY(server.restart());
        // the price list as the next start has it: without the print (1001)
        auto masterData = qScopeGuard([] {
            QString error;
            KpTestSupport::downloadMasterData(&error);
        });
        KpTestSupport::readCatalogue(KpTestSupport::fixtureText(QStringLiteral("catalogue/catalogue.xml")));
        cart->realizeTheNewPriceList();
        server.clearCalls();

        resumeInThread();
        QCOMPARE(errorNumber(), 919);
        QCOMPARE(count("setFileDIME"), 0);
        std::unique_ptr<KpPLUGIN::KpMessageBox> box(net->getErrorMessageBox(nullptr));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("The order cannot be written."));
        const QString reason = QStringLiteral("line %1 (%2, product ID 1001): the product is not in the price list.");
        QCOMPARE(box->informativeText(),
                 QStringLiteral("<qt>") + reason.arg(1).arg(product.toHtmlEscaped()) + QStringLiteral("<br>")
                     + reason.arg(2).arg(product.toHtmlEscaped())
                     + QStringLiteral("<p>The lab no longer offers the products of these lines. Please remove the "
                                      "lines from the shopping cart or choose another product for each of them, "
                                      "then order again.</qt>"));
    }

    void brokenTransfer_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("shrinks");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("storedBefore");
        QTest::newRow("the server ends inside a large file")
            << "setFileDIME|die|1|inside" << false << 1020 << "No connection." << 1;
        QTest::newRow("a picture shrinks during its transfer")
            << "" << true << 703 << "A picture of the order changed while it was being sent (its file got shorter)" << 0;
    }
    // Over real sockets, a connection that breaks while a large file is written (the server
    // ends; the client stops a file that got shorter than announced) fails that write and
    // does not end the program: the upload ends after its three tries with the error of the
    // last, the order stays on the server with its resume data, and a resumed run sends the
    // rest, each file once.
    void brokenTransfer()
    {
        QFETCH(QString, scenario);
        QFETCH(bool, shrinks);
        QFETCH(int, error);
        QFETCH(QString, message);
        QFETCH(int, storedBefore);
        makeOrder(3);
        const QString orderID = cart->VARNID();
        enlargeCopies(16 << 20);
        // The server counts the files stored since its start; it is there again for the next test.
        QVERIFY(server.restart());
        auto again = qScopeGuard([this] {
            if (server.process.state() == QProcess::NotRunning) {
                server.setScenario(QString());
                server.restart();
            }
        });
        QVERIFY(server.setScenario(scenario));
        // Each try of a file cuts it to a quarter of its announced size half-way through.
        int announced = 0;
        QString sending;
        QMetaObject::Connection sizes = connect(net.get(), &KpNetworking::imageSize, this, [&](int k) { announced = k; });
        QMetaObject::Connection paths = connect(net.get(), &KpNetworking::uploadImage, this, [&](const QString& path) { sending = path; });
        QMetaObject::Connection cuts = connect(net.get(), &KpNetworking::imageProgress, this, [&](int k) {
            if (shrinks && announced > 0 && k >= announced / 2 && QFileInfo(sending).size() > qint64(announced) * 250) {
                QVERIFY(QFile::resize(sending, qint64(announced) * 250));
                // Cut while it is written, after its check: the next try finds it as recorded.
                KpImage::recordTransferCopy(sending);
            }
        });

        KpNetThread thread(false, net.get(), cart);
        QVERIFY(!net->uploadAllPictures(&thread, cart));
        disconnect(sizes);
        disconnect(paths);
        disconnect(cuts);
        QCOMPARE(errorNumber(), error);
        QVERIFY2(net->getErrorString().contains(message), qPrintable(net->getErrorString()));
        QCOMPARE(sleeps, (QList<int>{ 10000, 55000 }));
        QCOMPARE(lines(QStringLiteral("stored.log")).size(), storedBefore);
        // The order can be continued: its session is saved for a day.
        QCOMPARE(KpConfig::instance()->sessionID(), KpNetworkingVARN::currentSessionID());

        server.process.waitForFinished(5000);
        QVERIFY(server.setScenario(QString()));
        QVERIFY(server.restart());
        resumeInThread();
        QVERIFY2(!net->errorOccured(), qPrintable(net->getErrorString()));
        QCOMPARE(cart->VARNID(), orderID);
        verifyAllStoredOnce(orderID);
        QCOMPARE(net->verifyOrder(cart, 2), KpNetworking::Success);
    }

    // A thread stopped before it starts sends nothing and says so.
    void startedCancelled()
    {
        makeOrder(1);
        KpNetThread thread(false, net.get(), cart);
        thread.cancel();
        thread.start();
        thread.waitAndProcessEvents();
        QVERIFY(net->errorOccured());
        QCOMPARE(errorNumber(), 906);
        QCOMPARE(count("getNextFiles"), 0);
    }
};

QTEST_MAIN(TestUpload)
#include "tst_upload.moc"
