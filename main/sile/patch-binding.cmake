# Post-generation step of the account-service binding (run by the build after soapcpp2).
#
# - The call stubs read the answer element by its name (zeffsile:<operation>Response), not any
#   element that stands in the Body; anything else is a tag mismatch or a SOAP Fault.
# - A null SOAPAction goes out as the empty action ("" in the header), like every action of the
#   service; the runtime alone would leave the header out.
# - An array whose pointer to the items is null is absent: nothing is written for it.
# - An answer's array whose declared size is above the runtime's array limit (or below its
#   offset) is read as an array without size, item by item to its end (kp_soap_sized_array).
# - SOAP-encoded arrays go out with xsi:type="SOAP-ENC:Array" before their SOAP-ENC:arrayType
#   (kp_soap_array_begin_out, KpSoapRules); the runtime alone leaves the type out.
# - An answer that holds neither the expected answer element nor a Fault fails with a tag
#   mismatch (kp_soap_recv_fault), not with the HTTP status of the answer.
# - Member elements are matched by their local name whatever their prefix
#   (kp_soap_local_member_tag); an element of the SOAP-ENV namespace is no member.
# - The account service's documents use the 2001 schema namespace only: the table keeps no
#   pattern for other schema years on the xsd prefix.
# Usage: cmake -DDIR=<folder of the generated files> -P patch-binding.cmake

if(NOT DIR)
  message(FATAL_ERROR "patch-binding: DIR not given")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/KpSoapPatch.cmake")

kp_patch("${DIR}/sile.nsmap" "\"http://www.w3.org/2001/XMLSchema\", \"http://www.w3.org/*/XMLSchema\", NULL"
         "\"http://www.w3.org/2001/XMLSchema\", NULL, NULL")

kp_patch_all("${DIR}/sileC.cpp" "\t\tfor (;;)\n\t\t{\tsoap->error = SOAP_TAG_MISMATCH;\n"
             "\t\tfor (;;)\n\t\t{\tkp_soap_local_member_tag(soap);\n\t\t\tsoap->error = SOAP_TAG_MISMATCH;\n" 50)
kp_patch_all("${DIR}/sileC.cpp" "soap_array_begin_out(soap, tag, id, t, NULL)"
             "kp_soap_array_begin_out(soap, tag, id, t)" 3)
kp_patch_all("${DIR}/sileC.cpp" "\tint i, n = a->__size;\n\tchar *t = a->__ptr ?"
             "\tint i, n = a->__size;\n\tif (!a->__ptr)\n\t\treturn SOAP_OK; /* absent */\n\tchar *t = a->__ptr ?" 3)
kp_patch_all("${DIR}/sileClient.cpp" "\t\tsoap_endpoint = \"https://localhost/cgi-bin/SOAPer\";\n"
             "\t\tsoap_endpoint = \"https://localhost/cgi-bin/SOAPer\";\n\tif (soap_action == NULL)\n\t\tsoap_action = \"\";\n" 20)
kp_patch_all("${DIR}/sileC.cpp" "\t\tif (*soap->arraySize)\n" "\t\tif (kp_soap_sized_array(soap))\n" 3)
kp_patch_all("${DIR}/sileClient.cpp" "return soap_recv_fault(soap, 0);" "return kp_soap_recv_fault(soap);" 20)

kp_patch_answer_readers("${DIR}/sileClient.cpp" zeffsile 20)
