// Call stubs of the core API for the tests.
#include "stdsoap2.h"

#include "coreapiClient.cpp"
