// coreapi_client --port N <operation> [arguments]
// Calls one operation of the core API of a program started with "-d N" on this computer and
// prints the reply.  Operations: ping <number>, openSession <protocol version>,
// getProductIDsForPagesVariation <product ID>, newCPR <path> <product ID> <picture folder>
// [title], loadCPR <path>, getCPRInfo, undo, redo, closeSession [mode].

#include "stdsoap2.h"
#include "coreapiH.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Makes one SOAP call per run to a server on the loopback address and prints the reply as plain
// text lines. The main function picks the call by comparing the operation word branch by branch,
// turns the command-line words into arguments and hands the generated call a response struct to
// fill; small helpers print the return code and the page groups. The branches share one soap
// context and one result code, so fault printing and cleanup stand once at the end. The exit code
// is 0 when the call went through, 1 when it failed and 2 for a wrong command line.
extern SOAP_NMAC struct Namespace coreapi_namespaces[];

namespace {

// Turns a null string into an empty one, because printf must not get a null pointer for %s and
// string fields of a reply may be null.
const char* str(const char* s)
{
    return s ? s : "";
}

void printCode(coreapi::coreapi__NamedID* rc)
{
    std::printf("returnCode %s %s\n", rc ? str(rc->ID) : "?", rc ? str(rc->name) : "");
}

void printGroups(coreapi::coreapi__ArrayOfPageGroupID* groups)
{
    std::printf("modifiedPageGroups");
    // The null test is part of the loop condition, so a reply without the array still prints the
    // bare word and the line end.
    for (int i = 0; groups && i < groups->__sizeitem; ++i)
        std::printf(" %d", groups->item[i]);
    std::printf("\n");
}

int usage()
{
    std::fprintf(stderr, "usage: coreapi_client --port N ping NUMBER | openSession VERSION | "
                         "getProductIDsForPagesVariation ID | newCPR PATH ID PICTURES [TITLE] | "
                         "loadCPR PATH | getCPRInfo | undo | redo | closeSession [MODE]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Program name, "--port", the number and the operation make four words, so argv[3] may be read
    // below without a further test.
    if (argc < 4 || std::strcmp(argv[1], "--port") != 0)
        return usage();
    const int port = std::atoi(argv[2]);
    const std::string operation = argv[3];
    // Stays null when no word follows the operation. The branches that need it test it in their
    // condition, so "ping" without a number falls through to the usage text instead of calling the
    // server.
    const char* argument = argc > 4 ? argv[4] : nullptr;
    const std::string endpoint = "http://127.0.0.1:" + std::to_string(port) + "/COREAPIServer";

    struct soap* soap = soap_new1(SOAP_C_UTFSTRING);
    soap_set_namespaces(soap, coreapi_namespaces);
    const char* ep = endpoint.c_str();
    int rc = SOAP_OK;
    if (operation == "ping" && argument) {
        coreapi::coreapi__pingResponse r;
        if ((rc = coreapi::soap_call_coreapi__ping(soap, ep, nullptr, std::atoi(argument), r)) == SOAP_OK)
            std::printf("%d\n", r.numberPlusOne);
    } else if (operation == "openSession" && argument) {
        coreapi::coreapi__openSessionResponse r;
        if ((rc = coreapi::soap_call_coreapi__openSession(soap, ep, nullptr, std::atoi(argument), nullptr,
                                                          nullptr, r)) == SOAP_OK) {
            printCode(r.returnCode);
            std::printf("port %d\n", r.port);
        }
    } else if (operation == "getProductIDsForPagesVariation" && argument) {
        coreapi::coreapi__getProductIDsForPagesVariationResponse r;
        if ((rc = coreapi::soap_call_coreapi__getProductIDsForPagesVariation(soap, ep, nullptr,
                                                                             std::atoi(argument), r)) == SOAP_OK) {
            printCode(r.returnCode);
            for (int i = 0; r.products && i < r.products->__sizeitem; ++i)
                std::printf("pages %d product %d price %d\n", r.products->item[i]->numberOfPages,
                            r.products->item[i]->productID, r.products->item[i]->price);
        }
    } else if (operation == "newCPR" && argc > 6) {
        coreapi::coreapi__newCPRResponse r;
        // The copy gives the call a writable buffer through &title[0] and must live until the call
        // returns. A missing or empty title is sent as null.
        std::string title = argc > 7 ? argv[7] : "";
        if ((rc = coreapi::soap_call_coreapi__newCPR(soap, ep, nullptr, nullptr, argv[4], std::atoi(argv[5]),
                                                     title.empty() ? nullptr : &title[0], argv[6], nullptr,
                                                     nullptr, nullptr, nullptr, nullptr, r)) == SOAP_OK) {
            printCode(r.returnCode);
            printGroups(r.modifiedPageGroups);
        }
    } else if (operation == "loadCPR" && argument) {
        coreapi::coreapi__loadCPRResponse r;
        if ((rc = coreapi::soap_call_coreapi__loadCPR(soap, ep, nullptr, nullptr, argv[4], r)) == SOAP_OK) {
            printCode(r.returnCode);
            printGroups(r.modifiedPageGroups);
        }
    } else if (operation == "getCPRInfo") {
        coreapi::coreapi__getCPRInfoResponse r;
        if ((rc = coreapi::soap_call_coreapi__getCPRInfo(soap, ep, nullptr, r)) == SOAP_OK) {
            printCode(r.returnCode);
            std::printf("product %s %s\npages %d pageGroups %d coverType %d price %d %s\n",
                        r.product ? str(r.product->ID) : "", r.product ? str(r.product->name) : "",
                        r.numberOfPages, r.numberOfPageGroups, r.coverType, r.price, str(r.currency));
        }
    } else if (operation == "undo") {
        coreapi::coreapi__undoResponse r;
        if ((rc = coreapi::soap_call_coreapi__undo(soap, ep, nullptr, r)) == SOAP_OK) {
            printCode(r.returnCode);
            printGroups(r.modifiedPageGroups);
        }
    } else if (operation == "redo") {
        coreapi::coreapi__redoResponse r;
        if ((rc = coreapi::soap_call_coreapi__redo(soap, ep, nullptr, r)) == SOAP_OK) {
            printCode(r.returnCode);
            printGroups(r.modifiedPageGroups);
        }
    } else if (operation == "closeSession") {
        coreapi::coreapi__closeSessionResponse r;
        if ((rc = coreapi::soap_call_coreapi__closeSession(soap, ep, nullptr, const_cast<char*>(argument), r)) == SOAP_OK)
            printCode(r.returnCode);
    } else {
        // Reached for an unknown operation or one without its arguments. No call was made, so
        // freeing the context is enough.
        soap_free(soap);
        return usage();
    }
    // The fault text is held by the context, so it is printed before the cleanup below releases
    // it.
    if (rc != SOAP_OK)
        soap_print_fault(soap, stderr);
    // Order matters: first the class instances, then the other data managed by the context, and
    // the context itself last. The reply structs point into this memory and have already left
    // their branches.
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
    return rc == SOAP_OK ? 0 : 1;
}
