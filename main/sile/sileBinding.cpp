// The account-service binding as one translation unit: generated serializers, client call
// stubs and the namespace table sile_namespaces.
#include "stdsoap2.h"

// Opens a SOAP-encoded array element with xsi:type="SOAP-ENC:Array" and its arrayType, as the
// account service's messages carry them.
static int kp_sile_array_begin_out(struct soap *soap, const char *tag, int id, const char *arrayType)
{
    if (!arrayType || !*arrayType || soap->version != 1)
        return soap_array_begin_out(soap, tag, id, arrayType, nullptr);
    if (soap_element(soap, tag, id, "SOAP-ENC:Array") || soap_attribute(soap, "SOAP-ENC:arrayType", arrayType))
        return soap->error;
    return soap_element_start_end_out(soap, nullptr);
}

// Whether an incoming array has a usable declared size: at most the runtime's array limit and
// not below its offset.  Otherwise the items are collected as they come.
static bool kp_sile_sized_array(struct soap *soap)
{
    if (!*soap->arraySize)
        return false;
    int size = 0;
    int offsets[1] = { 0 };
    soap_getsizes(soap->arraySize, &size, 1);
    const int offset = soap_getoffsets(soap->arrayOffset, &size, offsets, 1);
    return size >= 0 && size <= SOAP_MAXARRAYSIZE && size >= offset;
}

// Reads a SOAP Fault in place of the expected answer element.  When the Body holds no Fault
// either, the runtime answers the HTTP status of the message (200); that is a tag mismatch.
static int kp_sile_recv_fault(struct soap *soap)
{
    const int before = soap->error;
    const int rc = soap_recv_fault(soap, 0);
    if ((before == SOAP_TAG_MISMATCH || before == SOAP_NO_TAG) && rc == soap->status && rc >= 200 && rc < 300)
        return soap->error = SOAP_TAG_MISMATCH;
    return rc;
}

#include "sileC.cpp"
#include "sileClient.cpp"
#include "sile.nsmap"
