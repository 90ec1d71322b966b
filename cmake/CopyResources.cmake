# Copies the installed configuration of the demo lab into the application folder; QT_DE, when
# given, is Qt's German translation, installed as "international/qt_de.qm".
if(EXISTS "${SRC}")
  file(COPY "${SRC}/" DESTINATION "${DST}")
endif()
if(QT_DE AND EXISTS "${QT_DE}")
  file(MAKE_DIRECTORY "${DST}/international")
  file(COPY_FILE "${QT_DE}" "${DST}/international/qt_de.qm" ONLY_IF_DIFFERENT)
endif()
