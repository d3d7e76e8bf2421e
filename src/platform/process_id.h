#pragma once
// pid_t, the kernel's process id: the layers' interfaces speak it, and the logic passes it through
// them without a system header of its own.

#include <sys/types.h>
