// A fixture for the tests of one button operation: the writer's menu (or
// another stream) running with its first composition installed on page 0,
// and the steps those tests take to set up a screen.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "ig_scene.h"

using IgCommandBytes = std::vector<std::array<u8, kIgNavigationCommandBytes>>;

// The commands the writer put in a button, as they lie on the disc.
inline IgCommandBytes WrittenCommands(const igs_description::Button& button) {
    IgCommandBytes out;
    for (const igs_description::Command& c : button.commands) {
        std::array<u8, kIgNavigationCommandBytes> bytes{};
        const u32 words[] = {c.op, c.dst, c.src};
        for (u32 w = 0; w < 3; ++w)
            for (u32 i = 0; i < 4; ++i) bytes[w * 4 + i] = static_cast<u8>(words[w] >> (24 - 8 * i));
        out.push_back(bytes);
    }
    return out;
}

class IgButtons : public ::testing::Test {
protected:
    explicit IgButtons(const char* stream = "menu", bool twoPlanes = false) : scene(stream, twoPlanes) {}
    void SetUp() override {
        ASSERT_NE(scene.ig, nullptr);
        ics = scene.load(0);
        scene.install(ics);
    }
    // `id` the selected button, drawn selected, as a selection leaves it.
    _tag_Button* select(u16 id) {
        _tag_Button* button = scene.button(id);
        EXPECT_NE(button, nullptr) << "button " << id;
        IGTakeLock(ig()->icsLock);
        if (ig()->selectedButton) IGSetButtonState(ig()->selectedButton, kIgButtonNormal);
        IGSetButtonState(button, kIgButtonSelected);
        ig()->selectedButton = button;
        OS_SemGive(ig()->icsLock);
        return button;
    }
    void showPage(u8 index) {
        IGTakeLock(ig()->icsLock);
        ig()->activePage = &ics->pages[index];
        ig()->selectedButton = nullptr;
        OS_SemGive(ig()->icsLock);
    }
    u32 activate(_tag_Button* button, IGActivation* activation) {
        IGTakeLock(ig()->icsLock);
        const u32 answer = IGToPEButtonActivate(ig(), button, activation);
        OS_SemGive(ig()->icsLock);
        return answer;
    }
    const igs_description::Button& written(u8 page, u16 id) {
        for (const auto& g : scene.described.sets.at(0).composition.pages.at(page).groups)
            for (const auto& b : g.buttons)
                if (b.id == id) return b;
        throw std::runtime_error("no such button in the description");
    }
    tag_IGInfo* ig() { return scene.ig; }

    IgScene scene;
    tag_InteractiveCompositionSegment* ics = nullptr;
};
