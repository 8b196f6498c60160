// The one file that includes the generated build name: it changes with every edit of the
// sources, and rebuilding this file is all that costs.
#include "lv2/BuildName.hpp"
#include "lv2/InstanceInterface.hpp"

#include <string>

namespace tessivane::lv2 {

const char* instanceAccessBuildURI() {
    static const std::string uri = std::string(instanceAccessURI) + ":build-" + buildName;
    return uri.c_str();
}

} // namespace tessivane::lv2
