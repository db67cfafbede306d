// A plain module that the tests load and have the client API unload.
extern "C" __attribute__((visibility("default"))) int ApiRemovableAnswer() { return 7; }
