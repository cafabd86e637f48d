// The control point on the network: not yet over UPnP, so it finds nothing.
#include "dlna/bdlna.h"
#include "dlna/dlna_stack.h"

namespace standin::dlna {
namespace {

class Network final : public detail::Stack {
public:
    int Initialize(const std::string&, u16) override { return BDLNA_ERR_NETWORK; }
    int Start() override { return BDLNA_ERR_NETWORK; }
    void Stop() override {}
    void Uninitialize() override {}
    bool Device(const std::string&, detail::DeviceFacts&) override { return false; }
    int SearchCapabilities(const std::string&, std::string&) override { return BDLNA_ERR_NETWORK; }
    int Browse(const std::string&, const std::string&, bool, u32, u32, detail::BrowseAnswer&) override {
        return BDLNA_ERR_NETWORK;
    }
    std::vector<std::string> Known() override { return {}; }
};

}  // namespace

namespace detail {
Stack& NetworkStack() {
    static auto* s = new Network;
    return *s;
}
}  // namespace detail

}  // namespace standin::dlna
