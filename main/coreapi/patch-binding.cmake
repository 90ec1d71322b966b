# Post-generation step of the core-API binding (run by the build after soapcpp2).
#
# - The core API's documents use the 2001 schema namespace only: the table keeps no pattern
#   for other schema years on the xsd prefix.
# Usage: cmake -DDIR=<folder of the generated files> -P patch-binding.cmake

if(NOT DIR)
  message(FATAL_ERROR "patch-binding: DIR not given")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/KpSoapPatch.cmake")

kp_patch("${DIR}/coreapi.nsmap" "\"http://www.w3.org/2001/XMLSchema\", \"http://www.w3.org/*/XMLSchema\", NULL"
         "\"http://www.w3.org/2001/XMLSchema\", NULL, NULL")
