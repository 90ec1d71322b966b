// The account service's answers, read by the call stubs of the account-service binding.
#include "KpFuzzTargets.h"

#include "KpSoapCompat.h"
#include "KpSoapTestTransport.h"
#include "sileH.h"

using namespace sile;

namespace KpFuzzTargets {

void feedAccountServiceAnswer(const QByteArray& bytes)
{
    static const char* endpoint = "http://account.test/cgi-bin/SOAPer";
    KpSoapTestTransport transport;
    struct soap* soap = transport.soap();
    KpSoapCompat::prepareAccountServiceContext(soap);
    transport.answer(bytes);
    zeffsile__getUserDataResponse user;
    soap_call_zeffsile__getUserData(soap, endpoint, "", nullptr, nullptr, nullptr, nullptr, nullptr, user);
}

} // namespace KpFuzzTargets
