#include "app/OrvellaApp.h"
#include "platform/MakePlatform.h"

int main(int argc, char **argv)
{
    return orvella::OrvellaApp::run(argc, argv, orvella::makePlatform);
}
