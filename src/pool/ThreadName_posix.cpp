/*
 * Names the calling thread through pthread_setname_np on pthread_self().
 */
#include <pthread.h>

#include "pool/ThreadName.h"

namespace dp {

void NameThisThread(const char* name) {
    pthread_setname_np(pthread_self(), name);
}

}  // namespace dp
