/*
 * Adjusts the gSOAP runtime's behaviour in writing and sizing arrays, reading faults, matching
 * member names and checking request text. The helpers work on the state in the soap context, and
 * those that peek at an element restore its error value. The text check is a byte-by-byte state
 * machine that keeps its state between pieces, so a sequence split over two receives is still
 * judged whole.
 */
#include "KpSoapRules.h"

#include "stdsoap2.h"

#include <algorithm>
#include <cctype>
#include <cstring>

int kp_soap_array_begin_out(struct soap* soap, const char* tag, int id, const char* arrayType)
{
    if (!arrayType || !*arrayType || soap->version != 1)
        return soap_array_begin_out(soap, tag, id, arrayType, nullptr);
    if (soap_element(soap, tag, id, "SOAP-ENC:Array") || soap_attribute(soap, "SOAP-ENC:arrayType", arrayType))
        return soap->error;
    return soap_element_start_end_out(soap, nullptr);
}

bool kp_soap_sized_array(struct soap* soap)
{
    if (!*soap->arraySize)
        return false;
    int size = 0;
    int offsets[1] = { 0 };
    soap_getsizes(soap->arraySize, &size, 1);
    const int offset = soap_getoffsets(soap->arrayOffset, &size, offsets, 1);
    // A declared size of 5 with offset 2 is usable; with offset 6 it is not.
    return size >= 0 && size <= SOAP_MAXARRAYSIZE && size >= offset;
}

int kp_soap_recv_fault(struct soap* soap)
{
    // Kept first, because soap_recv_fault changes soap->error. A tag mismatch followed by status
    // 200 becomes SOAP_TAG_MISMATCH, while a 500 is returned as it is.
    const int before = soap->error;
    const int rc = soap_recv_fault(soap, 0);
    if ((before == SOAP_TAG_MISMATCH || before == SOAP_NO_TAG) && rc == soap->status && rc >= 200 && rc < 300)
        return soap->error = SOAP_TAG_MISMATCH;
    return rc;
}

void kp_soap_member_tag(struct soap* soap, const char* prefix)
{
    // The peek overwrites soap->error, so the caller's value is put back at the end. The element
    // stays peeked, and the reader that follows sees the shortened name.
    const int error = soap->error;
    if (soap_peek_element(soap) == SOAP_OK) {
        char* colon = std::strchr(soap->tag, ':');
        if (colon && soap_match_tag(soap, soap->tag, prefix) == SOAP_OK)
            std::memmove(soap->tag, colon + 1, std::strlen(colon + 1) + 1);
    }
    soap->error = error;
}

void kp_soap_local_member_tag(struct soap* soap)
{
    const int error = soap->error;
    if (soap_peek_element(soap) == SOAP_OK) {
        char* colon = std::strchr(soap->tag, ':');
        if (colon && soap_match_tag(soap, soap->tag, "SOAP-ENV:") != SOAP_OK)
            std::memmove(soap->tag, colon + 1, std::strlen(colon + 1) + 1);
    }
    soap->error = error;
}

size_t KpSoapTextCheck::accept(const char* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        if (!take(static_cast<unsigned char>(data[i]))) {
            myRefused = true;
            return i;
        }
    }
    return size;
}

bool KpSoapTextCheck::take(unsigned char c)
{
    if (myPart == Headers) {
        if (myHeader.size() < 65536)
            myHeader.push_back(char(c));
        const size_t n = myHeader.size();
        if (n >= 4 && myHeader.compare(n - 4, 4, "\r\n\r\n") == 0) {
            // Only the SOAP text of a POST is checked; uploads (PUT, DIME, MIME) are binary.
            std::string h = myHeader;
            std::transform(h.begin(), h.end(), h.begin(), [](unsigned char x) { return char(std::tolower(x)); });
            const size_t type = h.find("\r\ncontent-type:");
            // The match starts at the line break before the header name, so the search for the
            // line's end begins two characters later.
            const std::string contentType =
                type == std::string::npos ? std::string() : h.substr(type, h.find("\r\n", type + 2) - type);
            myPart = h.compare(0, 5, "post ") == 0 && contentType.find("xml") != std::string::npos
                             && contentType.find("multipart") == std::string::npos
                         ? Body
                         : Binary;
        }
        return true;
    }
    if (myPart == Binary)
        return true;
    if (c == 0)
        return false;
    // Character references: "&#0;", "&#x00;" and the like stand for NUL.
    if (myReference >= 0) {
        if (c == ';') {
            // For "&#x00;" myReference goes 0, 1, 2 while the value stays 0, so the semicolon
            // refuses it; "&#;" is still at 0 and passes.
            const bool nul = myReference > 0 && myReferenceValue == 0;
            myReference = -1;
            if (nul)
                return false;
        } else if (myReference == 0 && (c == 'x' || c == 'X')) {
            myReference = 1;
            myHex = true;
        } else if ((c >= '0' && c <= '9') || (myHex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))) {
            const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
            // Capped so that a long run of digits cannot overflow: 4294967296 ends as 0x7fffffff,
            // which is not taken for a NUL.
            myReferenceValue = std::min<std::int64_t>(myReferenceValue * (myHex ? 16 : 10) + digit, 0x7fffffff);
            myReference = 2;
        } else {
            myReference = -1;
        }
    } else if (myAmpersand && c == '#') {
        myReference = 0;
        myReferenceValue = 0;
        myHex = false;
    }
    // Set after the test above, which needs to know whether the byte before this one was the
    // ampersand.
    myAmpersand = c == '&';
    // UTF-8: no stray or missing continuation bytes, no overlong forms, no surrogates, nothing
    // above U+10FFFF.
    if (myNeed > 0) {
        if ((c & 0xc0) != 0x80)
            return false;
        myCode = (myCode << 6) | (c & 0x3f);
        if (--myNeed == 0) {
            // Indexed by length minus one. C3 A9 gives 0xE9, at least 0x80, and passes; C0 80
            // gives 0 and is refused as overlong.
            static const std::uint32_t smallest[] = { 0, 0x80, 0x800, 0x10000 };
            if (myCode < smallest[myLength - 1] || myCode > 0x10ffff || (myCode >= 0xd800 && myCode <= 0xdfff))
                return false;
        }
        return true;
    }
    if (c < 0x80)
        return true;
    if ((c & 0xe0) == 0xc0) {
        myNeed = 1;
        myCode = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
        myNeed = 2;
        myCode = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
        myNeed = 3;
        myCode = c & 0x07;
    } else {
        return false;
    }
    myLength = myNeed + 1;
    return true;
}

int kp_soap_text_fault(struct soap* soap)
{
    // The rest of the refused request is left unread, so the connection cannot carry another one.
    soap->keep_alive = 0;
    return soap_sender_fault(soap, "Text is not valid UTF-8 or holds a NUL character",
                             "Der Text ist kein g\xc3\xbcltiges UTF-8 oder enth\xc3\xa4lt ein NUL-Zeichen");
}
