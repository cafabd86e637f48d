// Writes hddvd_dsi_fuzz's seeds into the folder given: the DSI packets of the
// DVD fixture's title NAV packs as the tests' rewriter lays them out in HD DVD
// NAV packs, behind the target's five bytes (read-until-reference, sector).
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures/hddvd_evob.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<u8> disc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int written = 0;
    for (std::size_t at = 0; at + hdevob::kSector <= disc.size() && written < 24; at += hdevob::kSector) {
        u8* s = disc.data() + at;
        if (!hdevob::IsDvdNavPack(s)) continue;
        hdevob::RewriteNavPack(s);
        std::ofstream out(std::string(argv[2]) + "/nav" + std::to_string(written), std::ios::binary);
        const u8 head[] = {static_cast<u8>(written % 4), 0, 0, static_cast<u8>(written),
                           static_cast<u8>(at >> 11)};
        out.write(reinterpret_cast<const char*>(head), sizeof head);
        out.write(reinterpret_cast<const char*>(s + hdevob::kDsiAt),
                  static_cast<std::streamsize>(hdevob::kSector - hdevob::kDsiAt));
        ++written;
    }
    return written ? 0 : 1;
}
