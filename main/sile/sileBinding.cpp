// The account-service binding as one translation unit: generated serializers, client call
// stubs and the namespace table sile_namespaces.
#include "stdsoap2.h"

#include "KpSoapRules.h"

#include "sileC.cpp"
#include "sileClient.cpp"
#include "sile.nsmap"
