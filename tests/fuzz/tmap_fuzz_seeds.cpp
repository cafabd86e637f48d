// Writes tmap_fuzz's seeds into the folder given: both layouts written by the
// tests' map writer, alone, with a twin, and damaged as the writer damages
// them; and the patch form with a few patches of the counts.
#include <fstream>
#include <string>

#include "tmap_fuzz_maps.h"

namespace {

void Write(const std::string& dir, const std::string& name, u8 control, const tmapfix::Bytes& rest) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.put(static_cast<char>(control));
    out.write(reinterpret_cast<const char*>(rest.data()), static_cast<std::streamsize>(rest.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    using tmapfix::Damage;
    for (bool evob : {false, true}) {
        const std::string layout = evob ? "evob" : "ilvu";
        const tmapfix::Bytes map = tmapfix::Build(tmapfuzz::Map(evob));
        Write(dir, layout, 0, map);
        tmapfix::Bytes pair = tmapfix::Damaged(tmapfuzz::Map(evob), Damage::kEntriesPastEnd);
        pair.insert(pair.end(), map.begin(), map.end());
        Write(dir, layout + "_twin", tmapfuzz::kTwin, pair);
        for (Damage d : {Damage::kShortGeneralInformation, Damage::kUnitCountHuge,
                         Damage::kUnitsWithoutAngles, Damage::kLastEntryCut})
            Write(dir, layout + "_damage" + std::to_string(static_cast<int>(d)), 0,
                  tmapfix::Damaged(tmapfuzz::Map(evob), d));
        // Patches of the search-pointer count, the unit count and the first entry count.
        const u8 control = tmapfuzz::kPatched | (evob ? tmapfuzz::kEvob : 0);
        Write(dir, layout + "_patched", control,
              {0, 56, 9, 1, 115, 200, 1, static_cast<u8>(evob ? 134 : 6), 40});
        Write(dir, layout + "_patched_twin", control | tmapfuzz::kTwin, {0, 20, 0x40, 0, 57, 0});
    }
    return 0;
}
