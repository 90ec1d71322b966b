# The echo service's generated code is used as it comes.
