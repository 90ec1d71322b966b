# Post-generation step of the order-server binding (run by the build after soapcpp2).
#
# The order server (and the program's wire contract) reads an empty xsd:int element as 0 and an
# empty xsd:boolean element as false.  The current gSOAP runtime rejects both with SOAP_EMPTY, so
# the generated readers are adjusted here:
#   - soap_s2bool: empty text gives false;
#   - soap_in_int: goes through kp_soap_inint (varnBinding.cpp), which turns SOAP_EMPTY into 0.
# The call stubs read the answer element by its name (varn:<operation>Response, and the
# server's varn:generateReferralVoucherReesponse), not any element that stands in the Body.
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

kp_patch("${DIR}/varn.nsmap"
  "        { \"varn\","
  "        { \"ns\", \"http://tempuri.org/ns.xsd\", NULL, NULL },\n        { \"varn\",")

kp_patch_answer_readers("${DIR}/varnClient.cpp" varn 44)
