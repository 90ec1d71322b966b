# Build helpers shared by the core libraries and the tests.

set(KP_PCH_HEADERS
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QMap>
  <QtCore/QHash> <QtCore/QVariant> <QtCore/QDebug> <QtCore/QFile> <QtCore/QDir>
  <QtCore/QFileInfo> <QtCore/QSettings> <QtCore/QPointer> <QtCore/QMutex>
  <QtXml/QDomDocument> <QtGui/QImage> <QtGui/QPixmap> <QtWidgets/QWidget>
  <QtWidgets/QDialog> <QtWidgets/QLabel> <QtWidgets/QPushButton>)

# kp_core_library(<name> ROOTS <dir>... [EXCLUDE_DIRS <dir>...] [ENTRY_PATTERN <regex>])
# A static (PIC) library of every source below the roots.  Files matching ENTRY_PATTERN are
# left out (they belong to the plug-in module around the library).  Every folder holding a
# header is on the include path, so headers are included by their plain name.
function(kp_core_library name)
  cmake_parse_arguments(A "" "ENTRY_PATTERN" "ROOTS;EXCLUDE_DIRS" ${ARGN})
  set(globs)
  foreach(root ${A_ROOTS})
    list(APPEND globs "${CMAKE_SOURCE_DIR}/${root}/*.cpp" "${CMAKE_SOURCE_DIR}/${root}/*.h"
                      "${CMAKE_SOURCE_DIR}/${root}/*.qrc")
  endforeach()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${globs})
  foreach(ex ${A_EXCLUDE_DIRS})
    list(FILTER files EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${ex}/")
  endforeach()
  if(A_ENTRY_PATTERN)
    list(FILTER files EXCLUDE REGEX "${A_ENTRY_PATTERN}")
  endif()
  set(incdirs "${CMAKE_SOURCE_DIR}" "${KP_GEN_DIR}")
  foreach(f ${files})
    if(f MATCHES "\\.h$")
      get_filename_component(d "${f}" DIRECTORY)
      list(APPEND incdirs "${d}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES incdirs)
  set(stub "${CMAKE_BINARY_DIR}/${name}_anchor.cpp")
  if(NOT EXISTS "${stub}")
    file(WRITE "${stub}" "// keeps the library non-empty\nnamespace { int kpAnchor = 0; }\n")
  endif()
  add_library(${name} STATIC ${files} "${stub}")
  target_include_directories(${name} PUBLIC ${incdirs})
  target_link_libraries(${name} PUBLIC kp_deps)
  target_precompile_headers(${name} PRIVATE ${KP_PCH_HEADERS})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden)
endfunction()

# kp_add_test(<name> SOURCES <file>... LIBS <target>...)
# One Qt Test executable run by CTest in its own temporary home, offscreen.
function(kp_add_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} Qt6::Test)
  target_compile_definitions(${name} PRIVATE
    KP_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KP_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    KP_APP_DIR="${KP_APP_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  add_test(NAME ${name} COMMAND "${CMAKE_SOURCE_DIR}/cmake/run-test.sh" "$<TARGET_FILE:${name}>")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# kp_soap_binding(<name> DEFINITION <header> PATCH <script> COMMENT <text>)
# A SOAP binding generated at build time from the service definition (in the calling folder)
# into ${KP_GEN_DIR}/<name>, in the C++ namespace <name> (soapcpp2 -n -p<name> -q<name>), then
# adjusted by the patch script (cmake -DDIR=<generated folder> -P <script>).  Two libraries:
# kp_<name> from <name>Binding.cpp (serializers, client stubs, namespace table <name>_namespaces,
# on the shared envelope module kp_soapenv) and kp_<name>_server from <name>ServerBinding.cpp
# (the server skeleton, for the demo servers).  Generated files are never part of the sources.
function(kp_soap_binding name)
  cmake_parse_arguments(A "" "DEFINITION;PATCH;COMMENT" "" ${ARGN})
  set(gen "${KP_GEN_DIR}/${name}")
  file(MAKE_DIRECTORY "${gen}")
  set(out "${gen}/${name}C.cpp" "${gen}/${name}Client.cpp" "${gen}/${name}Server.cpp"
          "${gen}/${name}H.h" "${gen}/${name}Stub.h" "${gen}/${name}.nsmap")
  add_custom_command(OUTPUT ${out}
    COMMAND ${SOAPCPP2} -L -x -w -n -p${name} -q${name} -d "${gen}"
            "${CMAKE_CURRENT_SOURCE_DIR}/${A_DEFINITION}" > soapcpp2.log 2>&1
    COMMAND ${CMAKE_COMMAND} -DDIR=${gen} -P "${CMAKE_CURRENT_SOURCE_DIR}/${A_PATCH}"
    DEPENDS ${A_DEFINITION} ${A_PATCH} "${CMAKE_SOURCE_DIR}/cmake/KpSoapPatch.cmake"
    WORKING_DIRECTORY "${gen}"
    COMMENT "${A_COMMENT}"
    VERBATIM)
  set_source_files_properties(${out} PROPERTIES HEADER_FILE_ONLY ON GENERATED ON)

  add_library(kp_${name} STATIC ${name}Binding.cpp ${out})
  target_include_directories(kp_${name} PUBLIC "${gen}")
  target_compile_definitions(kp_${name} PUBLIC WITH_NOGLOBAL)
  target_link_libraries(kp_${name} PUBLIC kp_soapenv)
  set_target_properties(kp_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
  target_compile_options(kp_${name} PRIVATE -O0 -g0 -w)

  add_library(kp_${name}_server STATIC ${name}ServerBinding.cpp)
  add_dependencies(kp_${name}_server kp_${name})
  target_link_libraries(kp_${name}_server PUBLIC kp_${name})
  target_compile_options(kp_${name}_server PRIVATE -O0 -g0 -w)
  set_target_properties(kp_${name}_server PROPERTIES AUTOMOC OFF)
endfunction()
