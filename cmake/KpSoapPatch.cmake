# Helpers of the post-generation steps of the SOAP bindings (varn/patch-binding.cmake,
# main/sile/patch-binding.cmake).  Each step fails the build when the generated text it expects
# is not there, so a changed code generator cannot slip through unpatched.  Running a step
# twice changes nothing.

# Replaces the one expected text `old` of the file by `new`.
function(kp_patch file old new)
  file(READ "${file}" text)
  string(FIND "${text}" "${new}" done)
  if(NOT done EQUAL -1)
    return()
  endif()
  string(FIND "${text}" "${old}" pos)
  if(pos EQUAL -1)
    message(FATAL_ERROR "patch-binding: expected text not found in ${file}; the code generator changed:\n${old}")
  endif()
  string(REPLACE "${old}" "${new}" text "${text}")
  file(WRITE "${file}" "${text}")
endfunction()

# Replaces every occurrence of `old` by `new`; there must be exactly `count` of them.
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

# The call stubs of the client file read the answer element by its name
# (<prefix>:<operation>Response), not any element that stands in the Body; `count` stubs.
function(kp_patch_answer_readers file prefix count)
  file(READ "${file}" client)
  string(FIND "${client}" "&result, \"${prefix}:" done)
  if(NOT done EQUAL -1)
    return()
  endif()
  string(REGEX MATCHALL "soap_get_${prefix}__[A-Za-z]+\\(soap, &result, \"\", NULL\\)" found "${client}")
  list(LENGTH found n)
  if(NOT n EQUAL count)
    message(FATAL_ERROR "patch-binding: expected ${count} answer readers in ${file}, found ${n}")
  endif()
  string(REGEX REPLACE "soap_get_${prefix}__([A-Za-z]+)\\(soap, &result, \"\", NULL\\)"
         "soap_get_${prefix}__\\1(soap, &result, \"${prefix}:\\1\", NULL)" client "${client}")
  file(WRITE "${file}" "${client}")
endfunction()
