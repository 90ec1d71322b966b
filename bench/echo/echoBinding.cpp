// The benchmark's echo service: serializers, call stub and namespace table.
#include "stdsoap2.h"

#include "echoC.cpp"
#include "echoClient.cpp"
#include "echo.nsmap"
