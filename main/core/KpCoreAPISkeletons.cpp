// The request skeletons of the core API (generated from main/coreapi/coreapi.h), compiled with
// the operation bodies they call.
#include "coreapiServer.cpp"
