// The IG user operations: each wraps its arguments in a command and hands it
// to "IGMessengerTask", where the command's body calls the renderer.
// Selection, activation, enabling and moves wait for their result; the
// others return once queued.
#include <new>

#include "ig_decode/api/ig_command.h"
#include "ig_decode/render/ig_render.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr bool kWait = true;
constexpr bool kQueue = false;

constexpr u32 kSetPage = 1;
constexpr u32 kSetButton = 2;

class IGButtonSelectCommand : public IGCommand {
public:
    IGButtonSelectCommand(tag_IGInfo* info, u16 value, u32 type)
        : IGCommand(info), value_(value), type_(type) {}
    void operator()() override {
        executed = 1;
        result = IGRenderButtonSelect(handle, value_, type_);
    }

private:
    u16 value_;
    u32 type_;
};

class IGButtonActivateCommand : public IGCommand {
public:
    using IGCommand::IGCommand;
    void operator()() override {
        executed = 1;
        result = IGRenderButtonActivate(handle);
    }
};

class IGButtonActivateCompleteCommand : public IGCommand {
public:
    IGButtonActivateCompleteCommand(tag_IGInfo* info, IGActivation* activation)
        : IGCommand(info), activation_(activation) {}
    void operator()() override {
        executed = 1;
        result = IGRenderButtonActivateComplete(handle, activation_);
    }

private:
    IGActivation* activation_;
};

class IGButtonEnableCommand : public IGCommand {
public:
    IGButtonEnableCommand(tag_IGInfo* info, u16 buttonId, u8 enable)
        : IGCommand(info), buttonId_(buttonId), enable_(enable) {}
    void operator()() override {
        executed = 1;
        result = enable_ ? IGRenderButtonEnable(handle, buttonId_) : IGRenderButtonDisable(handle, buttonId_);
    }

private:
    u16 buttonId_;
    u8 enable_;
};

class IGButtonMoveCommand : public IGCommand {
public:
    IGButtonMoveCommand(tag_IGInfo* info, u32 direction) : IGCommand(info), direction_(direction) {}
    void operator()() override {
        executed = 1;
        result = IGRenderButtonMove(handle, direction_);
    }

private:
    u32 direction_;
};

class IGPopupCommand : public IGCommand {
public:
    IGPopupCommand(tag_IGInfo* info, u8 on) : IGCommand(info), on_(on) {}
    void operator()() override {
        executed = 1;
        result = on_ ? IGRenderPopupOn(handle) : IGRenderPopupOff(handle);
    }

private:
    u8 on_;
};

// When the renderer did not follow, the navigator still learns the page and
// button it asked for: events 4 and 5 carry records with just those ids.
class IGSetButtonPageCommand : public IGCommand {
public:
    IGSetButtonPageCommand(tag_IGInfo* info, u32 buttonId, i32 page, u32 flags)
        : IGCommand(info), buttonId_(buttonId), page_(page), flags_(flags) {}
    void operator()() override {
        executed = 1;
        result = IGRenderSetButtonPage(handle, static_cast<u16>(buttonId_), page_, static_cast<i8>(flags_));
        if (result == IG_STATUS_OK || !(flags_ & (kSetPage | kSetButton))) return;
        IGTakeLock(handle->icsLock);
        if (flags_ & kSetPage) {
            IGPage requested{};
            requested.pageId = static_cast<u8>(page_);
            IG_PAGE_SELECT record{&requested, kIgNoButton};
            (void)IGToPEPageSelect(handle, &record, true);
        }
        if (flags_ & kSetButton) {
            _tag_Button requested{};
            requested.buttonId = static_cast<u16>(buttonId_);
            (void)IGToPEButtonSelect(handle, &requested, true);
        }
        OS_SemGive(handle->icsLock);
    }

private:
    u32 buttonId_;
    i32 page_;
    u32 flags_;
};

class IGResetUserTimeoutCommand : public IGCommand {
public:
    using IGCommand::IGCommand;
    void operator()() override {
        executed = 1;
        result = IGRenderResetUserTimeout(handle);
    }
};

class IGAnimateActivatedButtonCommand : public IGCommand {
public:
    IGAnimateActivatedButtonCommand(tag_IGInfo* info, IGActivation* activation)
        : IGCommand(info), activation_(activation) {}
    void operator()() override {
        executed = 1;
        result = IGRenderAnimateActivatedButton(handle, activation_);
    }

private:
    IGActivation* activation_;
};

// The operation `name` on `info`: its command made by `make` and sent.
template <class Make>
u32 Send(const char* name, tag_IGInfo* info, bool wait, Make make) {
    if (IGInvalidHandle(info, name)) return IG_STATUS_INVALID_HANDLE;
    return igProcCmd(info, make(), wait);
}

u32 Move(const char* name, tag_IGInfo* info, u32 direction) {
    return Send(name, info, kWait, [&] { return new (std::nothrow) IGButtonMoveCommand(info, direction); });
}

}  // namespace

extern "C" {

u32 IGButtonSelect(tag_IGInfo* info, u32 value, u32 type) {
    return Send("IGButtonSelect", info, kWait, [&] {
        return new (std::nothrow) IGButtonSelectCommand(info, static_cast<u16>(value), type);
    });
}

u32 IGButtonActivate(tag_IGInfo* info) {
    return Send("IGButtonActivate", info, kWait,
                [&] { return new (std::nothrow) IGButtonActivateCommand(info); });
}

u32 IGButtonActivateComplete(tag_IGInfo* info, IGActivation* activation) {
    return Send("IGButtonActivateComplete", info, kQueue,
                [&] { return new (std::nothrow) IGButtonActivateCompleteCommand(info, activation); });
}

u32 IGButtonEnable(tag_IGInfo* info, u32 button) {
    return Send("IGButtonEnable", info, kWait,
                [&] { return new (std::nothrow) IGButtonEnableCommand(info, static_cast<u16>(button), 1); });
}

u32 IGButtonDisable(tag_IGInfo* info, u32 button) {
    return Send("IGButtonDisable", info, kWait,
                [&] { return new (std::nothrow) IGButtonEnableCommand(info, static_cast<u16>(button), 0); });
}

u32 IGButtonLeft(tag_IGInfo* info) { return Move("IGButtonLeft", info, kIgMoveLeft); }
u32 IGButtonRight(tag_IGInfo* info) { return Move("IGButtonRight", info, kIgMoveRight); }
u32 IGButtonUp(tag_IGInfo* info) { return Move("IGButtonUp", info, kIgMoveUp); }
u32 IGButtonDown(tag_IGInfo* info) { return Move("IGButtonDown", info, kIgMoveDown); }

u32 IGPopupOn(tag_IGInfo* info) {
    return Send("IGPopupOn", info, kQueue, [&] { return new (std::nothrow) IGPopupCommand(info, 1); });
}

u32 IGPopupOff(tag_IGInfo* info) {
    return Send("IGPopupOff", info, kQueue, [&] { return new (std::nothrow) IGPopupCommand(info, 0); });
}

u32 IGSetButtonPage(tag_IGInfo* info, u32 button, i32 page, u32 flags) {
    return Send("IGSetButtonPage", info, kQueue,
                [&] { return new (std::nothrow) IGSetButtonPageCommand(info, button, page, flags); });
}

u32 IGResetUserTimeout(tag_IGInfo* info) {
    return Send("IGResetUserTimeout", info, kQueue,
                [&] { return new (std::nothrow) IGResetUserTimeoutCommand(info); });
}

u32 IGAnimateActivatedButton(tag_IGInfo* info, IGActivation* activation) {
    return Send("IGAnimateActivatedButton", info, kQueue,
                [&] { return new (std::nothrow) IGAnimateActivatedButtonCommand(info, activation); });
}

}  // extern "C"
