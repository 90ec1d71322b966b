# Copies the installed configuration of the demo lab into the application folder.
if(EXISTS "${SRC}")
  file(COPY "${SRC}/" DESTINATION "${DST}")
endif()
