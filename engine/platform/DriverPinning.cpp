/*
 * Collects the paths of loaded objects containing "/dri/" and then reopens each one to pin it;
 * without AddressSanitizer the function body is empty.
 */
#include "engine/platform/DriverPinning.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FACILITY_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FACILITY_LEAK_CHECKED 1
#endif

#ifdef FACILITY_LEAK_CHECKED
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>
#endif

namespace engine {

// Call this while the drivers are still loaded, because RTLD_NOLOAD pins a present library but
// never brings one in.
void PinGraphicsDrivers() {
#ifdef FACILITY_LEAK_CHECKED
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/dri/") != std::string::npos)
                static_cast<std::vector<std::string>*>(found)->push_back(name);
            // Zero continues the walk; any other value would end it.
            return 0;
        },
        &drivers);
    // A reference that is never given back: the driver outlives every dlclose.
    for (const std::string& driver : drivers)
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

}  // namespace engine
