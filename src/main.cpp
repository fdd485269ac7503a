#include "app/OrvellaApp.h"
#include "platform/MakePlatform.h"

#include <malloc.h>

int main(int argc, char **argv)
{
    // glibc gives every thread that allocates its own malloc arena, up to
    // eight per core, and keeps their freed memory. Each display's player
    // brings a few threads, so every display change left arenas behind and
    // the resident size kept climbing over a long session. Two arenas serve
    // this process's few busy threads as well. Set before any thread exists.
    mallopt(M_ARENA_MAX, 2);
    return orvella::OrvellaApp::run(argc, argv, orvella::makePlatform);
}
