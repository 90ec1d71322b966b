// Service definition of the core API: the SOAP service on loopback through which another
// program drives the product editor.
//
// soapcpp2 generates the binding from this file at build time, into the C++ namespace coreapi:
// the classes below, the request and response records of the fourteen operations, their
// serializers and the server skeletons coreapi::soap_serve_coreapi__<operation>.  The bodies
// of the operations are written by hand (main/core/KpCoreAPIOperations.cpp).
//
// Messages are SOAP 1.1, RPC style with literal parameters: no xsi:type in replies, arrays are
// plain sequences of <item> elements, a null text or pointer is no element at all.

//gsoap coreapi service name:      COREAPIServer
//gsoap coreapi service style:     rpc
//gsoap coreapi service encoding:  literal
//gsoap coreapi service namespace: http://localhost/COREAPIServer
//gsoap coreapi service location:  http://127.0.0.1/COREAPIServer
//gsoap coreapi schema namespace:  http://localhost/COREAPIServer
//gsoap coreapi schema form:       unqualified

// ---- types ------------------------------------------------------------------------------------

/// An identifier with its name; also the return code of every reply (ID the code, name its text).
class coreapi__NamedID
{ public:
    char *ID;
    char *name;
    struct soap *soap;
};

/// The answer to a question of an earlier reply (read, not used).
class coreapi__Answer
{ public:
    char *QueryID;
    char *AnswerID;
    struct soap *soap;
};

class coreapi__ArrayOfAnswer
{ public:
    int __sizeitem;
    coreapi__Answer *item;
    struct soap *soap;
};

class coreapi__Choice
{ public:
    coreapi__NamedID *choice;
    struct soap *soap;
};

class coreapi__ArrayOfChoice
{ public:
    int __sizeitem;
    coreapi__Choice *item;
    struct soap *soap;
};

/// A question to the client (never sent: replies carry no question).
class coreapi__Query
{ public:
    char *type;
    coreapi__NamedID *query;
    coreapi__ArrayOfChoice *choices;
    struct soap *soap;
};

class coreapi__ArrayOfPageGroupID
{ public:
    int __sizeitem;
    int *item;
    struct soap *soap;
};

class coreapi__PageVariation
{ public:
    int numberOfPages;
    int productID;
    int price;
    struct soap *soap;
};

class coreapi__ArrayOfPageVariation
{ public:
    int __sizeitem;
    coreapi__PageVariation **item;
    struct soap *soap;
};

class coreapi__ResourceID
{ public:
    char *type;
    char *category;
    char *name;
    char *mainworkingpathsubdir;
    struct soap *soap;
};

class coreapi__Resource
{ public:
    coreapi__ResourceID *id;
    char *name;
    char *thumbPath;
    char *tooltip;
    struct soap *soap;
};

class coreapi__ArrayOfResource
{ public:
    int __sizeitem;
    coreapi__Resource **item;
    struct soap *soap;
};

class coreapi__pixelPosition
{ public:
    int x;
    int y;
    int maxWidth;
    int maxHeight;
    struct soap *soap;
};

// ---- responses --------------------------------------------------------------------------------

struct coreapi__openSessionResponse { coreapi__NamedID *returnCode; int port; };
struct coreapi__closeSessionResponse { coreapi__NamedID *returnCode; };
struct coreapi__pingResponse { int numberPlusOne; };
struct coreapi__getProductIDsForPagesVariationResponse
{ coreapi__NamedID *returnCode; coreapi__ArrayOfPageVariation *products; };
struct coreapi__getResourcesResponse
{ coreapi__NamedID *returnCode; coreapi__ArrayOfResource *resources; };
struct coreapi__newCPRResponse
{ coreapi__NamedID *returnCode; coreapi__Query *queryHash; coreapi__ArrayOfPageGroupID *modifiedPageGroups; };
struct coreapi__loadCPRResponse
{ coreapi__NamedID *returnCode; coreapi__Query *queryHash; coreapi__ArrayOfPageGroupID *modifiedPageGroups; };
struct coreapi__saveCPRResponse { coreapi__NamedID *returnCode; coreapi__Query *queryHash; };
struct coreapi__getCPRInfoResponse
{
    coreapi__NamedID *returnCode;
    coreapi__NamedID *product;
    int numberOfPages;
    int numberOfPageGroups;
    int coverType;
    coreapi__NamedID *style;
    int price;
    char *currency;
};
struct coreapi__renderPageGroupResponse
{ coreapi__NamedID *returnCode; coreapi__Query *queryHash; char *caption; int numberOfPages; };
struct coreapi__applyResourceToPageResponse
{ coreapi__NamedID *returnCode; coreapi__Query *queryHash; coreapi__ArrayOfPageGroupID *modifiedPageGroups; };
struct coreapi__applyResourceAtPosResponse
{ coreapi__NamedID *returnCode; coreapi__Query *queryHash; coreapi__ArrayOfPageGroupID *modifiedPageGroups; };
struct coreapi__undoResponse { coreapi__NamedID *returnCode; coreapi__ArrayOfPageGroupID *modifiedPageGroups; };
struct coreapi__redoResponse { coreapi__NamedID *returnCode; coreapi__ArrayOfPageGroupID *modifiedPageGroups; };

// ---- operations -------------------------------------------------------------------------------

int coreapi__openSession(int protocolVersion, char *keyaccount, char *language,
                         struct coreapi__openSessionResponse &response);
int coreapi__closeSession(char *mode, struct coreapi__closeSessionResponse &response);
int coreapi__ping(int number, struct coreapi__pingResponse &response);
int coreapi__getProductIDsForPagesVariation(int productID,
                                            struct coreapi__getProductIDsForPagesVariationResponse &response);
int coreapi__getResources(char *type, char *pagegrouptype, struct coreapi__getResourcesResponse &response);
int coreapi__newCPR(coreapi__ArrayOfAnswer *answerHash, char *pathAndName, int productID, char *title,
                    char *pathToFiles, char *coverFile, char *backFile, char *sortStrategy,
                    char *coverText, char *style, struct coreapi__newCPRResponse &response);
int coreapi__loadCPR(coreapi__ArrayOfAnswer *answerHash, char *pathAndName,
                     struct coreapi__loadCPRResponse &response);
int coreapi__saveCPR(coreapi__ArrayOfAnswer *answerHash, char *pathAndName,
                     struct coreapi__saveCPRResponse &response);
int coreapi__getCPRInfo(struct coreapi__getCPRInfoResponse &response);
int coreapi__renderPageGroup(coreapi__ArrayOfAnswer *answerHash, int pageGroupID, int pageOnPageGroupID,
                             int jpegQuality, int maxWidth, int maxHeight, int type, bool showEditHints,
                             char *targetFilePathAndName, struct coreapi__renderPageGroupResponse &response);
int coreapi__applyResourceToPage(coreapi__ArrayOfAnswer *answerHash, int pageGroupID, int pageOnPageGroupID,
                                 char *resourceType, char *resourceCategory, char *resourceName,
                                 char *resourceMainWorkingPathSubdir,
                                 struct coreapi__applyResourceToPageResponse &response);
int coreapi__applyResourceAtPos(coreapi__ArrayOfAnswer *answerHash, int pageGroupID,
                                coreapi__pixelPosition *pixelPosition, coreapi__ResourceID *resourceID,
                                struct coreapi__applyResourceAtPosResponse &response);
int coreapi__undo(struct coreapi__undoResponse &response);
int coreapi__redo(struct coreapi__redoResponse &response);
