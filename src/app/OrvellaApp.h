#pragma once

#include <functional>
#include <memory>

namespace orvella {

struct PlatformServices;

// The application: command line, single instance, the delegate and the event
// loop. The platform set is passed in so that nothing here names a platform.
class OrvellaApp
{
public:
    using PlatformFactory = std::function<std::unique_ptr<PlatformServices>()>;

    static int run(int argc, char **argv, const PlatformFactory &makePlatform);
};

} // namespace orvella
