#ifndef KPSOAPRULES_H
#define KPSOAPRULES_H

// Rules that the generated SOAP bindings of the program (order server, account service) share
// beyond what the gSOAP runtime does by itself.  The post-generation steps of the bindings
// (patch-binding.cmake) put the calls into the generated readers, writers and call stubs.

#include <cstddef>
#include <cstdint>
#include <string>

struct soap;

// Opens a SOAP-encoded array element with xsi:type="SOAP-ENC:Array" and its arrayType, as
// the services' messages carry them (the runtime alone leaves the type out).
int kp_soap_array_begin_out(struct soap* soap, const char* tag, int id, const char* arrayType);

// Whether an incoming array has a usable declared size: at most the runtime's array limit
// and not below its offset.  Otherwise its items are read as they come, to the end of the
// element (the runtime bounds their number).
bool kp_soap_sized_array(struct soap* soap);

// Reads a SOAP Fault in place of the expected answer element.  When the Body holds no Fault
// either, the runtime answers the HTTP status of the message (200); that is a tag mismatch.
int kp_soap_recv_fault(struct soap* soap);

// Looks at the next child element of a structure: a prefix bound to the namespace of
// `prefix` (as "varn:") is taken off its name, so that the member of that name reads it as it
// reads the unprefixed element.  Elements of other namespaces keep their names and are not
// members.
void kp_soap_member_tag(struct soap* soap, const char* prefix);

// Looks at the next child element of a structure: its prefix, whatever namespace it is bound
// to, is taken off its name, so that members are matched by local name.  Elements of the
// SOAP-ENV namespace keep their names (they are no members and stop the reading).
void kp_soap_local_member_tag(struct soap* soap);

// The text of a SOAP request must be UTF-8 without NUL characters (neither as a byte nor as a
// character reference): the runtime would cut a text at a NUL ("demo\0x" would read as "demo")
// and would wait for the rest of a cut multi-byte sequence.  A server's receive callback hands
// each piece of a request to accept() as it arrives (attachments, which are binary, excepted);
// at the first byte that breaks the rule the request ends there, and the server answers it
// with kp_soap_text_fault.
class KpSoapTextCheck
{
public:
    void reset() { *this = KpSoapTextCheck(); }
    bool refused() const { return myRefused; }

    // How many of the bytes may be read.
    size_t accept(const char* data, size_t size);

private:
    bool take(unsigned char c);

    enum Part { Headers, Body, Binary };
    Part myPart = Headers;
    std::string myHeader;
    int myNeed = 0;
    int myLength = 0;
    std::uint32_t myCode = 0;
    bool myAmpersand = false;
    int myReference = -1;   // -1: none; 0: after "&#"; 1: after "&#x"; 2: digits
    bool myHex = false;
    std::int64_t myReferenceValue = 0;
    bool myRefused = false;
};

// Sets the fault that answers a request refused by KpSoapTextCheck; the connection ends after
// it.  Returns the runtime's error for soap_send_fault.
int kp_soap_text_fault(struct soap* soap);

#endif // KPSOAPRULES_H
