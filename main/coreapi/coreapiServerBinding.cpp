// Request skeletons of the core API, served by KpCoreAPI.
#include "coreapiServer.cpp"
