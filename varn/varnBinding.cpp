// The order-server binding as one translation unit: generated serializers, client call stubs
// and the namespace table varn_namespaces.
#include "stdsoap2.h"

#include "KpSoapRules.h"

// Reads an xsd:int like the runtime does, but takes an empty element as 0 (the order server
// sends empty numbers; the runtime alone would fail with SOAP_EMPTY).
static int *kp_soap_inint(struct soap *soap, const char *tag, int *p, const char *type, int t)
{
    int *r = soap_inint(soap, tag, p, type, t);
    if (!r && p && soap->error == SOAP_EMPTY) {
        *p = 0;
        soap->error = SOAP_OK;
        return p;
    }
    return r;
}

#include "varnC.cpp"
#include "varnClient.cpp"
#include "varn.nsmap"
