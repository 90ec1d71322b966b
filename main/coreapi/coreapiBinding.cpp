// The core-API binding as one translation unit: generated serializers and the namespace table
// coreapi_namespaces.  The service only answers: no call stubs here.
#include "stdsoap2.h"

#include "coreapiC.cpp"
#include "coreapi.nsmap"
