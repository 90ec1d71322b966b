#include "KpFuzzEditorTargets.h"
#include "KpFuzzFeeds.h"

#include <QDir>
#include <QMap>

#include <functional>
#include <memory>

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpMessageBox.h"
#include "KpPluginFatal.h"

using namespace fun_040904;

namespace KpFuzzEditorTargets {

namespace {

KpEditorHost*& host()
{
    static KpEditorHost* env = nullptr;
    return env;
}

// A product's layout.xml in its container, read as the editor opens the product and written
// back as every change does.  The container is emptied after each input, also when a fatal
// stop ended the read, so the next input starts from a clean one.
void feedLayoutXml(const QByteArray& bytes)
{
    struct Cleanup
    {
        QString container;
        ~Cleanup()
        {
            QDir(container).removeRecursively();
            // The answered boxes and the host's calls are recorded for the tests; here the
            // records would only grow (and each input would look like a leak).
            KpEditorTestSupport::boxTexts().clear();
            KpFakeLumoraInterface& recorder = host()->host;
            recorder.log.clear();
            recorder.shownMessages.clear();
            recorder.removedPaths.clear();
            recorder.usageAdded.clear();
            recorder.usageRemoved.clear();
            recorder.aborts.clear();
        }
    };
    const Cleanup cleanup{ host()->tree.newContainer(QStringLiteral("book.cpr")) };
    KpEditorTestSupport::writeFile(cleanup.container + QStringLiteral("/layout.xml"), bytes);
    KpComplexProduct product{ QDir(cleanup.container), QStringLiteral("5001") };
    product.setQuietLoading(true);
    product.init();
    product.save();
}

const KpFuzzFeeds::Table& table()
{
    static const KpFuzzFeeds::Table feeds{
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
    KpFuzzFeeds::ensureApplication();
    host() = new KpEditorHost();
    host()->host.properties[QStringLiteral("5001")] = {
        { QStringLiteral("covertype"), QStringLiteral("1") },
        { QStringLiteral("pages"), QStringLiteral("24") },
        { QStringLiteral("inletbordercm"), QStringLiteral("30") },
        { QStringLiteral("coverturnovercm"), QStringLiteral("150") },
    };
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    KpPLUGIN::KpMessageBox::setAnswerUnshown(true);
    KpPluginFatal::setHandler([](const QString&) {});
    qInstallMessageHandler(KpFuzzFeeds::dropMessages);
}

QStringList readers()
{
    return table().keys();
}

bool feed(const QString& reader, const QByteArray& bytes)
{
    return KpFuzzFeeds::feed<KpPluginFatalError>(table(), reader, bytes);
}

int run(const char* reader, const uint8_t* data, size_t size)
{
    setUp();
    feed(QString::fromLatin1(reader), KpFuzzFeeds::bytesOf(data, size));
    return 0;
}

} // namespace KpFuzzEditorTargets
