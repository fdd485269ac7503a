/*
 * Interposes sws_setColorspaceDetails. The definition exported here forwards to the next one in
 * the lookup order, and for conversions flagged SWS_BITEXACT it clears the flag and scales the
 * contrast first. SwscaleDim stores the scale as 16.16 fixed point in an atomic read by every
 * conversion, and reports whether the interposition actually took effect.
 */
#include "platform/linux/SwscaleDim.h"

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

using ColorspaceDetails = int (*)(SwsContext *, const int[4], int, const int[4], int, int, int, int);

// 16.16 fixed point, as swscale takes it.
std::atomic<int> keepFixed{1 << 16};

ColorspaceDetails libraryFunction()
{
    // Resolved once, with thread-safe static initialisation. RTLD_NEXT skips this object and finds
    // the definition loaded after it, so null means no other definition is reachable and every
    // call returns -1.
    static const auto function = reinterpret_cast<ColorspaceDetails>(dlsym(RTLD_NEXT, "sws_setColorspaceDetails"));
    return function;
}

} // namespace

// Replaces swscale's for the calls other libraries make (swscale's own calls
// stay inside it). Only a conversion flagged by a dimming player changes.
extern "C" int sws_setColorspaceDetails(SwsContext *context, const int inv_table[4], int srcRange,
                                        const int table[4], int dstRange, int brightness, int contrast,
                                        int saturation)
{
    const ColorspaceDetails original = libraryFunction();
    if (!original)
        return -1;
    int64_t flags = 0;
    // The flag marks a dimming player. It is removed before the conversion is built, so swscale
    // treats it as ordinary. Example: a keep of 0.5 is 32768, so a contrast of 65536 becomes
    // 32768.
    if (context && av_opt_get_int(context, "sws_flags", 0, &flags) >= 0 && (flags & SWS_BITEXACT)) {
        av_opt_set_int(context, "sws_flags", flags & ~int64_t(SWS_BITEXACT), 0);
        contrast = int(std::lround(double(contrast) * keepFixed.load() / 65536.0));
    }
    return original(context, inv_table, srcRange, table, dstRange, brightness, contrast, saturation);
}

namespace orvella {

bool SwscaleDim::available()
{
    // RTLD_DEFAULT finds whichever definition the global lookup reaches first. Only when that is
    // this one do other libraries' calls pass through it.
    const auto reached = reinterpret_cast<ColorspaceDetails>(dlsym(RTLD_DEFAULT, "sws_setColorspaceDetails"));
    return reached == &::sws_setColorspaceDetails && libraryFunction() != nullptr;
}

void SwscaleDim::setKeep(double keep)
{
    // Out-of-range input clamps: 1.7 gives 65536, and 0.25 gives 16384.
    keepFixed = int(std::lround(std::clamp(keep, 0.0, 1.0) * 65536.0));
}

} // namespace orvella
