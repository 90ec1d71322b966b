// Request skeleton of the benchmark's echo service, with its one operation.
#include "echoServer.cpp"

int echo::echo__ping(struct soap*, int number, struct echo__pingResponse& response)
{
    response.numberPlusOne = number + 1;
    return SOAP_OK;
}
