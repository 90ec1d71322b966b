// Service definition of the lab's order server (VARN).
//
// soapcpp2 generates the order-server binding from this file at build time: the records of
// the 23 complex types, the 21 SOAP-encoded arrays, the attachment records, the request and
// answer records of the 44 operations, their serializers and the client call stubs
// varn::soap_call_varn__<operation> (and the server skeleton used by the demo order server).
// Names, member orders and element spellings are the wire format of the order server and must
// not be "corrected" (contry, numerPlusOne, generateReferralVoucherReesponse).
//
// Messages are SOAP 1.1, RPC style with SOAP encoding; every SOAPAction is empty.

//gsoap varn service name:      VARNServer
//gsoap varn service style:     rpc
//gsoap varn service encoding:  encoded
//gsoap varn service namespace: http://localhost/VARNServer
//gsoap varn service location:  http://127.0.0.1:18080/cgi-bin/SOAPqlm
//gsoap varn schema namespace:  http://localhost/VARNServer

// ---------------------------------------------------------------------------------------------
// Forward declarations (the classes below refer to arrays and classes declared after them).

class varn__PluginData;
// Pointers to these structs are enough for the classes below, so a declaration will do. A member
// held by value, such as the category of varn__Product, needs the full class, which is why
// varn__NamedID is defined before the classes that embed it.
struct ArrayOfPaymentMethod;
struct ArrayOfRelatedProduct;
struct ArrayOfOrderDeliveryHistory;
struct ArrayOfProductGroup;
struct ArrayOfProductProperty;
struct ArrayOfPrice;
struct ArrayOfRelatedDeliveryMethod;
struct ArrayOfCropFilter;
struct ArrayOfPluginProperty;

// ---------------------------------------------------------------------------------------------
// The 23 complex types, in the order of the schema.

/// A code or identifier with its text; the result code of the answers.
class varn__NamedID
{ public:
    char *ID;
    char *name;
    // The gSOAP runtime recognises a member of this type and sets it to the context that manages
    // the object; it is not part of the message. Strings and objects read from a message belong to
    // that context and are gone after its soap_end, so copy what must live longer. The same holds
    // for this member in the classes below.
    struct soap *soap;
};

/// Which client program calls.
class varn__Program
{ public:
    varn__NamedID *client;
    // Each part is a pointer of its own and can be null when the message leaves it out, so test it
    // before reading its ID or name.
    varn__NamedID *version;
    varn__NamedID *platform;
    varn__NamedID *distribution;
    varn__NamedID *subDistribution;
    varn__NamedID *protocol;
    struct soap *soap;
};

/// The four service addresses of one order server.
class varn__Server
{ public:
    char *varnserviceurlhttp;
    char *varnserviceurlhttps;
    char *varnserviceurlupload;
    char *sileserviceurl;
    struct soap *soap;
};

/// One product of the lab's catalogue.
class varn__Product
{ public:
    varn__NamedID *productID;
    char *formatID;
    char *altProductID;
    char *type;
    // A bool or int held by value cannot show that its element was missing: the reader starts from
    // false or 0, so an absent element and a sent false look alike.
    bool isPurchasable;
    bool isPhysical;
    int sort;
    char *status;
    // Held by value, unlike productID and displayCategory. It cannot be null itself; when the
    // element is missing, its ID and name are null instead.
    varn__NamedID category;
    char *description;
    char *textUrl;
    char *imageUrl;
    int heightPixel;
    int widthPixel;
    int heightCM;
    int widthCM;
    int quality;
    char *rebateType;
    // No prices can show as a null pointer or as an array whose __size is 0, so check both before
    // the first item. The same goes for the other array members.
    struct ArrayOfPrice *prices;
    int vatpercent;
    int discountLevel;
    int numberOfComponents;
    int minimumAmount;
    int maximumAmount;
    int batchSize;
    // The limits come as pairs of whole numbers, so a ratio of 2 to 3 needs no rounding. The
    // default ratio further down is a string and has to be parsed before it can be compared with
    // them.
    int maximumAspectRatioHeight;
    int maximumAspectRatioWidth;
    int minimumAspectRatioHeight;
    int minimumAspectRatioWidth;
    bool isFixedOrientation;
    char *priceType;
    bool allowRescale;
    struct ArrayOfProductGroup *productGroups;
    struct ArrayOfProductProperty *properties;
    // The entries name products by number as text and do not point to varn__Product objects. A
    // reader has to look the number up in the product list, and must expect that it finds none.
    struct ArrayOfRelatedProduct *relatedProducts;
    struct ArrayOfRelatedDeliveryMethod *relatedDeliveries;
    struct ArrayOfCropFilter *cropFilters;
    char *defaultAspectRatio;
    char *productLine;
    char *genericName;
    int heightCropCM;
    int widthCropCM;
    int weight;
    int dpi;
    // A pointer to a class that is only declared at this point; its definition follows further
    // down. Null when the product brings no such element.
    varn__PluginData *pluginData;
    varn__NamedID *deliveryTime;
    varn__NamedID *displayCategory;
    struct soap *soap;
};

/// A crop filter of a product.
class varn__CropFilter
{ public:
    char *name;
    struct soap *soap;
};

/// One way of delivering an order.
class varn__DeliveryMethod
{ public:
    char *type;
    // Payment methods hang under each delivery method, so the choice of payment depends on the
    // delivery chosen before it. One list for all deliveries would lose that.
    struct ArrayOfPaymentMethod *paymentMethods;
    struct ArrayOfRelatedProduct *relatedProducts;
    struct soap *soap;
};

/// A delivery method linked to a product.
class varn__RelatedDeliveryMethod
{ public:
    char *type;
    struct soap *soap;
};

/// One payment method of a delivery method.
class varn__PaymentMethod
{ public:
    char *type;
    // Both limits are plain ints: a limit that the message leaves out reads as 0 and cannot be
    // told from a limit of 0.
    int minimumAmount;
    int maximumAmount;
    struct soap *soap;
};

/// A product linked to a delivery method or to a product.
class varn__RelatedProduct
{ public:
    char *productID;
    bool once;
    struct soap *soap;
};

/// A country to which the lab delivers.
class varn__Country
{ public:
    char *ISOCountry;
    char *name;
    struct soap *soap;
};

/// A store at which orders can be picked up.
class varn__Outlet
{ public:
    char *outletID;
    char *name;
    char *street;
    char *zip;
    char *city;
    char *phone;
    char *fax;
    char *ISOCountry;
    struct soap *soap;
};

/// A card type that the lab accepts.
class varn__CreditCard
{ public:
    char *creditCardID;
    char *name;
    struct soap *soap;
};

/// One delivery of a past order.
class varn__OrderDeliveryHistory
{ public:
    char *orderDeliveryID;
    // Embedded by value, as in varn__OrderHistory: test status.ID for null, since the member
    // itself is always there.
    varn__NamedID status;
    char *trackingService;
    char *trackingNumber;
    struct soap *soap;
};

/// One of the customer's past orders.
class varn__OrderHistory
{ public:
    char *orderID;
    char *name;
    // Bound as a string, so the runtime hands the date over as it was sent and does not check its
    // form. Code that sorts or compares by date has to parse it first.
    char *dateTime;
    varn__NamedID status;
    // Amounts are ints in this file and no floating-point type occurs in it, so adding them brings
    // no rounding error.
    int priceTotal;
    char *invoiceNumber;
    bool canReorder;
    struct ArrayOfOrderDeliveryHistory *orderDeliveries;
    struct soap *soap;
};

/// A file that the server still expects for the open order.
class varn__File
{ public:
    char *filename;
    char *originalFilename;
    struct soap *soap;
};

/// One property of a product.
class varn__ProductProperty
{ public:
    char *property;
    // Text whatever the property means; a number or a flag in it has to be converted by the
    // reader, which must also expect null.
    char *value;
    bool isGlobal;
    bool isMutable;
    char *internalName;
    int sort;
    struct soap *soap;
};

/// A named group of products.
class varn__ProductGroup
{ public:
    char *name;
    struct soap *soap;
};

/// One quantity tier of a product's price.
class varn__Price
{ public:
    int quantity;
    // Nothing in the type promises that the tiers arrive sorted by quantity. Code that looks for
    // the tier of a given quantity should go through all items and not stop at the first that
    // fits.
    int amount;
    int genuineAmount;
    int additionalValue1;
    int additionalValue2;
    struct soap *soap;
};

/// A numbered set of product groups.
class varn__GroupSet
{ public:
    int groupsetID;
    // A group has no number of its own, only a name, so a product belongs to a set when the group
    // names in both arrays match.
    struct ArrayOfProductGroup *productGroups;
    struct soap *soap;
};

/// A fulfiller's product number with the lab's product number.
class varn__ProductID
{ public:
    char *fulfillerProductID;
    // An int here, but a varn__NamedID in varn__Product and a string in varn__RelatedProduct.
    // Comparing them needs a conversion, and "007" and "7" are the same number yet different
    // strings.
    int productID;
    struct soap *soap;
};

/// A delivery address of the customer.
class varn__Address
{ public:
    int addressID;
    char *title;
    char *firstname;
    char *lastname;
    char *company1;
    char *company2;
    char *street;
    char *zip;
    char *city;
    char *country;
    char *email;
    char *phone;
    char *mobile;
    struct soap *soap;
};

/// The product-editor plug-in that a complex product needs.
class varn__PluginData
{ public:
    char *pluginName;
    // An int, while getPluginDIME takes its minVersion as a string, so the number has to be turned
    // into text for that request.
    int pluginVersion;
    struct ArrayOfPluginProperty *pluginProperties;
    char *pluginUrl;
    char *pluginType;
    struct soap *soap;
};

/// One setting for a plug-in.
class varn__PluginProperty
{ public:
    char *key;
    char *value;
    struct soap *soap;
};

// ---------------------------------------------------------------------------------------------
// The 21 SOAP-encoded arrays (items named "item", pointer items, no offset).

struct ArrayOfServer                { varn__Server                **__ptr; int __size; };
// gSOAP takes a struct for a dynamic array because __ptr is followed directly by __size; with
// other names or another order it would become an ordinary record. For three items __size is 3 and
// the valid indexes are 0 to 2. The items are pointers too, so a single one can be null within the
// range.
struct ArrayOfProduct               { varn__Product               **__ptr; int __size; };
struct ArrayOfCropFilter            { varn__CropFilter            **__ptr; int __size; };
struct ArrayOfDeliveryMethod        { varn__DeliveryMethod        **__ptr; int __size; };
struct ArrayOfRelatedDeliveryMethod { varn__RelatedDeliveryMethod **__ptr; int __size; };
struct ArrayOfPaymentMethod         { varn__PaymentMethod         **__ptr; int __size; };
struct ArrayOfRelatedProduct        { varn__RelatedProduct        **__ptr; int __size; };
// The array's name does not follow its item class here: the items are varn__Country.
struct ArrayOfDeliveryCountry       { varn__Country               **__ptr; int __size; };
struct ArrayOfOutlet                { varn__Outlet                **__ptr; int __size; };
struct ArrayOfCreditCard            { varn__CreditCard            **__ptr; int __size; };
struct ArrayOfOrderDeliveryHistory  { varn__OrderDeliveryHistory  **__ptr; int __size; };
struct ArrayOfOrderHistory          { varn__OrderHistory          **__ptr; int __size; };
struct ArrayOfFile                  { varn__File                  **__ptr; int __size; };
struct ArrayOfProductProperty       { varn__ProductProperty       **__ptr; int __size; };
struct ArrayOfProductGroup          { varn__ProductGroup          **__ptr; int __size; };
struct ArrayOfPrice                 { varn__Price                 **__ptr; int __size; };
struct ArrayOfGroupSet              { varn__GroupSet              **__ptr; int __size; };
struct ArrayOfProductID             { varn__ProductID             **__ptr; int __size; };
struct ArrayOfAddress               { varn__Address               **__ptr; int __size; };
struct ArrayOfPluginProperty        { varn__PluginProperty        **__ptr; int __size; };
// Even the plain numbers are held through pointers. To name the addresses 4 and 9, __size is 2 and
// __ptr[0] and __ptr[1] point to ints holding 4 and 9, which must stay alive until the request is
// sent.
struct ArrayOfAddressIDs            { int                         **__ptr; int __size; };

// ---------------------------------------------------------------------------------------------
// Attachments.

/// Bytes sent inline as base64 or, when id or type is set, as a DIME attachment.  With the
/// context's DIME read hooks set, __ptr is the handle handed to fdimereadopen.
class varn__base64Data
{ public:
    unsigned char *__ptr;
    // Counts the raw bytes, not the longer base64 text. It is needed because the data may hold
    // zero bytes, so its length cannot be found by looking for an end mark.
    int __size;
    char *id;
    char *type;
    // DIME options are not an ordinary C string: the first two bytes give the type and the next
    // two the length of what follows. Any of them can be zero, so strlen would cut the value
    // short.
    char *options;
    struct soap *soap;
};

/// Reference to the MIME part that holds a file; href is an attribute.
struct varn__form
{
    // The bytes are not in this record. The reference has to match the content ID of a part that
    // travels in the same message, or the receiver cannot find the file.
    @char *href;
};

// ---------------------------------------------------------------------------------------------
// The 44 operations, in the order of the service.

struct varn__relocateResponse
{
    // Null when the answer carries no return code. A client stub that returns SOAP_OK says only
    // that an answer was read; whether the server did what was asked stands here, so callers need
    // both checks, in that order.
    varn__NamedID *returnCode;
    char *varnserviceurlhttp;
    char *varnserviceurlhttps;
    char *varnserviceurlupload;
    char *sileserviceurl;
};
// By gSOAP's convention the last parameter is the answer and those before it form the request.
// This operation has no others, so its request element is empty.
int varn__relocate(struct varn__relocateResponse &result);

struct varn__getServerListResponse
{
    varn__NamedID *returnCode;
    struct ArrayOfServer *serverList;
};
int varn__getServerList(struct varn__getServerListResponse &result);

struct varn__openSessionResponse
{
    varn__NamedID *returnCode;
    varn__Program *program;
    // Operations such as openOrder and getNextFiles take this as their first argument, so it has
    // to be kept for as long as the session is used, beyond the life of the answer.
    char *sessionID;
    char *expires;
    char *timestamp;
    char *challenge;
};
// Arguments are matched by position only. Neighbours of the same type, such as language and
// country, can be swapped without a compile error, and the values would then go out under the
// wrong element names.
int varn__openSession(varn__Program *program, varn__NamedID *outlet, varn__NamedID *computer,
                      varn__NamedID *service, varn__NamedID *customer, varn__NamedID *keyaccount,
                      char *language, char *country, char *redirectedFrom, int redirectedCount,
                      char *lastUpdateTimestamp, int timeout, bool isCompressed,
                      struct varn__openSessionResponse &result);

struct varn__openSessionLightResponse
{
    // The members equal those of varn__openSessionResponse, but the record cannot be shared: gSOAP
    // takes the name of the answer element from the struct.
    varn__NamedID *returnCode;
    varn__Program *program;
    char *sessionID;
    char *expires;
    char *timestamp;
    char *challenge;
};
// The request is one string that holds XML. The runtime escapes it, so "<a>" travels as
// "&lt;a&gt;", and neither side of the binding checks the inner document; building and parsing it
// is left to the callers.
int varn__openSessionLight(char *openSessionXML, struct varn__openSessionLightResponse &result);

struct varn__authenticateSessionResponse
{
    varn__NamedID *returnCode;
};
int varn__authenticateSession(char *sessionID, char *response,
                              struct varn__authenticateSessionResponse &result);

struct varn__authorizeSessionResponse
{
    varn__NamedID *returnCode;
};
int varn__authorizeSession(char *sessionID, char *login, char *password,
                           struct varn__authorizeSessionResponse &result);

struct varn__closeSessionResponse
{
    varn__NamedID *returnCode;
};
int varn__closeSession(char *sessionID, varn__NamedID *mode,
                       struct varn__closeSessionResponse &result);

struct varn__validateSessionResponse
{
    varn__NamedID *returnCode;
    // Reads as false when the element is missing, so look at returnCode first to tell a refused
    // call from a session that is not valid.
    bool valid;
};
int varn__validateSession(char *sessionID, struct varn__validateSessionResponse &result);

struct varn__getDeliveryAddressListResponse
{
    varn__NamedID *returnCode;
    struct ArrayOfAddress *deliveryAddresses;
};
int varn__getDeliveryAddressList(char *sessionID,
                                 struct varn__getDeliveryAddressListResponse &result);

struct varn__setValueVoucherResponse
{
    varn__NamedID *returnCode;
};
int varn__setValueVoucher(char *sessionID, char *voucher, int amount,
                          struct varn__setValueVoucherResponse &result);

struct varn__generateReferralVoucherReesponse
{
    varn__NamedID *returnCode;
    char *voucher;
};
// The answer struct's name becomes the element name that the reader looks for, so its spelling has
// to stay the same here and above.
int varn__generateReferralVoucher(char *sessionID, char *email,
                                  struct varn__generateReferralVoucherReesponse &result);

struct varn__deleteDeliveryAddressResponse
{
    varn__NamedID *returnCode;
};
// One call can name several addresses, but the answer has a single return code. It cannot tell
// which of them was deleted, so a caller that needs to know has to fetch the address list again.
int varn__deleteDeliveryAddress(char *sessionID, struct ArrayOfAddressIDs *deliveryAddressIDs,
                                struct varn__deleteDeliveryAddressResponse &result);

struct varn__getStringResourceResponse
{
    varn__NamedID *returnCode;
    char *resource;
};
// onlyIfNewerThan is text like the other times in this file. Pass null, not an empty string, to
// send no condition: an empty string still goes out as an element.
int varn__getStringResource(char *sessionID, char *resourceToken, int maxLength,
                            char *onlyIfNewerThan, struct varn__getStringResourceResponse &result);

struct varn__getBinaryResourceResponse
{
    // The record has no member for the resource's bytes, unlike the answer of getPluginDIME.
    varn__NamedID *returnCode;
};
int varn__getBinaryResource(char *sessionID, char *resourceToken, int maxLength,
                            char *onlyIfNewerThan, struct varn__getBinaryResourceResponse &result);

struct varn__getPluginDIMEResponse
{
    varn__NamedID *returnCode;
    // A field of the message in its own right. The runtime does not compare it with data->__size,
    // so a caller that relies on the length has to do so.
    int bytes;
    char *type;
    char *filename;
    varn__base64Data *data;
};
// All eleven request parameters are strings, so the compiler cannot catch two that are swapped.
// Check the order against this declaration whenever a call is changed.
int varn__getPluginDIME(char *varnVersion, char *client, char *clientVersion, char *platform,
                        char *platformVersion, char *type, char *name, char *minVersion,
                        char *keyaccount, char *language, char *contry,
                        struct varn__getPluginDIMEResponse &result);

struct varn__checkResourceExistsResponse
{
    varn__NamedID *returnCode;
    // Has the same default as an explicit no: read returnCode before trusting a false.
    bool exists;
};
int varn__checkResourceExists(char *varnVersion, char *keyaccount, char *language, char *name,
                              struct varn__checkResourceExistsResponse &result);

struct varn__getProductListResponse
{
    varn__NamedID *returnCode;
    char *expiresSoft;
    char *expiresHard;
    struct ArrayOfProduct *products;
};
int varn__getProductList(char *sessionID, char *onlyIfNewerThan,
                         struct varn__getProductListResponse &result);

struct varn__getDeliveryMethodListResponse
{
    varn__NamedID *returnCode;
    struct ArrayOfDeliveryMethod *deliveryMethods;
};
int varn__getDeliveryMethodList(char *sessionID, char *onlyIfNewerThan,
                                struct varn__getDeliveryMethodListResponse &result);

struct varn__getDeliveryCountryListResponse
{
    varn__NamedID *returnCode;
    struct ArrayOfDeliveryCountry *deliveryCountries;
};
int varn__getDeliveryCountryList(char *sessionID, char *onlyIfNewerThan,
                                 struct varn__getDeliveryCountryListResponse &result);

struct varn__getOutletListResponse
{
    varn__NamedID *returnCode;
    struct ArrayOfOutlet *outlets;
};
int varn__getOutletList(char *sessionID, char *onlyIfNewerThan,
                        struct varn__getOutletListResponse &result);

struct varn__getCreditCardListResponse
{
    varn__NamedID *returnCode;
    struct ArrayOfCreditCard *creditCards;
};
int varn__getCreditCardList(char *sessionID, char *onlyIfNewerThan,
                            struct varn__getCreditCardListResponse &result);

struct varn__getGroupSetListResponse
{
    varn__NamedID *returnCode;
    struct ArrayOfGroupSet *groupSets;
};
int varn__getGroupSetList(char *sessionID, char *onlyIfNewerThan,
                          struct varn__getGroupSetListResponse &result);

struct varn__getMainDataCombinedResponse
{
    // Brings together the lists of the six single calls above, from products to group sets. They
    // use the same array types, so one conversion can serve both ways of fetching. One return code
    // and one pair of expiry times cover them all.
    varn__NamedID *returnCode;
    char *expiresSoft;
    char *expiresHard;
    struct ArrayOfProduct *products;
    struct ArrayOfDeliveryMethod *deliveryMethods;
    struct ArrayOfDeliveryCountry *deliveryCountries;
    struct ArrayOfOutlet *outlets;
    struct ArrayOfCreditCard *creditCards;
    struct ArrayOfGroupSet *groupSets;
};
int varn__getMainDataCombined(char *sessionID, char *onlyIfNewerThan,
                              struct varn__getMainDataCombinedResponse &result);

struct varn__getProductIDForFulfillerListResponse
{
    varn__NamedID *returnCode;
    struct ArrayOfProductID *products;
};
int varn__getProductIDForFulfillerList(char *sessionID, char *fulfillerID, char *onlyIfNewerThan,
                                       struct varn__getProductIDForFulfillerListResponse &result);

struct varn__getVersionInfoResponse
{
    varn__NamedID *returnCode;
    char *currentVersion;
    char *recommendedVersion;
    char *oldestWorkingVersion;
    char *downloadURL;
    char *infoText;
};
// Takes no session ID, so it can be asked before a session is opened; the program and customer
// records identify the caller instead.
int varn__getVersionInfo(varn__Program *program, varn__NamedID *customer,
                         varn__NamedID *keyaccount, char *language, char *country,
                         struct varn__getVersionInfoResponse &result);

struct varn__openOrderResponse
{
    varn__NamedID *returnCode;
    // closeOrder, getNextFile and getNextFiles do not take this ID. For them the server has to
    // find the order through the session, whereas setFileMIME and setFileDIME name it in the
    // request.
    char *orderID;
};
int varn__openOrder(char *sessionID, struct varn__openOrderResponse &result);

struct varn__closeOrderResponse
{
    varn__NamedID *returnCode;
    char *invoiceNumber;
};
int varn__closeOrder(char *sessionID, varn__NamedID *mode, struct varn__closeOrderResponse &result);

struct varn__getCurrentOpenOrderResponse
{
    varn__NamedID *returnCode;
    char *orderID;
};
int varn__getCurrentOpenOrder(char *sessionID, struct varn__getCurrentOpenOrderResponse &result);

struct varn__verifyVoucherResponse
{
    varn__NamedID *returnCode;
};
int varn__verifyVoucher(char *sessionID, char *voucher, struct varn__verifyVoucherResponse &result);

struct varn__verifyPaymentResponse
{
    varn__NamedID *returnCode;
    char *URL;
    char *transactionID;
};
// The total and the currency travel beside the payment XML. The binding does not compare them with
// what the XML says, so the caller has to keep them in step.
int varn__verifyPayment(char *sessionID, char *PaymentXML, int priceTotal, char *currency,
                        struct varn__verifyPaymentResponse &result);

struct varn__getShipmentCostResponse
{
    varn__NamedID *returnCode;
    int priceShipment;
    int vatpercentShipment;
    char *shipmentInfo;
};
// The request carries the order document itself and no order ID. The same three arguments serve
// getRebateCost.
int varn__getShipmentCost(char *sessionID, char *VARNOrderXML, char *format,
                          struct varn__getShipmentCostResponse &result);

struct varn__getRebateCostResponse
{
    varn__NamedID *returnCode;
    int priceRebate;
    int vatpercentRebate;
    char *rebateInfo;
    int validRebateNumber;
};
int varn__getRebateCost(char *sessionID, char *VARNOrderXML, char *format,
                        struct varn__getRebateCostResponse &result);

struct varn__setVARNOrderXMLResponse
{
    varn__NamedID *returnCode;
};
int varn__setVARNOrderXML(char *sessionID, char *VARNOrderXML,
                          struct varn__setVARNOrderXMLResponse &result);

struct varn__getNextFileResponse
{
    varn__NamedID *returnCode;
    // Test this before using filename, which can be null when there is no file to send.
    bool sendAnotherFile;
    char *filename;
    char *originalFilename;
    int numberOfFilesSent;
    int numberOfFilesTotal;
    int bytesSent;
    // The byte counters are ints and reach 2147483647, just under 2 GiB.
    int bytesTotal;
    bool isResent;
};
int varn__getNextFile(char *sessionID, struct varn__getNextFileResponse &result);

struct varn__getNextFilesResponse
{
    varn__NamedID *returnCode;
    bool sendAnotherFile;
    // Several files per answer, where getNextFile names one. This answer has no isResent member.
    struct ArrayOfFile *files;
    int numberOfFilesSent;
    int numberOfFilesTotal;
    int bytesSent;
    int bytesTotal;
};
int varn__getNextFiles(char *sessionID, struct varn__getNextFilesResponse &result);

struct varn__flushFilesResponse
{
};
// The empty answer record does not make this a one-way message: the client still waits for the
// answer element. With no return code in it, the stub's return value is the only sign of success.
int varn__flushFiles(char *sessionID, struct varn__flushFilesResponse &result);

struct varn__setFileMIMEResponse
{
    varn__NamedID *returnCode;
};
// The form record is passed by value and holds only the reference, so the file itself has to be
// attached to the context before the call.
int varn__setFileMIME(char *sessionID, char *filename, int bytes, char *type,
                      struct varn__form data, char *orderID,
                      struct varn__setFileMIMEResponse &result);

struct varn__setFileDIMEResponse
{
    varn__NamedID *returnCode;
};
// The data goes as an attachment when id or type is set. With the read hooks the runtime fetches
// it in pieces, so a large file need not be in memory as a whole.
int varn__setFileDIME(char *sessionID, char *filename, int bytes, char *type,
                      varn__base64Data *data, char *orderID,
                      struct varn__setFileDIMEResponse &result);

struct varn__setFileInlineResponse
{
    varn__NamedID *returnCode;
};
// The data is a C string here and ends at the first zero byte. Binary content has to be turned
// into text before the call, since the runtime encodes only varn__base64Data. There is no order ID
// either, unlike the two calls above.
int varn__setFileInline(char *sessionID, char *filename, int bytes, char *type, char *data,
                        struct varn__setFileInlineResponse &result);

struct varn__getOrderHistoryListResponse
{
    varn__NamedID *returnCode;
    struct ArrayOfOrderHistory *orderHistory;
};
int varn__getOrderHistoryList(char *sessionID, struct varn__getOrderHistoryListResponse &result);

struct varn__getOrderInvoiceResponse
{
    varn__NamedID *returnCode;
    char *invoice;
    int priceTotal;
    int priceWithoutShipping;
};
int varn__getOrderInvoice(char *sessionID, char *orderID, char *format,
                          struct varn__getOrderInvoiceResponse &result);

struct varn__prepareReorderResponse
{
    varn__NamedID *returnCode;
    char *reorderID;
    char *VARNOrderXML;
};
// Takes the ID of an existing order and answers with a separate reorderID, so the two must not be
// mixed up. The order document comes back as one string that the caller has to parse.
int varn__prepareReorder(char *sessionID, char *orderID, struct varn__prepareReorderResponse &result);

struct varn__uploadOrderResponse
{
    varn__NamedID *returnCode;
    char *orderID;
};
int varn__uploadOrder(char *sessionID, char *filename, int bytes, bool lastFlag,
                      struct varn__uploadOrderResponse &result);

struct varn__pingResponse
{
    // The answer has no return code, so a caller can judge it only by the stub's return value and
    // this number.
    int numerPlusOne;
};
int varn__ping(int number, struct varn__pingResponse &result);
