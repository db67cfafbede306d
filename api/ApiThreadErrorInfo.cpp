// The host's export behind the error information of interface calls (common/RT_ErrorInfo.h): every
// copy of the runtime in the process, the host's and each server library's, finds it by name and
// so shares one record per thread.
#include "common/RT_ErrorInfo.h"

TThreadErrorInfo* RT_GetThreadErrorInfo() { return &LocalThreadErrorInfo(); }
