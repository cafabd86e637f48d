// The makers of a family of classes, one slot per key (a prefetcher class, a
// stream type, a media format). Any task reads a slot while a test may put its
// own maker in, so every slot is atomic; the table is constant-initialised, so
// no static constructor runs before it is ready.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

#include "util/not_built.h"

template <class Maker, std::size_t N>
class MakerTable {
public:
    constexpr explicit MakerTable(const std::array<Maker, N>& first)
        : MakerTable(first, std::make_index_sequence<N>{}) {}

    // Null outside the table.
    Maker At(std::size_t slot) const {
        return slot < N ? slots_[slot].load(std::memory_order_acquire) : nullptr;
    }
    // Puts `maker` in the slot and returns the one it replaces; outside the
    // table null, and nothing changes.
    Maker Exchange(std::size_t slot, Maker maker) {
        return slot < N ? slots_[slot].exchange(maker, std::memory_order_acq_rel) : nullptr;
    }

private:
    template <std::size_t... I>
    constexpr MakerTable(const std::array<Maker, N>& first, std::index_sequence<I...>)
        : slots_{{first[I]...}} {}

    std::array<std::atomic<Maker>, N> slots_;
};

// A class name as a template argument: kNotBuiltMaker<DRPrefetchMaker, "DRPrefetch_DVD">.
template <std::size_t N>
struct MakerClassName {
    constexpr MakerClassName(const char (&name)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = name[i];
    }
    char text[N];
};

template <class Maker, MakerClassName Name>
struct NotBuiltMakerOf;

template <class Result, class... Args, MakerClassName Name>
struct NotBuiltMakerOf<Result (*)(Args...), Name> {
    static Result Make(Args...) { return NotBuiltYet<Result>(Name.text, nullptr); }
};

// The maker of a class whose module is not built yet: whatever it is given, it
// logs "<class>: not built yet" and yields null.
template <class Maker, MakerClassName Name>
inline constexpr Maker kNotBuiltMaker = &NotBuiltMakerOf<Maker, Name>::Make;
