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
