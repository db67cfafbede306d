// A plain module that tests load and unload.
extern "C" __attribute__((visibility("default"))) int RemovableModuleAnswer() { return 42; }
