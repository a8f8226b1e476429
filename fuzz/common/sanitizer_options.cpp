// Built into every fuzzer: undefined behaviour ends the run like any other finding (the fuzz build
// would otherwise report it and go on), with the stack that led there.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }
