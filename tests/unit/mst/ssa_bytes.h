// Bytes made into one batom atom, as the file-subtitle manager hands a frame
// to its plug-ins, and what the SSA tests read back out of a parsed tree.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "decoder/batom.h"
#include "mst/mst_ssa_parser.h"

namespace mst_test {

class AtomBytes {
public:
    explicit AtomBytes(std::string bytes) : bytes_(std::move(bytes)) {
        factory_ = batom_factory_create(&bkni_alloc, 4);
        atom_ =
            factory_ ? batom_from_range(factory_, bytes_.data(), bytes_.size(), nullptr, nullptr) : nullptr;
        EXPECT_NE(atom_, nullptr) << "no atom over " << bytes_.size() << " bytes";
    }
    ~AtomBytes() {
        if (atom_) batom_release(atom_);
        if (factory_) batom_factory_destroy(factory_);
    }
    AtomBytes(const AtomBytes&) = delete;
    AtomBytes& operator=(const AtomBytes&) = delete;

    batom_cursor cursor() const {
        batom_cursor c{};
        if (atom_) batom_cursor_from_atom(&c, atom_);
        return c;
    }
    batom_t atom() const { return atom_; }
    unsigned size() const { return static_cast<unsigned>(bytes_.size()); }

private:
    std::string bytes_;
    batom_factory* factory_ = nullptr;
    batom_t atom_ = nullptr;
};

// The rest of the data from a cursor on.
inline std::string Rest(batom_cursor c) {
    std::string s;
    for (int b = batom_cursor_next(&c); b != BATOM_EOF; b = batom_cursor_next(&c))
        s.push_back(static_cast<char>(b));
    return s;
}

inline const SSAField* FieldOf(const SSAParser* o, const char* name) {
    if (!o) return nullptr;
    for (unsigned i = 0; i < o->fieldCount; ++i)
        if (std::strcmp(o->fields[i]->name, name) == 0) return o->fields[i];
    return nullptr;
}

// A field's value as its cursor and length give it; "" when never set.
inline std::string ValueOf(const SSAParser* o, const char* name) {
    const SSAField* f = FieldOf(o, name);
    if (!f || f->valueLength == 0) return "";
    batom_cursor c = f->value;
    std::string s(f->valueLength, '\0');
    EXPECT_EQ(batom_cursor_copy(&c, s.data(), s.size()), s.size());
    return s;
}

inline unsigned CountKind(const SSAParser* o, u32 kind) {
    unsigned n = 0;
    for (unsigned i = 0; i < o->childCount; ++i)
        n += (o->children[i]->kind == kind) + CountKind(o->children[i], kind);
    return n;
}

}  // namespace mst_test
