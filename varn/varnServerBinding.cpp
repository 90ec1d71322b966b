// Server skeleton of the order-server binding (used by the demo order server only).
#include "varnServer.cpp"
