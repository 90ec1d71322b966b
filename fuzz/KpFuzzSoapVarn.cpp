// The order server's answers, read by the call stubs of the order-server binding.
#include "KpFuzzTargets.h"

#include "KpSoapCompat.h"
#include "KpSoapTestTransport.h"
#include "varnH.h"

using namespace varn;

namespace KpFuzzTargets {

void feedOrderServerAnswer(const QByteArray& bytes)
{
    static const char* endpoint = "http://order.test/cgi-bin/SOAPqlm";
    KpSoapTestTransport transport;
    struct soap* soap = transport.soap();
    KpSoapCompat::prepareOrderServerContext(soap);

    // A plain answer and the largest one (master data with its arrays and references).
    transport.answer(bytes);
    varn__getVersionInfoResponse version;
    soap_call_varn__getVersionInfo(soap, endpoint, "", nullptr, nullptr, nullptr, nullptr, nullptr, version);
    soap_destroy(soap);
    soap_end(soap);

    transport.answer(bytes);
    varn__getMainDataCombinedResponse masterData;
    soap_default_varn__getMainDataCombinedResponse(soap, &masterData);
    soap_call_varn__getMainDataCombined(soap, endpoint, "", nullptr, nullptr, masterData);
}

} // namespace KpFuzzTargets
