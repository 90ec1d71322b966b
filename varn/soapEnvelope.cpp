// The one SOAP envelope module of the program: the global header and fault serializers and the
// default namespace table that the gSOAP runtime calls.  Every binding (order server, account
// service, core API) is generated in its own C++ namespace and compiled with WITH_NOGLOBAL, so
// they all share this module.
#include "envC.cpp"
#include "soap.nsmap"
