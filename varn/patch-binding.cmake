# Post-generation step of the order-server binding (run by the build after soapcpp2).
#
# The order server (and the program's wire contract) reads an empty xsd:int element as 0 and an
# empty xsd:boolean element as false.  The current gSOAP runtime rejects both with SOAP_EMPTY, so
# the generated readers are adjusted here:
#   - soap_s2bool: empty text gives false;
#   - soap_in_int: goes through kp_soap_inint (varnBinding.cpp), which turns SOAP_EMPTY into 0.
# The call stubs read the answer element by its name (varn:<operation>Response, and the
# server's varn:generateReferralVoucherReesponse), not any element that stands in the Body;
# an answer that holds neither that element nor a Fault fails with a tag mismatch
# (kp_soap_recv_fault), not with the HTTP status of the answer.
# A null SOAPAction goes out as the empty action, like every action of the service.
# Member elements are matched by their name with or without a prefix of the order service's
# namespace (kp_soap_member_tag); elements of other namespaces are no members.
# Arrays: one whose pointer to the items is null is absent; SOAP-encoded arrays go out with
# xsi:type="SOAP-ENC:Array" before their SOAP-ENC:arrayType (kp_soap_array_begin_out); an
# answer's array whose declared size is above the runtime's array limit (or below its offset)
# is read as an array without size, item by item to its end (kp_soap_sized_array).
# The namespace table also gets the generator's placeholder prefix "ns" that the order server's
# messages have always declared.
# Usage: cmake -DDIR=<folder of the generated files> -P patch-binding.cmake

if(NOT DIR)
  message(FATAL_ERROR "patch-binding: DIR not given")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/../cmake/KpSoapPatch.cmake")

kp_patch("${DIR}/varnC.cpp"
  "map = soap_code(soap_codes_bool, s);\n\tif (map)\n\t\t*a = (bool)(map->code != 0);\n\telse if (!*s)\n\t\treturn soap->error = SOAP_EMPTY;"
  "map = soap_code(soap_codes_bool, s);\n\tif (map)\n\t\t*a = (bool)(map->code != 0);\n\telse if (!*s)\n\t\t*a = false; /* empty boolean reads as false */")

kp_patch("${DIR}/varnC.cpp"
  "a = soap_inint(soap, tag, a, type, SOAP_TYPE_varn_int);"
  "a = kp_soap_inint(soap, tag, a, type, SOAP_TYPE_varn_int);")

kp_patch_all("${DIR}/varnC.cpp" "\t\tfor (;;)\n\t\t{\tsoap->error = SOAP_TAG_MISMATCH;\n"
             "\t\tfor (;;)\n\t\t{\tkp_soap_member_tag(soap, \"varn:\");\n\t\t\tsoap->error = SOAP_TAG_MISMATCH;\n" 117)
kp_patch_all("${DIR}/varnC.cpp" "soap_array_begin_out(soap, tag, id, t, NULL)"
             "kp_soap_array_begin_out(soap, tag, id, t)" 21)
kp_patch_all("${DIR}/varnC.cpp" "\tint i, n = a->__size;\n\tchar *t = a->__ptr ?"
             "\tint i, n = a->__size;\n\tif (!a->__ptr)\n\t\treturn SOAP_OK; /* absent */\n\tchar *t = a->__ptr ?" 21)
kp_patch_all("${DIR}/varnC.cpp" "\t\tif (*soap->arraySize)\n" "\t\tif (kp_soap_sized_array(soap))\n" 21)

kp_patch_all("${DIR}/varnClient.cpp" "\t\tsoap_endpoint = \"http://127.0.0.1:18080/cgi-bin/SOAPqlm\";\n"
             "\t\tsoap_endpoint = \"http://127.0.0.1:18080/cgi-bin/SOAPqlm\";\n\tif (soap_action == NULL)\n\t\tsoap_action = \"\";\n" 44)
kp_patch_all("${DIR}/varnClient.cpp" "return soap_recv_fault(soap, 0);" "return kp_soap_recv_fault(soap);" 44)

kp_patch("${DIR}/varn.nsmap"
  "        { \"varn\","
  "        { \"ns\", \"http://tempuri.org/ns.xsd\", NULL, NULL },\n        { \"varn\",")

kp_patch_answer_readers("${DIR}/varnClient.cpp" varn 44)
