// The browser build has no stack walker: a backtrace is empty.
#pragma once
static inline int backtrace(void**, int) { return 0; }
static inline void backtrace_symbols_fd(void* const*, int, int) {}
