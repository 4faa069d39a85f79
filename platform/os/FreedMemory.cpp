/*
 * Gives freed heap pages back under glibc; elsewhere the function is empty.
 */
#include "platform/os/Os.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace engine {

void releaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace engine
