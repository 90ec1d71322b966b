#include "KpFuzzEditorTargets.h"

#include <QApplication>
#include <QDir>
#include <QMap>

#include <functional>
#include <memory>

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpPluginFatal.h"

using namespace fun_040904;

namespace KpFuzzEditorTargets {

namespace {

KpEditorHost*& host()
{
    static KpEditorHost* env = nullptr;
    return env;
}

void dropMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// A product's layout.xml in its container, read as the editor opens the product and written
// back as every change does.
void feedLayoutXml(const QByteArray& bytes)
{
    const QString container = host()->tree.newContainer(QStringLiteral("book.cpr"));
    KpEditorTestSupport::writeFile(container + QStringLiteral("/layout.xml"), bytes);
    {
        KpComplexProduct product{ QDir(container), QStringLiteral("5001") };
        product.setQuietLoading(true);
        product.init();
        product.save();
    }
    QDir(container).removeRecursively();
}

using Feed = std::function<void(const QByteArray&)>;

const QMap<QString, Feed>& table()
{
    static const QMap<QString, Feed> feeds{
        { QStringLiteral("layoutxml"), feedLayoutXml },
    };
    return feeds;
}

} // namespace

void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "kpfuzzeditor";
        static char* argv[] = { name, nullptr };
        new QApplication(argc, argv);
    }
    host() = new KpEditorHost();
    host()->host.properties[QStringLiteral("5001")] = {
        { QStringLiteral("covertype"), QStringLiteral("1") },
        { QStringLiteral("pages"), QStringLiteral("24") },
        { QStringLiteral("inletbordercm"), QStringLiteral("30") },
        { QStringLiteral("coverturnovercm"), QStringLiteral("150") },
    };
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    KpPluginFatal::setHandler([](const QString&) {});
    qInstallMessageHandler(dropMessages);
}

QStringList readers()
{
    return table().keys();
}

bool feed(const QString& reader, const QByteArray& bytes)
{
    const auto it = table().constFind(reader);
    if (it == table().constEnd())
        return false;
    try {
        it.value()(bytes);
    } catch (const KpPluginFatalError&) {
        // The editor stopped on this input; the fuzzer sees a return.
    }
    return true;
}

int run(const char* reader, const uint8_t* data, size_t size)
{
    setUp();
    feed(QString::fromLatin1(reader),
         QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size)));
    return 0;
}

} // namespace KpFuzzEditorTargets
