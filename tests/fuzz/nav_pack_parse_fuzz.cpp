// parse_nvpck over a NAV pack of any content, as the consumer hands it on:
// the PCI packet from its start code, then the DSI packet (2,010 bytes; a
// shorter input is padded with zeros, a longer one cut). The buffer is an
// allocation of exactly that size, so a read past either packet is caught.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/dvd/navpack/parstask.h"
#include "pe/pe_consumer_dvd/pe_pack_check.h"
#include "quiet_log.h"

namespace {

void Check(bool holds) {
    if (!holds) std::abort();
}

constexpr u8 kButtonsPerGroups[4] = {0, 36, 18, 12};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    std::vector<u8> pack(kNavPciPartBytes + kNavDsiPartBytes, 0);
    std::copy_n(data, std::min(size, pack.size()), pack.begin());
    const NVPCK before = nvpck;
    const int result = parse_nvpck(pack.data(), pack.data() + kNavPciPartBytes);
    const NV_PCI& pci = nvpck.pci;
    // A pack whose two block numbers differ is refused and leaves the record
    // as it was; a taken one has equal numbers.
    Check(result == 0 || result == 1);
    if (result == 1)
        Check(std::memcmp(&before, &nvpck, sizeof nvpck) == 0);
    else
        Check(pci.nv_pck_lbn == nvpck.dsi.nv_pck_lbn);
    Check(pci.hli_ss <= 3);
    if (pci.hli_ss != 0) {
        Check(pci.btngr_ns >= 1 && pci.btngr_ns <= 3);
        Check(pci.btn_ns <= kButtonsPerGroups[pci.btngr_ns] &&
              pci.nsl_btn_ns <= kButtonsPerGroups[pci.btngr_ns]);
        for (const auto& n : pci.btn_neighbour)
            for (u8 b : n) Check(b <= 63);
    }
    return 0;
}
