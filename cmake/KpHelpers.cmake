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

# Test programs.  Every test keeps its CTest entry and its program path
# (build/tests/<area>_<tst file name>), started in its own temporary home, offscreen.
#
# kp_add_test(<name> SOURCES <file>... LIBS <target>...)
# One Qt Test executable of its own.  Its QTEST_MAIN line registers the test as in a grouped
# program, and the shared main() runs it; a test with a main() of its own keeps that one.
function(kp_add_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _kp_test_target(${name} ${A_LIBS})
  set(registers FALSE)
  foreach(f ${A_SOURCES})
    if(f MATCHES "(^|/)tst_[^/]*\\.cpp$")
      if(NOT IS_ABSOLUTE "${f}")
        set(f "${CMAKE_CURRENT_SOURCE_DIR}/${f}")
      endif()
      _kp_has_test_main("${f}" has)
      if(has)
        set(registers TRUE)
      endif()
    endif()
  endforeach()
  if(registers)
    target_link_libraries(${name} PRIVATE kp_test_main)
  endif()
  _kp_register_test(${name} "$<TARGET_FILE:${name}>")
endfunction()

# Whether the test source <file> ends with a QTEST_MAIN / QTEST_GUILESS_MAIN /
# QTEST_APPLESS_MAIN line (read when CMake configures).
function(_kp_has_test_main file var)
  file(STRINGS "${file}" lines REGEX "^[ \t]*QTEST_(GUILESS_|APPLESS_)?MAIN[ \t]*\\(")
  if(lines)
    set(${var} TRUE PARENT_SCOPE)
  else()
    set(${var} FALSE PARENT_SCOPE)
  endif()
endfunction()

set(KP_TEST_MAIN_DIR "${CMAKE_CURRENT_LIST_DIR}/testmain")

# kp_add_test_group(<program> PREFIX <prefix> TESTS <tst file>... [SOURCES <file>...]
#                   LIBS <target>... [TARGETS_VAR <var>])
# All tests of one area linked into one program, so that the area's helpers are compiled once
# and the area has one moc step and one link.  Each QTEST_MAIN(...) line registers its test
# (testmain/KpTestRegistry.h, included before every source through the shared precompiled
# header); build/tests/<prefix><tst file name> is a hard link to the program and runs that one
# test, with the same arguments as a program of its own, and is its own CTest entry.  The name
# <prefix><tst file name> is also a build target (it builds the program).
# A tst file with a main() of its own (no QTEST_*MAIN line) stays a program of its own.
# TARGETS_VAR receives every executable made, for the caller's include folders and definitions.
function(kp_add_test_group program)
  cmake_parse_arguments(A "" "PREFIX;TARGETS_VAR" "TESTS;SOURCES;LIBS" ${ARGN})
  set(grouped)
  set(names)
  set(targets)
  foreach(t ${A_TESTS})
    get_filename_component(tname "${t}" NAME_WE)
    _kp_has_test_main("${t}" _has_main)
    if(_has_main)
      list(APPEND grouped "${t}")
      list(APPEND names "${A_PREFIX}${tname}")
    else()
      kp_add_test(${A_PREFIX}${tname} SOURCES "${t}" ${A_SOURCES} LIBS ${A_LIBS})
      list(APPEND targets ${A_PREFIX}${tname})
    endif()
  endforeach()
  if(grouped)
    add_executable(${program} ${grouped} ${A_SOURCES})
    _kp_test_target(${program} ${A_LIBS})
    target_link_libraries(${program} PRIVATE kp_test_main)
    list(APPEND targets ${program})
    set(links)
    foreach(name ${names})
      list(APPEND links COMMAND ln -f "$<TARGET_FILE:${program}>" "$<TARGET_FILE_DIR:${program}>/${name}")
      _kp_register_test(${name} "$<TARGET_FILE_DIR:${program}>/${name}")
      add_custom_target(${name})
      add_dependencies(${name} ${program})
    endforeach()
    # Tests with the same helper class in the global namespace would share one of the two
    # definitions silently: the check names them and stops the build.
    add_custom_command(TARGET ${program} POST_BUILD ${links}
      COMMAND sh "${KP_TEST_MAIN_DIR}/check-test-odr.sh" "$<TARGET_OBJECTS:${program}>"
      COMMAND_EXPAND_LISTS VERBATIM)
  endif()
  if(A_TARGETS_VAR)
    set(${A_TARGETS_VAR} ${targets} PARENT_SCOPE)
  endif()
endfunction()

# What every test executable has: Qt Test, the source, fixture and application folders, the
# shared precompiled header and the output folder build/tests.
function(_kp_test_target target)
  target_link_libraries(${target} PRIVATE ${ARGN} Qt6::Test)
  _kp_test_flags(${target})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  _kp_test_pch(${target} ${ARGN})
endfunction()

# The definitions and options of every test source, and so of the precompiled headers the tests
# reuse (a header is only used with the definitions it was built with).
function(_kp_test_flags target)
  target_compile_definitions(${target} PRIVATE
    KP_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KP_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    KP_APP_DIR="${KP_APP_DIR}")
  # Qt Test names each target's build and source folders for QFINDTESTDATA (which no test uses);
  # left out, tests in every folder share the precompiled headers.
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
endfunction()

# Tests on the editor library share one precompiled header, tests on the host library another,
# each built once (a header is only used with the same Qt modules it was built with); tests on
# less (the SOAP bindings alone, the launcher) include the test registry without one.
function(_kp_test_pch target)
  set(libs ${ARGN})
  set(pch "")
  if("kpfun_core" IN_LIST libs OR "kpfun_testsupport" IN_LIST libs)
    set(pch kp_test_pch_editor)
  elseif("kplumora_core" IN_LIST libs OR "kp_testsupport" IN_LIST libs)
    set(pch kp_test_pch_host)
  endif()
  if(pch AND TARGET ${pch})
    target_precompile_headers(${target} REUSE_FROM ${pch})
  else()
    # A header of their own would cost more than it saves for these few sources.
    target_compile_options(${target} PRIVATE
      "SHELL:-include ${KP_TEST_MAIN_DIR}/KpTestRegistry.h")
  endif()
endfunction()

function(_kp_register_test name program)
  add_test(NAME ${name} COMMAND "${CMAKE_SOURCE_DIR}/cmake/run-test.sh" "${program}")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# The shared part of the test programs: main() of the grouped programs and the precompiled
# header of the tests on the host and editor libraries (Qt, Qt Test, the test registry).
function(kp_test_common)
  add_library(kp_test_main OBJECT "${KP_TEST_MAIN_DIR}/KpTestMain.cpp")
  set_target_properties(kp_test_main PROPERTIES AUTOMOC OFF)
  set(pch_src "${CMAKE_BINARY_DIR}/kp_test_pch.cpp")
  if(NOT EXISTS "${pch_src}")
    file(WRITE "${pch_src}" "// the precompiled headers of the tests are built with this file\n")
  endif()
  # The same libraries (and so the same definitions) as the tests that use each header.
  foreach(kind host editor)
    if(kind STREQUAL "host")
      set(libs kplumora_core kp_testsupport)
    else()
      set(libs kpfun_core kpfun_testsupport)
    endif()
    add_library(kp_test_pch_${kind} OBJECT "${pch_src}")
    target_link_libraries(kp_test_pch_${kind} PRIVATE ${libs} Qt6::Test)
    _kp_test_flags(kp_test_pch_${kind})
    set_target_properties(kp_test_pch_${kind} PROPERTIES AUTOMOC OFF)
    target_precompile_headers(kp_test_pch_${kind} PRIVATE ${KP_PCH_HEADERS} <QtTest/QtTest>
      <QtWidgets/QtWidgets> "${KP_TEST_MAIN_DIR}/KpTestRegistry.h")
  endforeach()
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
