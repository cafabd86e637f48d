// The SSA/ASS script tree of the file-subtitle plug-in. Bytes 0 and 1 (big
// endian) give the length of the script header that follows; the rest is one
// event packet's line. The header is taken twice as the plug-in takes the
// record of every packet (the second time it must be skipped unless
// the first left the tree empty), every value
// of the tree must lie inside the header's bytes, and the event line's text
// must lie inside the line's.
#include <cstddef>
#include <cstdint>

#include "decoder/batom.h"
#include "mst/mst_ssa_parser.h"
#include "mst/mst_ssa_script.h"
#include "quiet_log.h"

namespace {

void CheckValues(const SSAParser* o, std::size_t size) {
    for (unsigned i = 0; i < o->fieldCount; ++i) {
        const SSAField* f = o->fields[i];
        if (f->valueLength && batom_cursor_pos(&f->value) + f->valueLength > size) __builtin_trap();
    }
    if (o->fieldCount > kSSAMaxFields || o->childCount > kSSAMaxChildren) __builtin_trap();
    for (unsigned i = 0; i < o->childCount; ++i) {
        if (o->children[i]->parent != o) __builtin_trap();
        CheckValues(o->children[i], size);
    }
}

batom_factory* Factory() {
    static batom_factory* factory = batom_factory_create(&bkni_alloc, 8);
    return factory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 2 || !Factory()) return 0;
    std::size_t headerSize = static_cast<std::size_t>(data[0]) << 8 | data[1];
    if (headerSize > size - 2) headerSize = size - 2;
    const uint8_t* header = data + 2;
    const uint8_t* line = header + headerSize;
    const std::size_t lineSize = size - 2 - headerSize;

    batom_t headerAtom = batom_from_range(Factory(), header, headerSize, nullptr, nullptr);
    batom_t lineAtom = batom_from_range(Factory(), line, lineSize, nullptr, nullptr);
    if (!headerAtom || !lineAtom) __builtin_trap();
    {
        SSAObject script;
        for (int pass = 0; pass < 2; ++pass) {
            batom_cursor at{};
            batom_cursor_from_atom(&at, headerAtom);
            const bool empty = script.childCount == 0;
            const bool parsed = SSATakeHeader(&script, &at, static_cast<unsigned>(headerSize));
            if (batom_cursor_pos(&at) != headerSize || parsed != empty) __builtin_trap();
        }
        CheckValues(&script, headerSize);

        batom_cursor at{};
        batom_cursor_from_atom(&at, lineAtom);
        batom_cursor text{};
        if (SSAEventText(&script, &at, static_cast<unsigned>(lineSize), &text)) {
            if (batom_cursor_pos(&text) > lineSize) __builtin_trap();
            while (batom_cursor_next(&text) != BATOM_EOF) {
            }
        }
    }
    batom_release(headerAtom);
    batom_release(lineAtom);
    return 0;
}
