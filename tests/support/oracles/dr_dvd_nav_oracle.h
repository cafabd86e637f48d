// libdvdread's reading of a NAV pack, the tests' independent view of what the
// NAV-pack decoder reads.
#pragma once

#include <dvdread/nav_read.h>

#include <vector>

#include "dvd_navpack/nav_pack.h"

namespace dvdtest {

struct NavOracle {
    pci_t pci;
    dsi_t dsi;
};

// The sector's PCI (from byte 45, behind its packet header) and DSI.
inline NavOracle ReadNav(std::vector<u8> sector) {
    NavOracle nav{};
    navRead_PCI(&nav.pci, sector.data() + 45);
    navRead_DSI(&nav.dsi, sector.data() + DSI_START_BYTE);
    return nav;
}

}  // namespace dvdtest
