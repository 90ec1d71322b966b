// A one-operation SOAP service for the core-API benchmark: the bare runtime's round trip that
// the core API's own calls are compared with.

//gsoap echo service name:      EchoServer
//gsoap echo service style:     rpc
//gsoap echo service encoding:  literal
//gsoap echo service namespace: http://localhost/EchoServer
//gsoap echo service location:  http://127.0.0.1/EchoServer
//gsoap echo schema namespace:  http://localhost/EchoServer
//gsoap echo schema form:       unqualified

struct echo__pingResponse { int numberPlusOne; };
int echo__ping(int number, struct echo__pingResponse &response);
