#ifndef KPTEXTBROWSERPANE_H
#define KPTEXTBROWSERPANE_H

// The web pane without a browser engine: a text browser that shows the HTML of a local file or
// of a page fetched over the network (no scripts, no plug-ins). Pictures and style sheets are
// read only from below the local folder, or from beside the local page shown when no folder is
// set; nothing is fetched from the network but the page itself.

#include <QtCore/QPointer>

#include "KpWebPane.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTextBrowser;

namespace fun_040904 {

class KpTextBrowserPane : public KpWebPane
{
    Q_OBJECT

public:
    KpTextBrowserPane(const Settings& settings, QWidget* parent);
    ~KpTextBrowserPane() override;

    void load(const QUrl& url) override;
    void setHtml(const QString& html, const QUrl& baseUrl) override;
    QUrl url() const override { return myUrl; }
    QString kind() const override { return QStringLiteral("textbrowser"); }

    // The text shown (tests).
    QString plainText() const;
    QTextBrowser* browser() const { return myBrowser; }
    // Clicks a link of the page as the user would (tests): relative links are resolved
    // against the page's address.
    void clickLink(const QUrl& link);

private:
    void fetched(QNetworkReply* reply);

    QTextBrowser* myBrowser;
    QUrl myUrl;
    QNetworkAccessManager* myNetwork = nullptr;
    QPointer<QNetworkReply> myReply;
};

} // namespace fun_040904

#endif // KPTEXTBROWSERPANE_H
