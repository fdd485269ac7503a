#include "app/OrvellaApp.h"
#include "platform/linux/LinuxPlatform.h"

int main(int argc, char **argv)
{
    return orvella::OrvellaApp::run(argc, argv, orvella::makeLinuxPlatform);
}
