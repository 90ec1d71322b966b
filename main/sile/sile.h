// Service definition of the lab's account service (SILE).
//
// soapcpp2 generates the account-service binding from this file at build time, into the C++
// namespace sile: the five classes, the three SOAP-encoded arrays, the request and answer
// records of the 20 operations, their serializers and the client call stubs
// sile::soap_call_zeffsile__<operation> (the server skeleton is used by the demo server only).
// Names, member orders and element spellings are the wire format of the account service and
// must not be "corrected" (numerPlusOne).
//
// Messages are SOAP 1.1, RPC style with SOAP encoding; every SOAPAction is empty.  There is no
// usable default endpoint: callers always pass the configured address of the account service.

//gsoap zeffsile service name:      ZEFFSILEServer
//gsoap zeffsile service style:     rpc
//gsoap zeffsile service encoding:  encoded
//gsoap zeffsile service namespace: http://localhost/ZEFFSILEServer
//gsoap zeffsile service location:  https://localhost/cgi-bin/SOAPer
//gsoap zeffsile schema namespace:  http://localhost/ZEFFSILEServer

struct ArrayOfParameters;

// ---------------------------------------------------------------------------------------------
// The five classes.

/// Version of the account-service protocol the client speaks; first parameter of every call
/// but ping.
class zeffsile__CallInfo
{ public:
    char *protocolVersion;
    struct soap *soap;
};

/// The end user on whose behalf a call is made.
class zeffsile__ClientIdent
{ public:
    char *remoteAddr;
    char *httpUserAgent;
    char *httpXForwardedFor;
    struct soap *soap;
};

/// One named value of a parameter list.
class zeffsile__Parameter
{ public:
    char *key;
    char *value;
    struct soap *soap;
};

/// One error of an answer, as a token word.
class zeffsile__Error
{ public:
    char *token;
    struct soap *soap;
};

/// One record of a list of records (in the address book: one address).
class zeffsile__ArrayOfArrayOfParameter
{ public:
    struct ArrayOfParameters *arrayOfParameters;
    struct soap *soap;
};

// ---------------------------------------------------------------------------------------------
// The three SOAP-encoded arrays (always written from index 0).

struct ArrayOfErrors
{
    zeffsile__Error **__ptr;
    int __size;
};

struct ArrayOfParameters
{
    zeffsile__Parameter **__ptr;
    int __size;
};

struct ArrayOfArrayOfParameters
{
    zeffsile__ArrayOfArrayOfParameter **__ptr;
    int __size;
};

// ---------------------------------------------------------------------------------------------
// The 20 operations, in service order.

struct zeffsile__authenticateUserResponse
{
    bool loginExists;
    bool passwordCorrect;
    bool hasAccess;
};
int zeffsile__authenticateUser(zeffsile__CallInfo *callInfo, char *login, char *password,
                               struct ArrayOfParameters *inParameters,
                               struct zeffsile__authenticateUserResponse &result);

struct zeffsile__getLoginFromUserDataResponse
{
    char *login;
};
int zeffsile__getLoginFromUserData(zeffsile__CallInfo *callInfo, char *userData,
                                   struct ArrayOfParameters *inParameters,
                                   struct zeffsile__getLoginFromUserDataResponse &result);

struct zeffsile__openSessionResponse
{
    struct ArrayOfErrors *errors;
    struct ArrayOfParameters *outParameters;
};
int zeffsile__openSession(zeffsile__CallInfo *callInfo, struct ArrayOfParameters *inParameters,
                          zeffsile__ClientIdent *client, struct zeffsile__openSessionResponse &result);

struct zeffsile__closeSessionResponse
{
    struct ArrayOfErrors *errors;
    struct ArrayOfParameters *outParameters;
};
int zeffsile__closeSession(zeffsile__CallInfo *callInfo, struct ArrayOfParameters *inParameters,
                           zeffsile__ClientIdent *client, struct zeffsile__closeSessionResponse &result);

struct zeffsile__refreshSessionResponse
{
    struct ArrayOfErrors *errors;
    struct ArrayOfParameters *outParameters;
};
int zeffsile__refreshSession(zeffsile__CallInfo *callInfo, struct ArrayOfParameters *inParameters,
                             zeffsile__ClientIdent *client, struct zeffsile__refreshSessionResponse &result);

struct zeffsile__authorizeSessionResponse
{
    struct ArrayOfErrors *errors;
    struct ArrayOfParameters *outParameters;
};
int zeffsile__authorizeSession(zeffsile__CallInfo *callInfo, struct ArrayOfParameters *inParameters,
                               zeffsile__ClientIdent *client,
                               struct zeffsile__authorizeSessionResponse &result);

struct zeffsile__getSessionStatusResponse
{
    struct ArrayOfErrors *errors;
    struct ArrayOfParameters *outParameters;
};
int zeffsile__getSessionStatus(zeffsile__CallInfo *callInfo, struct ArrayOfParameters *inParameters,
                               zeffsile__ClientIdent *client,
                               struct zeffsile__getSessionStatusResponse &result);

struct zeffsile__prepareInsertUserResponse
{
    struct ArrayOfErrors *errors;
    struct ArrayOfParameters *outParameters;
};
int zeffsile__prepareInsertUser(zeffsile__CallInfo *callInfo, struct ArrayOfParameters *inParameters,
                                struct zeffsile__prepareInsertUserResponse &result);

struct zeffsile__insertUserResponse
{
    struct ArrayOfErrors *errors;
    struct ArrayOfParameters *outParameters;
};
int zeffsile__insertUser(zeffsile__CallInfo *callInfo, struct ArrayOfParameters *inParameters,
                         char *userStatusName, struct zeffsile__insertUserResponse &result);

struct zeffsile__prepareUpdateUserResponse
{
    struct ArrayOfErrors *errors;
    struct ArrayOfParameters *outParameters;
};
int zeffsile__prepareUpdateUser(zeffsile__CallInfo *callInfo, char *login, char *password,
                                struct ArrayOfParameters *inParameters, zeffsile__ClientIdent *client,
                                struct zeffsile__prepareUpdateUserResponse &result);

struct zeffsile__updateUserResponse
{
    struct ArrayOfErrors *errors;
    struct ArrayOfParameters *outParameters;
};
int zeffsile__updateUser(zeffsile__CallInfo *callInfo, char *login, char *password,
                         struct ArrayOfParameters *inParameters, zeffsile__ClientIdent *client,
                         struct zeffsile__updateUserResponse &result);

struct zeffsile__prepareDeleteUserResponse
{
    struct ArrayOfErrors *errors;
    struct ArrayOfParameters *outParameters;
};
int zeffsile__prepareDeleteUser(zeffsile__CallInfo *callInfo, char *login, char *password,
                                struct ArrayOfParameters *inParameters, zeffsile__ClientIdent *client,
                                struct zeffsile__prepareDeleteUserResponse &result);

struct zeffsile__deleteUserResponse
{
    struct ArrayOfErrors *errors;
    struct ArrayOfParameters *outParameters;
};
int zeffsile__deleteUser(zeffsile__CallInfo *callInfo, char *login, char *password,
                         struct ArrayOfParameters *inParameters, zeffsile__ClientIdent *client,
                         struct zeffsile__deleteUserResponse &result);

struct zeffsile__prepareForgotPasswordResponse
{
    struct ArrayOfErrors *errors;
    struct ArrayOfParameters *outParameters;
};
int zeffsile__prepareForgotPassword(zeffsile__CallInfo *callInfo, char *loginOrEmail,
                                    struct ArrayOfParameters *inParameters,
                                    struct zeffsile__prepareForgotPasswordResponse &result);

struct zeffsile__forgotPasswordResponse
{
    struct ArrayOfErrors *errors;
    struct ArrayOfParameters *outParameters;
};
int zeffsile__forgotPassword(zeffsile__CallInfo *callInfo, char *loginOrEmail,
                             struct ArrayOfParameters *inParameters,
                             struct zeffsile__forgotPasswordResponse &result);

struct zeffsile__setPasswordResponse
{
    struct ArrayOfErrors *errors;
    struct ArrayOfParameters *outParameters;
};
int zeffsile__setPassword(zeffsile__CallInfo *callInfo, char *loginOrEmail,
                          struct ArrayOfParameters *inParameters,
                          struct zeffsile__setPasswordResponse &result);

struct zeffsile__getUserDataResponse
{
    struct ArrayOfErrors *errors;
    struct ArrayOfParameters *outParameters;
};
int zeffsile__getUserData(zeffsile__CallInfo *callInfo, char *login, char *password,
                          struct ArrayOfParameters *inParameters, zeffsile__ClientIdent *client,
                          struct zeffsile__getUserDataResponse &result);

struct zeffsile__getAddressbookListResponse
{
    struct ArrayOfErrors *errors;
    struct ArrayOfArrayOfParameters *arrayOfOutParameters;
};
int zeffsile__getAddressbookList(zeffsile__CallInfo *callInfo, char *login, char *password,
                                 struct ArrayOfParameters *inParameters, zeffsile__ClientIdent *client,
                                 struct zeffsile__getAddressbookListResponse &result);

struct zeffsile__useServiceResponse
{
    struct ArrayOfErrors *errors;
    struct ArrayOfParameters *outParameters;
};
int zeffsile__useService(zeffsile__CallInfo *callInfo, char *login, char *password, char *service,
                         struct ArrayOfParameters *inParameters, zeffsile__ClientIdent *client,
                         struct zeffsile__useServiceResponse &result);

struct zeffsile__pingResponse
{
    int numerPlusOne;
};
int zeffsile__ping(int number, struct zeffsile__pingResponse &result);
