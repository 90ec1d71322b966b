// Server skeleton of the account-service binding (used by the demo server only).
#include "sileServer.cpp"
