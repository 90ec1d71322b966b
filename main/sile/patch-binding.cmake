# Post-generation step of the account-service binding (run by the build after soapcpp2).
#
# - The call stubs read the answer element by its name (zeffsile:<operation>Response), not any
#   element that stands in the Body; anything else is a tag mismatch or a SOAP Fault.
# - A null SOAPAction goes out as the empty action ("" in the header), like every action of the
#   service; the runtime alone would leave the header out.
# - An array whose pointer to the items is null is absent: nothing is written for it.
# - An answer's array whose declared size is above the runtime's array limit (or below its
#   offset) is read as an array without size, item by item to its end (kp_sile_sized_array).
# - SOAP-encoded arrays go out with xsi:type="SOAP-ENC:Array" before their SOAP-ENC:arrayType
#   (kp_sile_array_begin_out, sileBinding.cpp); the runtime alone leaves the type out.
# - An answer that holds neither the expected answer element nor a Fault fails with a tag
#   mismatch (kp_sile_recv_fault), not with the HTTP status of the answer.
# - The account service's documents use the 2001 schema namespace only: the table keeps no
#   pattern for other schema years on the xsd prefix.
# Usage: cmake -DDIR=<folder of the generated files> -P patch-binding.cmake

if(NOT DIR)
  message(FATAL_ERROR "patch-binding: DIR not given")
endif()

file(READ "${DIR}/sile.nsmap" nsmap)
set(_xsd_any "\"http://www.w3.org/2001/XMLSchema\", \"http://www.w3.org/*/XMLSchema\", NULL")
string(FIND "${nsmap}" "${_xsd_any}" pos)
if(NOT pos EQUAL -1)
  string(REPLACE "${_xsd_any}" "\"http://www.w3.org/2001/XMLSchema\", NULL, NULL" nsmap "${nsmap}")
  file(WRITE "${DIR}/sile.nsmap" "${nsmap}")
endif()

function(kp_patch_all file old new count)
  file(READ "${file}" text)
  string(FIND "${text}" "${new}" done)
  if(NOT done EQUAL -1)
    return()
  endif()
  set(n 0)
  set(rest "${text}")
  string(LENGTH "${old}" oldlen)
  string(FIND "${rest}" "${old}" pos)
  while(NOT pos EQUAL -1)
    math(EXPR n "${n} + 1")
    math(EXPR pos "${pos} + ${oldlen}")
    string(SUBSTRING "${rest}" ${pos} -1 rest)
    string(FIND "${rest}" "${old}" pos)
  endwhile()
  if(NOT n EQUAL count)
    message(FATAL_ERROR "patch-binding: expected ${count} times '${old}' in ${file}, found ${n}; the code generator changed")
  endif()
  string(REPLACE "${old}" "${new}" text "${text}")
  file(WRITE "${file}" "${text}")
endfunction()

kp_patch_all("${DIR}/sileC.cpp" "soap_array_begin_out(soap, tag, id, t, NULL)"
             "kp_sile_array_begin_out(soap, tag, id, t)" 3)
kp_patch_all("${DIR}/sileC.cpp" "\tint i, n = a->__size;\n\tchar *t = a->__ptr ?"
             "\tint i, n = a->__size;\n\tif (!a->__ptr)\n\t\treturn SOAP_OK; /* absent */\n\tchar *t = a->__ptr ?" 3)
kp_patch_all("${DIR}/sileClient.cpp" "\t\tsoap_endpoint = \"https://localhost/cgi-bin/SOAPer\";\n"
             "\t\tsoap_endpoint = \"https://localhost/cgi-bin/SOAPer\";\n\tif (soap_action == NULL)\n\t\tsoap_action = \"\";\n" 20)
kp_patch_all("${DIR}/sileC.cpp" "\t\tif (*soap->arraySize)\n" "\t\tif (kp_sile_sized_array(soap))\n" 3)
kp_patch_all("${DIR}/sileClient.cpp" "return soap_recv_fault(soap, 0);" "return kp_sile_recv_fault(soap);" 20)

file(READ "${DIR}/sileClient.cpp" client)
string(FIND "${client}" "&result, \"zeffsile:" done)
if(done EQUAL -1)
  string(REGEX MATCHALL "soap_get_zeffsile__[A-Za-z]+\\(soap, &result, \"\", NULL\\)" found "${client}")
  list(LENGTH found count)
  if(NOT count EQUAL 20)
    message(FATAL_ERROR "patch-binding: expected 20 answer readers in sileClient.cpp, found ${count}")
  endif()
  string(REGEX REPLACE "soap_get_zeffsile__([A-Za-z]+)\\(soap, &result, \"\", NULL\\)"
         "soap_get_zeffsile__\\1(soap, &result, \"zeffsile:\\1\", NULL)" client "${client}")
  file(WRITE "${DIR}/sileClient.cpp" "${client}")
endif()
