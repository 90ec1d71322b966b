// The core-API server on loopback, driven from a worker thread by a client generated from the
// same service definition: return codes of the operations, what the wire accepts and refuses,
// the paths a request may name, and the closing request.

#include <QtTest>

#include "KpConfig.h"
#include "KpCoreAPI.h"
#include "KpDemoServerProcess.h"
#include "KpMessageBox.h"
#include "KpProductList.h"
#include "KpTR.h"
#include "KpTestSupport.h"

#include "coreapiH.h"

#include <QtConcurrent/QtConcurrent>
#include <QTcpSocket>
#include <QDialog>
#include <QMessageBox>
#include <QImage>
#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Products 301 and 302 share the genericName "Book" and differ in the value of "pages", which
// makes them page variants of each other. Product 101 has neither. The expected strings in the
// tests repeat these page counts, IDs and prices, so a change here has to be carried over to them.
const char* const kCatalogue = R"(<content lastchange="2024-05-02">
 <product><productID>101</productID><type>image</type><isPurchasable>1</isPurchasable><sort>10</sort>
  <description>9x13</description><prices><price><quantity>0</quantity><amount>30</amount></price></prices></product>
 <product><productID>301</productID><type>image</type><isPurchasable>1</isPurchasable><sort>30</sort>
  <description>Book</description><genericName>Book</genericName>
  <prices><price><quantity>0</quantity><amount>1995</amount><genuineAmount>1995</genuineAmount></price></prices>
  <properties><property><name>pages</name><value>24</value><isGlobal>0</isGlobal><isMutable>1</isMutable>
   <internalName>pages</internalName><sort>1</sort></property></properties></product>
 <product><productID>302</productID><type>image</type><isPurchasable>1</isPurchasable><sort>30</sort>
  <description>Book</description><genericName>Book</genericName>
  <prices><price><quantity>0</quantity><amount>2495</amount><genuineAmount>2495</genuineAmount></price></prices>
  <properties><property><name>pages</name><value>36</value><isGlobal>0</isGlobal><isMutable>1</isMutable>
   <internalName>pages</internalName><sort>1</sort></property></properties></product>
</content>)";

// The same books at other prices and with a third page count.
QString repricedCatalogue()
{
    // Works by plain text replacement, so "1995" and "2495" may occur in the catalogue only as
    // prices. Both amount and genuineAmount change, and no replaced price is matched again by the
    // next step. The closing tag occurs once, so product 303 is added once, as the last one.
    return QString::fromUtf8(kCatalogue)
        .replace(QStringLiteral("1995"), QStringLiteral("2195"))
        .replace(QStringLiteral("2495"), QStringLiteral("2695"))
        .replace(QStringLiteral("</content>"),
                 QStringLiteral(R"(<product><productID>303</productID><type>image</type><isPurchasable>1</isPurchasable>
  <sort>30</sort><description>Book</description><genericName>Book</genericName>
  <prices><price><quantity>0</quantity><amount>2995</amount><genuineAmount>2995</genuineAmount></price></prices>
  <properties><property><name>pages</name><value>48</value><isGlobal>0</isGlobal><isMutable>1</isMutable>
   <internalName>pages</internalName><sort>1</sort></property></properties></product>
</content>)"));
}

// A reply's return code as "code text".
QString code(coreapi::coreapi__NamedID* rc)
{
    // A reply without a return code gets a text of its own, so that it cannot be mistaken for an
    // empty code.
    if (!rc)
        return QStringLiteral("<none>");
    // Both strings may be null in the reply and then count as empty. A typical result is "20040 no
    // plugin loaded".
    return QString::fromUtf8(rc->ID ? rc->ID : "") + QLatin1Char(' ') + QString::fromUtf8(rc->name ? rc->name : "");
}

// The page variants of a product as "code text pages:productID:price ...".
QString pageVariantsText(struct soap* s, const char* endpoint, int id)
{
    // The reply's pointers belong to the soap context and last until its data is freed, so
    // everything needed is copied into the QString here.
    coreapi::coreapi__getProductIDsForPagesVariationResponse r;
    if (coreapi::soap_call_coreapi__getProductIDsForPagesVariation(s, endpoint, nullptr, id, r))
        return QStringLiteral("fault");
    QString text = code(r.returnCode);
    // A missing list and an empty list differ: the first adds "<no products>", the second adds
    // nothing. The expected text for an unknown product has no suffix, so the server has to send
    // an empty list there.
    if (!r.products)
        return text + QStringLiteral(" <no products>");
    for (int i = 0; i < r.products->__sizeitem; ++i)
        text += QStringLiteral(" %1:%2:%3").arg(r.products->item[i]->numberOfPages)
                    .arg(r.products->item[i]->productID).arg(r.products->item[i]->price);
    return text;
}

} // namespace

// One server serves the whole run: initTestCase() starts it, the tests share it, and
// closingSession() ends it. Qt Test runs the slots in declaration order, so a test that needs the
// server belongs before closingSession(). Client calls go through worker threads, because requests
// may need this thread's event loop while the client blocks.
class TestCoreAPI : public QObject
{
    Q_OBJECT

private:
    // Port, endpoint and work folder are set in initTestCase() and only read afterwards.
    int port = 0;
    QString endpoint;
    QString work;
    // Raised by the quit handler; closingSession() checks that it moves at the right moment.
    int quits = 0;

    // Runs the call in a worker thread with a fresh client context while this thread's event
    // loop serves it; answers what the call answered.
    template <typename F>
    auto call(F f) -> decltype(f(static_cast<struct soap*>(nullptr)))
    {
        using R = decltype(f(static_cast<struct soap*>(nullptr)));
        // The callable is copied into the worker, so it should capture by value what it uses. Each
        // call gets a soap context of its own, which keeps one call's state out of the next.
        QFuture<R> future = QtConcurrent::run([f]() {
            // With this flag the char* strings of the client carry UTF-8, which matches fromUtf8()
            // in code().
            struct soap* soap = soap_new1(SOAP_C_UTFSTRING);
            soap_set_namespaces(soap, coreapi_namespaces_for_tests());
            // The result must own its data, as an int or a QString does: the reply's memory is
            // freed in the next two lines.
            R result = f(soap);
            // Order matters: first the deserialised C++ objects, then the remaining data of the
            // context, then the context itself.
            soap_destroy(soap);
            soap_end(soap);
            soap_free(soap);
            return result;
        });
        // The QTRY macros leave with a plain return on failure, which does not fit a function that
        // returns a value; the lambda gives them a void function. While polling, the macro
        // processes events, and that lets this thread serve the request.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 20000); }();
        return future.result();
    }
    // Static, since the workers call it without touching the test object.
    static struct Namespace* coreapi_namespaces_for_tests();

    // Sends raw bytes over HTTP from a worker thread; answers the whole reply.
    QByteArray raw(const QByteArray& request)
    {
        // Copied so that the worker does not reach into the test object.
        const int p = port;
        QFuture<QByteArray> future = QtConcurrent::run([p, request]() {
            // Created in the worker because a socket belongs to the thread that makes it. The
            // blocking waitFor calls below do without an event loop.
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(p));
            if (!socket.waitForConnected(5000))
                return QByteArray("no connection");
            socket.write(request);
            socket.waitForBytesWritten(5000);
            QByteArray reply;
            // Ends when the server closes the connection or stays silent for 8 s. A reply that
            // arrives in several pieces is joined.
            while (socket.waitForReadyRead(8000))
                reply += socket.readAll();
            return reply + socket.readAll();
        });
        // Longer than the 5 s for connecting, 5 s for writing and 8 s of silence together, so the
        // worker's own limits come first.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 30000); }();
        return future.result();
    }
    // Builds a complete request by hand, for cases the generated client cannot produce: broken
    // XML, odd headers, a foreign Host line.
    QByteArray post(const QByteArray& body, const QByteArray& extraHeaders = QByteArray(),
                    const QByteArray& host = QByteArray())
    {
        // Without a given host the request names the address and port that are really served,
        // which is the accepted form.
        const QByteArray h = host.isEmpty() ? "127.0.0.1:" + QByteArray::number(port) : host;
        // Extra headers must each end with a line break, because the blank line that ends the
        // header follows them directly. Content-Length is counted from the bytes handed in, so a
        // shortened body still makes a consistent HTTP request and the refusal comes from its XML.
        return raw("POST /COREAPIServer HTTP/1.1\r\nHost: " + h
                   + "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: "
                   + QByteArray::number(body.size()) + "\r\n" + extraHeaders + "\r\n" + body);
    }
    static QByteArray envelope(const QByteArray& body)
    {
        // Binds the prefix c to the service's namespace; bodies write the operation as c:name and
        // its parameters without a prefix.
        return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
               "xmlns:c=\"http://localhost/COREAPIServer\"><SOAP-ENV:Body>"
               + body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
    }

private slots:
    void initTestCase()
    {
        KpTestSupport::useTestHome(KpTestSupport::scratchPath(QStringLiteral("home")));
        // The tests compare English texts such as "Opening failed.", so the language is fixed
        // before the server answers anything.
        KpTR::setSourceLanguage(QStringLiteral("en"));
        QVERIFY(KpTestSupport::readCatalogue(QString::fromUtf8(kCatalogue)));
        // Set before the server starts, and in place of really ending the program, so that the
        // closing request can be counted.
        KpCoreAPI::setQuitHandler([this] { ++quits; });
        port = KpDemoServerProcess::freePort();
        QVERIFY(KpCoreAPI::instance()->serve(port));
        endpoint = QStringLiteral("http://127.0.0.1:%1/COREAPIServer").arg(port);
        // Relative paths in the requests are meant against this folder; the tests put their files
        // here.
        work = KpCoreAPI::workFolder();
        QVERIFY(QFileInfo(work).isDir());
    }

    void pingAndSession()
    {
        // The lambdas capture this byte array by value, which keeps the pointer from constData()
        // valid in the worker.
        const QByteArray ep = endpoint.toLatin1();
        QCOMPARE(call([ep](struct soap* s) {
                     coreapi::coreapi__pingResponse r;
                     return coreapi::soap_call_coreapi__ping(s, ep.constData(), nullptr, 41, r) == SOAP_OK
                                ? r.numberPlusOne : -1;
                 }),
                 42);
        // The two values on either side of the limit: 999999 is refused as too old, 1000000 is
        // accepted.
        for (int version : { 999999, 1000000 }) {
            const QString answer = call([ep, version](struct soap* s) {
                coreapi::coreapi__openSessionResponse r;
                // The cast is needed because the generated call takes char* without const.
                if (coreapi::soap_call_coreapi__openSession(s, ep.constData(), nullptr, version,
                                                            (char*)"key", nullptr, r) != SOAP_OK)
                    return QStringLiteral("fault");
                return code(r.returnCode) + QStringLiteral(" port %1").arg(r.port);
            });
            QCOMPARE(answer, version < 1000000 ? QStringLiteral("20020 protocol too old port 0")
                                               : QStringLiteral("0 OK port 0"));
        }
    }

    void pageVariants()
    {
        const QByteArray ep = endpoint.toLatin1();
        auto ask = [this, ep](int id) {
            return call([ep, id](struct soap* s) { return pageVariantsText(s, ep.constData(), id); });
        };
        // Asking for one variant lists its sibling too, ordered 24 before 36 pages here.
        QCOMPARE(ask(301), QStringLiteral("0 OK 24:301:1995 36:302:2495"));
        // Product 101 is in the catalogue but has no page variants, and the answer is the same as
        // for an ID that does not exist.
        QCOMPARE(ask(101), QStringLiteral("20700 unknown productID"));
    }

    // The page-variant query is answered in the connection's thread while this (the window's)
    // thread replaces the catalogue again and again without running its event loop: every
    // answer is the old or the new catalogue's variants, and both are seen.
    void pageVariantsWhileTheCatalogueIsReplaced()
    {
        const QString path = KpConfig::instance()->addConfigPath(QStringLiteral("productlist.xml"));
        // Even indexes are the old catalogue, odd ones the repriced one; the loop below relies on
        // this alternation.
        const QByteArray catalogues[] = { QByteArray(kCatalogue), repricedCatalogue().toUtf8() };
        const QByteArray ep = endpoint.toLatin1();
        // Written by this thread and read by the worker, hence atomic.
        std::atomic<bool> stop{ false };
        QFuture<QStringList> asking = QtConcurrent::run([ep, &stop]() {
            // One context serves all the queries of this worker; the data of a reply is freed
            // after each round, the context at the end.
            struct soap* soap = soap_new1(SOAP_C_UTFSTRING);
            soap_set_namespaces(soap, coreapi_namespaces_for_tests());
            QStringList answers;
            for (int i = 0; i < 400 && !stop; ++i) {
                // Every fourth query, starting with the first, asks for 303, which only the new
                // catalogue has. The evaluation below uses the same i % 4, so the two must change
                // together.
                answers << pageVariantsText(soap, ep.constData(), i % 4 ? 301 : 303);
                soap_destroy(soap);
                soap_end(soap);
            }
            soap_free(soap);
            return answers;
        });
        int replaced = 0;
        QElapsedTimer replacing;
        replacing.start();
        // Polling isFinished() processes no events, so a query that needed this thread would get
        // no answer here. The limit of 15 s then ends the loop.
        while (!asking.isFinished() && replacing.elapsed() < 15000) {
            QVERIFY(KpTestSupport::writeFile(path, catalogues[replaced % 2]));
            QVERIFY(KpProductList::instance()->reloadProducts());
            ++replaced;
        }
        // Has to be read before the event loop runs again: afterwards queries that had been
        // waiting for this thread could finish too, and the difference would be lost.
        const bool answeredWhileReplacing = asking.isFinished();
        // Ends the worker after its current query if the time limit was reached.
        stop = true;
        QTRY_VERIFY_WITH_TIMEOUT(asking.isFinished(), 20000); // runs the event loop again
        // The original catalogue is put back before the checks, so that a failed check does not
        // leave the new prices to the tests that follow.
        QVERIFY(KpTestSupport::writeFile(path, catalogues[0]));
        QVERIFY(KpProductList::instance()->reloadProducts());
        QVERIFY2(answeredWhileReplacing, "the queries waited for the window's thread");
        // More than one round means that both catalogues were loaded at least once.
        QVERIFY(replaced > 1);

        const QStringList answers = asking.result();
        // Whole answers are compared, so a mixture such as "24:301:1995 36:302:2695" matches
        // neither text and fails.
        const QStringList oldOrNew = { QStringLiteral("0 OK 24:301:1995 36:302:2495"),
                                       QStringLiteral("0 OK 24:301:2195 36:302:2695 48:303:2995") };
        QSet<QString> seen;
        for (int i = 0; i < answers.size(); ++i) {
            const QString& answer = answers.at(i);
            if (i % 4 == 0) { // 303 is a variant of the new catalogue only
                QVERIFY2(answer == QLatin1String("20700 unknown productID") || answer == oldOrNew.at(1),
                         qPrintable(answer));
                continue;
            }
            QVERIFY2(oldOrNew.contains(answer), qPrintable(answer));
            // Only the answers for 301 are collected, because an answer for 303 can be an error
            // code.
            seen.insert(answer);
        }
        // Had one catalogue alone been seen, the queries would not have overlapped with the
        // replacing.
        QCOMPARE(seen.size(), 2);
    }

    // In server mode a box of a request closes by itself, also while the customer works in a
    // dialog of the window (a box at the customer's own input there would wait): the caller
    // gets its answer and nothing waits for a person.
    void requestBoxesCloseOverTheCustomersDialog()
    {
        KpPLUGIN::KpMessageBox::setDaemonMode(true);
        // Restores the mode on every way out, including the early return of a failed check, so
        // that later tests do not run in server mode.
        auto serverModeEnds = qScopeGuard([] { KpPLUGIN::KpMessageBox::setDaemonMode(false); });
        QDialog customers;
        customers.setModal(true);
        customers.show();
        QVERIFY(QTest::qWaitForWindowExposed(&customers));
        // Every message box seen while the request runs.
        QStringList seen;
        // Declared after the list it fills, so the timer is destroyed first. It fires while call()
        // runs the event loop, including a nested loop of a message box.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&seen] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                // Each text is listed once, however many ticks see the same box.
                if (box && box->isVisible() && !seen.contains(box->text()))
                    seen << box->text();
            }
        });
        watch.start(5);
        // A box left waiting would hold the request: closed after 10 s, so that the test fails
        // instead of hanging.
        QTimer::singleShot(10000, &customers, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                    box->reject();
            }
        });
        // A saved product that cannot be opened: an empty product folder.
        QVERIFY(QDir().mkpath(work + QStringLiteral("/empty.cpr")));
        const QByteArray ep = endpoint.toLatin1();
        QElapsedTimer took;
        took.start();
        const QString got = call([ep](struct soap* s) {
            coreapi::coreapi__loadCPRResponse r;
            if (coreapi::soap_call_coreapi__loadCPR(s, ep.constData(), nullptr, nullptr, (char*)"empty.cpr", r))
                return QStringLiteral("fault");
            return code(r.returnCode);
        });
        // Half the 10 s after which the helper above closes a box, so a box that needed the helper
        // fails here.
        QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(got, QStringLiteral("20200 editing failed"));
        // The list must match exactly, which shows that the box did appear and that no other one
        // came with it.
        QCOMPARE(seen, QStringList{QStringLiteral("Opening failed.")});
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!(qobject_cast<QMessageBox*>(w) && w->isVisible()));
        // Closing the request's box must leave the customer's own dialog open.
        QVERIFY(customers.isVisible());
    }

    // Without an open product the operations still have to send complete replies: the lists are
    // present and empty, so that a client can read them without testing for null.
    void operationsWithoutAnOpenProduct()
    {
        const QByteArray ep = endpoint.toLatin1();
        QCOMPARE(call([ep](struct soap* s) {
                     coreapi::coreapi__getCPRInfoResponse r;
                     if (coreapi::soap_call_coreapi__getCPRInfo(s, ep.constData(), nullptr, r))
                         return QStringLiteral("fault");
                     // The product and style elements are there, while the currency is left out.
                     return code(r.returnCode) + (r.product && r.style && !r.currency ? " empty" : " filled");
                 }),
                 QStringLiteral("20040 no plugin loaded empty"));
        QCOMPARE(call([ep](struct soap* s) {
                     coreapi::coreapi__undoResponse r;
                     if (coreapi::soap_call_coreapi__undo(s, ep.constData(), nullptr, r))
                         return QStringLiteral("fault");
                     // Present with no entries gives " []"; a missing or filled list gives " ?".
                     return code(r.returnCode) + (r.modifiedPageGroups && !r.modifiedPageGroups->__sizeitem ? " []" : " ?");
                 }),
                 QStringLiteral("20040 no plugin loaded []"));
        QCOMPARE(call([ep](struct soap* s) {
                     coreapi::coreapi__redoResponse r;
                     if (coreapi::soap_call_coreapi__redo(s, ep.constData(), nullptr, r))
                         return QStringLiteral("fault");
                     return code(r.returnCode);
                 }),
                 QStringLiteral("20040 no plugin loaded"));
        QCOMPARE(call([ep](struct soap* s) {
                     coreapi::coreapi__getResourcesResponse r;
                     if (coreapi::soap_call_coreapi__getResources(s, ep.constData(), nullptr, (char*)"background", nullptr, r))
                         return QStringLiteral("fault");
                     return code(r.returnCode) + (r.resources && !r.resources->__sizeitem ? " []" : " ?");
                 }),
                 QStringLiteral("20040 no plugin loaded []"));
        QCOMPARE(call([ep](struct soap* s) {
                     coreapi::coreapi__applyResourceToPageResponse r;
                     if (coreapi::soap_call_coreapi__applyResourceToPage(s, ep.constData(), nullptr, nullptr, 0, 0,
                                                                         (char*)"background", nullptr, (char*)"sky", nullptr, r))
                         return QStringLiteral("fault");
                     return code(r.returnCode) + (r.modifiedPageGroups ? " []" : " ?");
                 }),
                 QStringLiteral("20040 no plugin loaded []"));
        QCOMPARE(call([ep](struct soap* s) {
                     coreapi::coreapi__renderPageGroupResponse r;
                     // The file name has to be an allowed one here: in wire_data() the same
                     // operation without a path is answered with 20900, so the path is looked at
                     // before the open product.
                     if (coreapi::soap_call_coreapi__renderPageGroup(s, ep.constData(), nullptr, nullptr, 0, 0, 90, 200, 200,
                                                                     0, true, (char*)"page.jpg", r))
                         return QStringLiteral("fault");
                     return code(r.returnCode) + QStringLiteral(" %1").arg(r.numberOfPages) + (r.caption ? " caption" : "");
                 }),
                 QStringLiteral("20040 no plugin loaded 0"));
        // With null for its pointer arguments this operation answers 20400, not the 20040 of the
        // others.
        QCOMPARE(call([ep](struct soap* s) {
                     coreapi::coreapi__applyResourceAtPosResponse r;
                     if (coreapi::soap_call_coreapi__applyResourceAtPos(s, ep.constData(), nullptr, nullptr, 0, nullptr, nullptr, r))
                         return QStringLiteral("fault");
                     return code(r.returnCode);
                 }),
                 QStringLiteral("20400 applying failed"));
    }

    // The rows show the order of the checks: a path that is not allowed gives 20900, then an
    // existing or missing file gives 20060 or 20050, and only then does the missing product count,
    // with 20040.
    void filesAndPaths_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("answer");
        QTest::newRow("save to a free path") << "save" << "free.cpr" << "20040 no plugin loaded";
        QTest::newRow("save over a file") << "save" << "existing.cpr" << "20060 file already exists";
        QTest::newRow("load a missing file") << "load" << "missing.cpr" << "20050 file not found";
        // The file upper.CPR does exist in the work folder, so the answer shows that the capital
        // suffix is not accepted.
        QTest::newRow("load capital suffix") << "load" << "upper.CPR" << "20050 file not found";
        QTest::newRow("new over a file") << "new" << "existing.cpr" << "20060 file already exists";
        QTest::newRow("climbing") << "save" << "../escape.cpr" << "20900 path not allowed";
        QTest::newRow("absolute outside") << "load" << "/etc/passwd" << "20900 path not allowed";
        // The path has no ".." and lies inside the work folder by its text; only following the
        // link reveals where it leads.
        QTest::newRow("link out") << "save" << "out/x.cpr" << "20900 path not allowed";
        QTest::newRow("empty") << "load" << "" << "20900 path not allowed";
    }
    void filesAndPaths()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        // Written again for each row, so that the check for "keep" at the end starts from a known
        // content.
        QVERIFY(KpTestSupport::writeFile(work + QStringLiteral("/existing.cpr"), "keep"));
        QVERIFY(KpTestSupport::writeFile(work + QStringLiteral("/upper.CPR"), "x"));
        QDir().mkpath(work + QStringLiteral("/pictures"));
        const QString outside = KpTestSupport::scratchPath(QStringLiteral("outside"));
        QDir().mkpath(outside);
        // Each row makes the link anew, and QFile::link() fails if the name is taken. Removing a
        // link leaves its target alone.
        QFile::remove(work + QStringLiteral("/out"));
        QVERIFY(QFile::link(outside, work + QStringLiteral("/out")));

        const QByteArray ep = endpoint.toLatin1();
        const QByteArray p = path.toUtf8();
        const QString got = call([ep, p, operation](struct soap* s) {
            // An empty path is sent as a null pointer, which means that the parameter is missing
            // from the request.
            char* arg = p.isEmpty() ? nullptr : const_cast<char*>(p.constData());
            if (operation == QLatin1String("save")) {
                coreapi::coreapi__saveCPRResponse r;
                if (coreapi::soap_call_coreapi__saveCPR(s, ep.constData(), nullptr, nullptr, arg, r))
                    return QStringLiteral("fault");
                return code(r.returnCode);
            }
            if (operation == QLatin1String("load")) {
                coreapi::coreapi__loadCPRResponse r;
                if (coreapi::soap_call_coreapi__loadCPR(s, ep.constData(), nullptr, nullptr, arg, r))
                    return QStringLiteral("fault");
                return code(r.returnCode);
            }
            coreapi::coreapi__newCPRResponse r;
            // Product 301 and the folder "pictures" are valid, so the path under test decides the
            // answer.
            if (coreapi::soap_call_coreapi__newCPR(s, ep.constData(), nullptr, nullptr, arg, 301, nullptr,
                                                   (char*)"pictures", nullptr, nullptr, nullptr, nullptr, nullptr, r))
                return QStringLiteral("fault");
            return code(r.returnCode);
        });
        QFETCH(QString, answer);
        QCOMPARE(got, answer);
        // None of the rows may overwrite the existing file, whatever code was returned.
        QCOMPARE(KpTestSupport::readFile(work + QStringLiteral("/existing.cpr")), QByteArray("keep"));
        // Nothing may have been written through the link into the outer folder.
        QVERIFY(QDir(outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    // A picture of the named folder that is a link leading out of the work folder refuses the
    // whole request; nothing outside is read.
    void picturesLinkedFromOutsideAreRefused()
    {
        const QString outside = KpTestSupport::scratchPath(QStringLiteral("outsidepictures"));
        QDir().mkpath(outside);
        // A real, readable picture: the refusal cannot come from a broken file.
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(outside + QStringLiteral("/secret.jpg")));
        const QString linked = work + QStringLiteral("/linkedpictures");
        QDir().mkpath(linked);
        // A link left by an earlier run would make the next line fail.
        QFile::remove(linked + QStringLiteral("/holiday.jpg"));
        QVERIFY(QFile::link(outside + QStringLiteral("/secret.jpg"), linked + QStringLiteral("/holiday.jpg")));
        const QByteArray ep = endpoint.toLatin1();
        QCOMPARE(call([ep](struct soap* s) {
                     coreapi::coreapi__newCPRResponse r;
                     // The product file, the product ID and the folder name are all acceptable;
                     // the link inside the folder is the one reason to refuse.
                     if (coreapi::soap_call_coreapi__newCPR(s, ep.constData(), nullptr, nullptr, (char*)"linked.cpr", 301,
                                                            nullptr, (char*)"linkedpictures", nullptr, nullptr, nullptr,
                                                            nullptr, nullptr, r))
                         return QStringLiteral("fault");
                     return code(r.returnCode);
                 }),
                 QStringLiteral("20900 path not allowed"));
    }

    // The largest int has no successor: a fault instead of an overflow.
    void pingOfTheLargestNumber()
    {
        // The largest number that still has a successor: 2147483646 + 1 is the highest value of a
        // 32-bit int.
        QCOMPARE(post(envelope("<c:ping><number>2147483646</number></c:ping>")).contains("<numberPlusOne>2147483647</numberPlusOne>"),
                 true);
        const QByteArray reply = post(envelope("<c:ping><number>2147483647</number></c:ping>"));
        // The fault must also carry no result element, not even a wrapped negative number.
        QVERIFY2(reply.contains("SOAP-ENV:Fault") && !reply.contains("numberPlusOne"), reply.constData());
    }

    // Connections that send nothing are read in threads of their own: with twenty of them
    // open a ping is answered at once and the event loop keeps running.
    void silentConnectionsHoldNothing()
    {
        // The sockets are kept open without a byte sent until the end of the test.
        QList<QTcpSocket*> silent;
        for (int i = 0; i < 20; ++i) {
            auto* socket = new QTcpSocket(this);
            socket->connectToHost(QHostAddress::LocalHost, quint16(port));
            QVERIFY(socket->waitForConnected(2000));
            silent << socket;
        }
        // Runs the event loop for a moment, so that the server can accept the connections before
        // the ping comes.
        QTest::qWait(100);
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(50);
        const QByteArray ep = endpoint.toLatin1();
        QElapsedTimer timer;
        timer.start();
        // Started by hand and not through call(), whose limit of 20 s would be too generous for
        // this test.
        QFuture<int> future = QtConcurrent::run([ep]() {
            struct soap* soap = soap_new1(SOAP_C_UTFSTRING);
            soap_set_namespaces(soap, coreapi_namespaces_for_tests());
            coreapi::coreapi__pingResponse r;
            const int answer = coreapi::soap_call_coreapi__ping(soap, ep.constData(), nullptr, 41, r) == SOAP_OK
                                   ? r.numberPlusOne : -1;
            soap_destroy(soap);
            soap_end(soap);
            soap_free(soap);
            return answer;
        });
        QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 3000);
        // Served in the GUI thread one after the other, twenty silent connections held the
        // program (and this ping) for five seconds each.
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
        QCOMPARE(future.result(), 42);
        // The ping may be answered before three ticks of 50 ms have passed, so the ticker gets up
        // to a second more.
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 1000);
        qDeleteAll(silent);
    }

    // At the bound of open connections the one whose request has made least progress makes
    // room: with seventy stalled connections open (silent, or stopped after a byte or part of
    // the header) a ping is answered long before their read time-out, and the oldest of them
    // were closed.
    void stalledConnectionsMakeRoom_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("one byte") << QByteArray("P");
        QTest::newRow("part of the header")
            << QByteArray("POST /COREAPIServer HTTP/1.1\r\nHost: 127.0.0.1");
    }

    void stalledConnectionsMakeRoom()
    {
        QFETCH(QByteArray, sent);
        // Owning pointers close the sockets on every way out, also when a check returns early.
        std::vector<std::unique_ptr<QTcpSocket>> stalled;
        for (int i = 0; i < 70; ++i) {
            stalled.push_back(std::make_unique<QTcpSocket>());
            stalled.back()->connectToHost(QHostAddress::LocalHost, quint16(port));
            QVERIFY(stalled.back()->waitForConnected(2000));
            // For the row "nothing" the connection stays silent, so there is no write to wait for.
            if (!sent.isEmpty()) {
                stalled.back()->write(sent);
                QVERIFY(stalled.back()->waitForBytesWritten(2000));
            }
            QTest::qWait(5);   // accepted (and heard) in this order
        }
        QTest::qWait(300);
        const QByteArray ep = endpoint.toLatin1();
        QElapsedTimer timer;
        timer.start();
        const int answer = call([ep](struct soap* s) {
            coreapi::coreapi__pingResponse r;
            return coreapi::soap_call_coreapi__ping(s, ep.constData(), nullptr, 41, r) == SOAP_OK ? r.numberPlusOne : -1;
        });
        const qint64 elapsed = timer.elapsed();
        QCOMPARE(answer, 42);
        // Well within the five seconds after which a stalled connection is dropped anyway.
        QVERIFY2(elapsed < 4000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
        // The socket learns of the server's close through events, which the QTRY macro processes.
        // The first connection is the oldest of equally stalled ones and so has to be gone.
        QTRY_COMPARE_WITH_TIMEOUT(stalled.front()->state(), QAbstractSocket::UnconnectedState, 3000);
        // The newest one is still open, so room was made by closing some connections and not the
        // whole lot.
        QCOMPARE(stalled.back()->state(), QAbstractSocket::ConnectedState);
    }

    // A text that is no UTF-8 (a multi-byte sequence cut at its end, a stray continuation
    // byte) or that holds a NUL is answered with a fault, without waiting for more bytes.
    void textThatIsNoUtf8GetsAFault_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("fault");
        // These are the first two bytes of a three-byte sequence. The byte that follows in the
        // request is the "<" of the closing tag, which must not be taken as the third.
        QTest::newRow("cut at the end") << QByteArray("book\xe2\x82") << true;
        // The byte 0x80 can only continue a sequence, and no lead byte comes before it.
        QTest::newRow("stray continuation") << QByteArray("bo\x80ok") << true;
        QTest::newRow("NUL reference") << QByteArray("book&#0;.cpr") << true;
        // The literal is split because the c of "cher" is a hexadecimal digit and would otherwise
        // become part of the escape before it.
        QTest::newRow("utf-8") << QByteArray("B\xc3\xbc" "cher\xe2\x82\xac.cpr") << false;
    }
    void textThatIsNoUtf8GetsAFault()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, fault);
        const QByteArray reply = post(envelope("<c:saveCPR><pathAndName>" + path + "</pathAndName></c:saveCPR>"));
        if (fault) {
            // The reason is checked too, so that a fault raised for something else does not pass.
            QVERIFY2(reply.contains("SOAP-ENV:Fault") && reply.contains("not valid UTF-8"), reply.constData());
        } else {
            // Valid text only has to reach the operation; which return code it gives does not
            // matter here.
            QVERIFY2(reply.contains("<ID>") && !reply.contains("SOAP-ENV:Fault"), reply.constData());
        }
        // A further ping shows that the bad text did not stop the server.
        QVERIFY(post(envelope("<c:ping><number>1</number></c:ping>")).contains("<numberPlusOne>2</numberPlusOne>"));
    }

    void climbingArchiveIsRefused()
    {
        const QString archive = work + QStringLiteral("/evil.cpr");
        // The second entry is an ordinary one; the first climbs out of the folder the archive is
        // unpacked to.
        QVERIFY(KpTestSupport::writeZip(archive, { { "../escape.txt", "out" }, { "layout.xml", "<layout/>" } }));
        const QByteArray ep = endpoint.toLatin1();
        const QString got = call([ep](struct soap* s) {
            coreapi::coreapi__loadCPRResponse r;
            if (coreapi::soap_call_coreapi__loadCPR(s, ep.constData(), nullptr, nullptr, (char*)"evil.cpr", r))
                return QStringLiteral("fault");
            return code(r.returnCode);
        });
        // The requested path itself is allowed, so the answer is the code for failed loading and
        // not 20900.
        QCOMPARE(got, QStringLiteral("20150 loading failed"));
        // Looks beside the work folder and, in the next line, inside it: the entry must not be
        // written in either place.
        QVERIFY(!QFileInfo::exists(QFileInfo(work).path() + QStringLiteral("/escape.txt")));
        QVERIFY(!QFileInfo::exists(work + QStringLiteral("/escape.txt")));
    }

    void wire_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("expect");
        // Parameters are found by name: the order does not matter, and an unknown one is skipped.
        QTest::newRow("reordered and extra parameters")
            << envelope("<c:openSession><language>de</language><unknown>1</unknown><protocolVersion>1000000</protocolVersion></c:openSession>")
            << QByteArray("<ID>0</ID>");
        // The value 1 is a valid boolean, so the request gets as far as the operation, which
        // refuses it for its missing path. The value 2 in the next row is not a boolean and ends
        // in a fault before that.
        QTest::newRow("hints as 1") << envelope("<c:renderPageGroup><showEditHints>1</showEditHints></c:renderPageGroup>")
                                    << QByteArray("<ID>20900</ID>");
        QTest::newRow("hints as 2") << envelope("<c:renderPageGroup><showEditHints>2</showEditHints></c:renderPageGroup>")
                                    << QByteArray("SOAP-ENV:Fault");
        // A missing number is no fault on the wire; the operation then finds no such product.
        QTest::newRow("product ID missing") << envelope("<c:getProductIDsForPagesVariation/>")
                                            << QByteArray("<ID>20700</ID>");
        QTest::newRow("unknown operation") << envelope("<c:format/>") << QByteArray("SOAP-ENV:Fault");
        // The operation's name is right, but c is bound to a foreign namespace here, so it is not
        // the service's ping.
        QTest::newRow("other namespace")
            << QByteArray("<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                          "xmlns:c=\"http://other.example/\"><SOAP-ENV:Body><c:ping><number>1</number></c:ping>"
                          "</SOAP-ENV:Body></SOAP-ENV:Envelope>")
            << QByteArray("SOAP-ENV:Fault");
        // Wraps the text once per round, which gives 40 nested elements.
        QByteArray deep;
        for (int i = 0; i < 40; ++i)
            deep = "<a>" + deep + "</a>";
        // unknown elements are skipped however deep they go; the server answers and goes on
        QTest::newRow("deep nesting") << envelope("<c:ping><number>1</number>" + deep + "</c:ping>")
                                      << QByteArray("<numberPlusOne>2</numberPlusOne>");
        // Two- and three-byte characters in a parameter must not disturb the request.
        QTest::newRow("utf-8 text") << envelope("<c:openSession><protocolVersion>1000000</protocolVersion>"
                                                "<keyaccount>Gr\xc3\xbc\xc3\x9f\xe2\x82\xac</keyaccount></c:openSession>")
                                    << QByteArray("<ID>0</ID>");
    }
    void wire()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expect);
        const QByteArray reply = post(body);
        QVERIFY2(reply.contains(expect), reply.constData());
        // Whatever the row sent, the next request has to be answered normally.
        QVERIFY(post(envelope("<c:ping><number>1</number></c:ping>")).contains("<numberPlusOne>2</numberPlusOne>"));
    }

    void refusedRequests()
    {
        // One valid message is used throughout, so that each refusal below comes from the single
        // thing that was changed.
        const QByteArray ping = envelope("<c:ping><number>7</number></c:ping>");
        // First the unchanged message, to show that it is accepted. The cut to 120 bytes that
        // follows ends inside the opening Envelope tag.
        QVERIFY(post(ping).contains("<numberPlusOne>8</numberPlusOne>"));
        // a message cut short: no answer, and the server goes on
        QVERIFY(!post(ping.left(120)).contains("numberPlusOne"));
        // An Origin line marks a request made by a web page; it is refused although the Host line
        // is right.
        QVERIFY(post(ping, "Origin: http://evil.example\r\n").startsWith("HTTP/1.1 403"));
        QVERIFY(post(ping, QByteArray(), "evil.example:80").startsWith("HTTP/1.1 403"));
        // The body is sent uncompressed; the header alone has to keep it from being answered.
        QVERIFY(!post(ping, "Content-Encoding: gzip\r\n").contains("numberPlusOne"));
        // The padding sits in an unknown element, which would be skipped in a small message, so
        // the size of 2 MiB is what makes the difference.
        QByteArray big = envelope("<c:ping><number>7</number><pad>" + QByteArray(2 * 1024 * 1024, 'x') + "</pad></c:ping>");
        QVERIFY(!post(big).contains("numberPlusOne"));
        // The same message as at the start is served again after the refusals.
        QVERIFY(post(ping).contains("<numberPlusOne>8</numberPlusOne>"));
    }

    // The Host line must name this computer and the served port (a page of another site that
    // resolves its own name to 127.0.0.1 is refused).
    void hostNames_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("served");
        QTest::newRow("address") << "127.0.0.1:%1" << true;
        QTest::newRow("name in capitals") << "LocalHost:%1" << true;
        QTest::newRow("IPv6 loopback") << "[::1]:%1" << true;
        // The 1 goes directly before the port number: with port 45678 the line names 145678, so a
        // comparison by ending would wrongly accept it.
        QTest::newRow("another port") << "127.0.0.1:1%1" << false;
        QTest::newRow("no port") << "localhost" << false;
        // The whole name has to match, not just its end.
        QTest::newRow("longer name") << "xlocalhost:%1" << false;
        QTest::newRow("another site") << "evil.example:%1" << false;
    }
    void hostNames()
    {
        QFETCH(QString, host);
        QFETCH(bool, served);
        const QByteArray reply = post(envelope("<c:ping><number>7</number></c:ping>"), QByteArray(),
                                      host.arg(port).toLatin1());
        // Together with the next line this leaves two outcomes: the right number, or status 403.
        QCOMPARE(reply.contains("<numberPlusOne>8</numberPlusOne>"), served);
        QCOMPARE(reply.startsWith("HTTP/1.1 403"), !served);
    }

    // Ends the server for the rest of the run, so tests that need it have to be declared before
    // this one.
    void closingSession()
    {
        const QByteArray ep = endpoint.toLatin1();
        auto close = [this, ep](const char* mode) {
            // The mode is captured as a bare pointer; that works because the callers pass string
            // literals or null.
            return call([ep, mode](struct soap* s) {
                coreapi::coreapi__closeSessionResponse r;
                if (coreapi::soap_call_coreapi__closeSession(s, ep.constData(), nullptr, (char*)mode, r))
                    return QStringLiteral("fault");
                return code(r.returnCode);
            });
        };
        // Has to be announced before the call; Qt Test fails the test if the expected warning does
        // not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("hold_service' is for debugging only"));
        QCOMPARE(close("hold_service"), QStringLiteral("0 OK"));
        // The mode "hold_service" is answered like a close but leaves the server running, as the
        // ping below confirms.
        QCOMPARE(quits, 0);
        QVERIFY(post(envelope("<c:ping><number>1</number></c:ping>")).contains("<numberPlusOne>2</numberPlusOne>"));
        // A null mode leaves the parameter out, and this is the real close.
        QCOMPARE(close(nullptr), QStringLiteral("0 OK"));
        // The caller may have its answer before the quit handler has run, so the count is awaited.
        QTRY_COMPARE(quits, 1);
        QVERIFY(KpCoreAPI::instance()->quitRequested());
        QCOMPARE(KpCoreAPI::instance()->servedPort(), 0);
    }

    // Runs after closingSession(), when no port is served. A failed start must leave it that way.
    void portInUse()
    {
        QTcpServer busy;
        // Port 0 lets the system choose a free one, which this listener then occupies.
        QVERIFY(busy.listen(QHostAddress::LocalHost, 0));
        QVERIFY(!KpCoreAPI::instance()->serve(busy.serverPort()));
        QCOMPARE(KpCoreAPI::instance()->servedPort(), 0);
    }
};

// Defined outside the class so that the declaration of the generated table stays local to this
// function. The clients set the table on each new context before the first call.
struct Namespace* TestCoreAPI::coreapi_namespaces_for_tests()
{
    extern SOAP_NMAC struct Namespace coreapi_namespaces[];
    return coreapi_namespaces;
}

// The tests open dialogs and message boxes, so they need the QApplication this macro creates.
QTEST_MAIN(TestCoreAPI)
#include "tst_coreapi.moc"
