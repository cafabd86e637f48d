#include "ident/ident.h"

#include <atomic>
#include <cstring>
#include <mutex>

struct IdentService {
    u32 magic;
};

namespace {

constexpr u32 kMagic = 0x49444E54;

struct State {
    std::mutex m;
    u8 id[IDENT_CHIP_ID_SIZE];
    int createFails = 0;
    int failure = 0;
    std::atomic<u32> live{0};
    State() { SetDefault(); }
    void SetDefault() {
        for (u32 i = 0; i < IDENT_CHIP_ID_SIZE; ++i) id[i] = static_cast<u8>(i * 0x11);
        createFails = 0;
        failure = 0;
    }
};

State& S() {
    static auto* s = new State;
    return *s;
}

}  // namespace

extern "C" {

IdentService* IdentServiceCreate(void) {
    {
        std::lock_guard<std::mutex> lk(S().m);
        if (S().createFails) return nullptr;
    }
    auto* s = new (std::nothrow) IdentService{kMagic};
    if (s) S().live++;
    return s;
}

int IdentServiceGetChipId(IdentService* service, u8 id[IDENT_CHIP_ID_SIZE]) {
    if (!service || service->magic != kMagic || !id) return IDENT_ERR_INVALID;
    std::lock_guard<std::mutex> lk(S().m);
    if (S().failure) return S().failure;
    std::memcpy(id, S().id, IDENT_CHIP_ID_SIZE);
    return IDENT_OK;
}

void IdentServiceRelease(IdentService* service) {
    if (!service || service->magic != kMagic) return;
    service->magic = 0;
    delete service;
    S().live--;
}

void IdentSetChipId(const u8 id[IDENT_CHIP_ID_SIZE]) {
    if (!id) return;
    std::lock_guard<std::mutex> lk(S().m);
    std::memcpy(S().id, id, IDENT_CHIP_ID_SIZE);
}

void IdentSetCreateFails(int fails) {
    std::lock_guard<std::mutex> lk(S().m);
    S().createFails = fails;
}

void IdentSetFailure(int code) {
    std::lock_guard<std::mutex> lk(S().m);
    S().failure = code;
}

u32 IdentLiveServices(void) { return S().live.load(); }

void IdentReset(void) {
    std::lock_guard<std::mutex> lk(S().m);
    S().SetDefault();
}

}  // extern "C"
