/*
 * Turns the configured steps of an order wizard into pages and gives those pages their shared
 * behaviour. The type name of a configuration element selects a prototype from a table filled on
 * first use, and that prototype clones itself for the element. The aggregate then enters itself in
 * the new page, which is the page's only way to the wizard, the cart and the neighbouring pages.
 * Contents are built by the first initialize(); later calls only refill them.
 */
#include "KpWizPageOrder.h"

#include <QtWidgets/QComboBox>

#include <QtCore/QDebug>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QVBoxLayout>

#include "KpCustomer.h"
#include "KpImageLoader.h"
#include "KpLineEdit.h"
#include "KpMessageBox.h"
#include "KpOfflineClientFactory.h"
#include "KpTR.h"
#include "KpWizardOrder.h"
#include "KpWizardOrderCD.h"
#include "KpWizardOrderNet.h"
#include "KpWizPageOrderAddress.h"
#include "KpWizPageOrderAggregate.h"
#include "KpWizPageOrderBurnCD.h"
#include "KpWizPageOrderContainer.h"
#include "KpWizPageOrderDebug.h"
#include "KpWizPageOrderDisplayText.h"
#include "KpWizPageOrderFinalCD.h"
#include "KpWizPageOrderGetLoginPassword.h"
#include "KpWizPageOrderGlobalProperties.h"
#include "KpWizPageOrderInvoice.h"
#include "KpWizPageOrderLogin.h"
#include "KpWizPageOrderLoginByID.h"
#include "KpWizPageOrderNotes.h"
#include "KpWizPageOrderOutlet.h"
#include "KpWizPageOrderPaymentCreditCard.h"
#include "KpWizPageOrderPaymentDebit.h"
#include "KpWizPageOrderPaymentPaypal.h"
#include "KpWizPageOrderPortal.h"
#include "KpWizPageOrderReceiveSelection.h"
#include "KpWizPageOrderRegistration.h"
#include "KpWizPageOrderSelectBurner.h"
#include "KpWizPageOrderSend.h"
#include "KpWizPageOrderTextOnPrintBack.h"
#include "KpWizPageOrderVoucher.h"

// Null until prototypes() first runs, so reach the table through that method and not through this
// pointer.
QHash<QString, KpWizPageOrder*>* KpWizPageOrder::myPrototypes = nullptr;

KpWizPageOrderAggregate::~KpWizPageOrderAggregate() = default;

void KpWizPageOrderAggregate::addWizardsFromConfig(const KpWizConfigPage& first)
{
    // A null element ends the chain. The step to the next element sits in the loop head, so a page
    // left out below does not stop the pages after it.
    for (KpWizConfigPage element = first; !element.isNull(); element = element.nextPage()) {
        KpWizPageOrder* page = KpWizPageOrder::tryNew(element, nullptr);
        if (!page) {
            // A page type this program does not know: the wizard runs with the other pages.
            qWarning().noquote() << QStringLiteral("KpWizPageOrderAggregate::addWizardsFromConfig --- WARNING: no "
                                                   "page type \"%1\"; the page of step %2 is left out.")
                                        .arg(element.type())
                                        .arg(element.step());
            continue;
        }
        // Entered before the page is handed on, so that wizardOrder() can already go through the
        // aggregate while the page is being added.
        page->setAggregate(this);
        addWizPageOrder(*page);
    }
}

KpWizPageOrder::KpWizPageOrder(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOwn(parent), myElement(element)
{
    // Only a first setting: initialize() may still turn ProgressContinue into ProgressCommit,
    // while ProgressFinish stays as it is.
    setProgressType(myElement.isFinal() ? ProgressFinish : ProgressContinue);
}

KpWizPageOrder::KpWizPageOrder() : KpWizPageOwn(nullptr) {}

KpWizPageOrder::~KpWizPageOrder() = default;

void KpWizPageOrder::registerPageTypes()
{
    regist(QStringLiteral("debug"), new KpWizPageOrderDebug);
    regist(QStringLiteral("login"), new KpWizPageOrderLogin);
    regist(QStringLiteral("getloginpassword"), new KpWizPageOrderGetLoginPassword);
    regist(QStringLiteral("registration"), new KpWizPageOrderRegistration);
    regist(QStringLiteral("container"), new KpWizPageOrderContainer);
    regist(QStringLiteral("invoice_confirm"), new KpWizPageOrderInvoiceConfirm);
    regist(QStringLiteral("invoice_offer"), new KpWizPageOrderInvoiceOffer);
    regist(QStringLiteral("login_by_id"), new KpWizPageOrderLoginByID);
    // One prototype serves both sending types. The clone receives the configuration element, whose
    // type still tells the two apart. The table therefore holds this pointer twice, and code that
    // deletes its values one by one would delete the object twice.
    KpWizPageOrder* send = regist(QStringLiteral("send_net"), new KpWizPageOrderSendNet);
    regist(QStringLiteral("send_resume"), send);
    regist(QStringLiteral("address"), new KpWizPageOrderAddress);
    regist(QStringLiteral("receiveselection"), new KpWizPageOrderReceiveSelection);
    regist(QStringLiteral("paymentcreditcard"), new KpWizPageOrderPaymentCreditCard);
    regist(QStringLiteral("paymentdebit"), new KpWizPageOrderPaymentDebit);
    regist(QStringLiteral("paymentpaypal"), new KpWizPageOrderPaymentPaypal);
    regist(QStringLiteral("voucher"), new KpWizPageOrderVoucher);
    regist(QStringLiteral("outlet"), new KpWizPageOrderOutlet);
    regist(QStringLiteral("order_closing"), new KpWizPageOrderSendClose);
    regist(QStringLiteral("invoice_changed"), new KpWizPageOrderInvoiceChanged);
    // texts, notes and properties
    regist(QStringLiteral("displaytext"), new KpWizPageOrderDisplayText);
    regist(QStringLiteral("portal"), new KpWizPageOrderPortal);
    regist(QStringLiteral("notes"), new KpWizPageOrderNotes);
    regist(QStringLiteral("text_on_print_back"), new KpWizPageOrderTextOnPrintBack);
    regist(QStringLiteral("globalproperties"), new KpWizPageOrderGlobalProperties);
    // the disc of a CD order
    regist(QStringLiteral("selectburner"), new KpWizPageOrderSelectBurner);
    regist(QStringLiteral("burncd"), new KpWizPageOrderBurnCD);
    regist(QStringLiteral("finalcd"), new KpWizPageOrderFinalCD);
}

KpWizPageOrder* KpWizPageOrder::regist(const QString& typeName, KpWizPageOrder* prototype)
{
    // A type name registered again replaces the earlier entry. The prototype is handed back so
    // that it can be registered under a further name.
    prototypes()->insert(typeName, prototype);
    return prototype;
}

QHash<QString, KpWizPageOrder*>* KpWizPageOrder::prototypes()
{
    if (!myPrototypes) {
        // The pointer must be set before the types are registered: regist() comes back through
        // prototypes(), and with the pointer still null that would recurse without end.
        myPrototypes = new QHash<QString, KpWizPageOrder*>;
        registerPageTypes();
    }
    return myPrototypes;
}

KpWizPageOrder* KpWizPageOrder::tryNew(const KpWizConfigPage& element, QWidget* parent)
{
    // value() gives a null pointer for an unknown type and adds no entry, so the caller has to
    // check the result.
    KpWizPageOrder* prototype = prototypes()->value(element.type());
    return prototype ? prototype->clone(element, parent) : nullptr;
}

qint8 KpWizPageOrder::confirmReady()
{
    return 2;
}

void KpWizPageOrder::initialize()
{
    // The flag is also set by createEmbeddedContent(), so a page whose content was embedded
    // elsewhere gets no second content here and is only refilled.
    if (myHasContent) {
        initializeFill();
        return;
    }
    myHasContent = true;
    auto* box = new QVBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    if (QPixmap* banner = createBanner()) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("topIconLabel"));
        label->setPixmap(*banner);
        // createBanner() passes ownership to its caller. The label holds its own copy of the
        // pixmap, so this one can go at once.
        delete banner;
        box->addWidget(label);
    }
    QWidget* content = createContentWidget();
    if (content) {
        content->setObjectName(QStringLiteral("contentWidget"));
        if (content->layout())
            content->layout()->setContentsMargins(20, 20, 20, 20);
        if (myFactory && wizardOrder())
            myFactory->configureWidgetColors(content, wizardOrder()->graph().styleElement());
        box->addWidget(content);
    }
    setLayout(box);
    initializeFill();
    KpWizardOrder* w = wizardOrder();
    // A single possible successor that forbids going back is enough. With next steps 3 and 4,
    // where only page 4 answers false, this page becomes ProgressCommit. Steps without a page are
    // skipped. The decision falls once, when the contents are first built.
    if (progressType() == ProgressContinue && w) {
        for (int next : possibleNextSteps()) {
            KpWizPageOrder* target = w->pageOrder(w->idOfStep(next));
            if (target && !target->canGoBackFromThisPage()) {
                setProgressType(ProgressCommit);
                break;
            }
        }
    }
}

QWidget* KpWizPageOrder::createEmbeddedContent()
{
    myHasContent = true;
    return createContentWidget();
}

QString KpWizPageOrder::progressButtonText() const
{
    // The null default marks a missing attribute. Testing isNull() and not isEmpty() lets a text
    // that is empty but not null count as the page's own.
    const QString own = myElement.attribute(QStringLiteral("progressButtonText"), QString());
    if (!own.isNull())
        return own;
    return KpWizPageOwn::progressButtonText();
}

int KpWizPageOrder::nextId() const
{
    return 0;
}

int KpWizPageOrder::nextStep() const
{
    return myElement.next();
}

// A page that can branch has to name every step it may lead to, because initialize() decides from
// this set whether leaving the page is a commit. A finishing page has no successors.
QSet<int> KpWizPageOrder::possibleNextSteps() const
{
    if (progressType() == ProgressFinish)
        return {};
    return { nextStep() };
}

// Answering false in a subclass also affects the pages that lead to it: initialize() makes them
// commit pages.
bool KpWizPageOrder::canGoBackFromThisPage() const
{
    return true;
}

void KpWizPageOrder::initializeFill() {}

QPixmap* KpWizPageOrder::createBanner() const
{
    // Zero means that no banner is configured. If the wizard uses banner steps, the request then
    // passes back page by page. With banner step 2 on page 1 and zero on pages 2 and 3, page 3
    // shows wizard_top_banner_2.jpg. With zero on all three, page 1 has no predecessor and falls
    // back to its own step, so page 3 shows banner 1. The comparison with this keeps a page from
    // asking itself forever.
    int n = myElement.bannerstep();
    if (n == 0) {
        KpWizardOrder* w = wizardOrder();
        if (w && w->usesBannerstepConfig()) {
            KpWizPageOrder* previous = w->getPreviousPage(step());
            if (previous && previous != this)
                return previous->createBanner();
        }
        n = step();
    }
    return KpImageLoader::loadIcon(QStringLiteral("wizard_top_banner_%1.jpg").arg(n), nullptr, QString());
}

KpWizardOrder* KpWizPageOrder::wizardOrder() const
{
    return myAggregate ? myAggregate->wizardOrder() : nullptr;
}

KpOrder* KpWizPageOrder::order() const
{
    // Points into the wizard's own cart, so the caller must not delete it; null when the page has
    // no wizard.
    KpWizardOrder* w = wizardOrder();
    return w ? &w->cart() : nullptr;
}

KpWizardOrderNet* KpWizPageOrder::wizardOrderNet() const
{
    // Null both without a wizard and when the wizard is of another kind, since qobject_cast
    // accepts a null pointer.
    return qobject_cast<KpWizardOrderNet*>(wizardOrder());
}

KpWizardOrderCD* KpWizPageOrder::wizardOrderCD() const
{
    return qobject_cast<KpWizardOrderCD*>(wizardOrder());
}

QProgressDialog* KpWizPageOrder::createProgressDialog(int maximum)
{
    return KpWizardOrderNet::createProgressDialog(maximum, wizardOrder());
}

KpNetworking::NetworkSuccess KpWizPageOrder::showNetworkError(KpNetworking& networking,
                                                              KpNetworking::NetworkSuccess result)
{
    // Only these two results show a box and clear the stored error. Any other result goes straight
    // back with the error state untouched, so a call can be wrapped in this method and its result
    // tested afterwards.
    if (result != KpNetworking::ServerError && result != KpNetworking::OfferChanged)
        return result;
    if (KpPLUGIN::KpMessageBox* box = networking.getErrorMessageBox(this)) {
        box->setObjectName(QStringLiteral("networkErrorBox"));
        box->exec();
    }
    // Cleared only after the box has closed, and also when no box was supplied.
    networking.clearError();
    return result;
}

KpLineEdit* KpWizPageOrder::createLineEdit(QWidget* parent, const char* name, bool notify)
{
    auto* edit = new KpLineEdit(parent, name, nullptr);
    if (notify)
        connect(edit, &QLineEdit::textChanged, this, &KpWizPageOwn::completeChanged);
    return edit;
}

QWidget* KpWizPageOrder::createInputLineByCustomer(QWidget* parent, QString field, QObject* checker,
                                                   QGridLayout* grid, int row, int column, bool span,
                                                   bool mandatory, QString toolTip, QString regExp,
                                                   bool withLabel)
{
    QWidget* editor = KpCustomer::createInputLine(parent, field, checker, grid, row, column, span,
                                                  mandatory, toolTip, regExp, withLabel);
    // Each kind of editor reports edits through a different signal. The last branch knows only the
    // signal's signature, so it looks it up first and connects by name. An editor whose
    // textChanged carries no QString, as in QTextEdit, is left unconnected. A null editor passes
    // through all three tests and is returned as null.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        connect(line, &QLineEdit::textChanged, this, &KpWizPageOwn::completeChanged);
    else if (auto* box = qobject_cast<QComboBox*>(editor))
        connect(box, &QComboBox::currentIndexChanged, this, &KpWizPageOwn::completeChanged); // a choice is an edit too
    else if (editor && editor->metaObject()->indexOfSignal("textChanged(QString)") >= 0)
        connect(editor, SIGNAL(textChanged(QString)), this, SIGNAL(completeChanged()));
    return editor;
}
