// The DLNA reader's bodies until the reader itself is built: each says so in
// the log and answers what its callers read as failure, so "StartDlna" finds
// a reader that does not start and server browsing stays off.
#include <atomic>

#include "streaming/dlnareader/dlna_reader.h"
#include "util/not_built.h"

namespace cds {
namespace {

std::atomic<DlnaReaderMaker> gMaker{nullptr};

}  // namespace

DlnaReaderMaker SetDlnaReaderMaker(DlnaReaderMaker maker) { return gMaker.exchange(maker); }

DlnaReader* MakeDlnaReader(DataReader* facade, const UiCallbacks& callbacks) {
    const DlnaReaderMaker maker = gMaker.load();
    return maker ? maker(facade, callbacks) : new DlnaReader(facade, callbacks);
}

DlnaReader::DlnaReader(DataReader* facade, const UiCallbacks& callbacks)
    : m_facade(facade), m_callbacks(callbacks) {}

DlnaReader::~DlnaReader() = default;

int DlnaReader::start() { return NotBuiltYet("DlnaReader::start", 0); }

void DlnaReader::stop() { (void)NotBuiltYet("DlnaReader::stop", 0); }

void DlnaReader::browseServer(const Server&, ObjectType, int, int, const void*) {
    (void)NotBuiltYet("DlnaReader::browseServer", 0);
}

void DlnaReader::browse(const Container&, ObjectType, int, int, const void*) {
    (void)NotBuiltYet("DlnaReader::browse", 0);
}

void DlnaReader::fetchPicture(const PictureItem&, void*, int, const void*) {
    (void)NotBuiltYet("DlnaReader::fetchPicture", 0);
}

void DlnaReader::fetchPictureMetadata(const PictureItem&, MetadataPicture*, void*, int, const void*) {
    (void)NotBuiltYet("DlnaReader::fetchPictureMetadata", 0);
}

void DlnaReader::fetchAudioMetadata(const MusicItem&, MetadataAudio*, void*, int, const void*) {
    (void)NotBuiltYet("DlnaReader::fetchAudioMetadata", 0);
}

ObjectList DlnaReader::getServers() {
    (void)NotBuiltYet("DlnaReader::getServers", 0);
    return {};
}

bool DlnaReader::fetchAssetUrl(const Object&, std::string& url) {
    url.clear();
    return NotBuiltYet("DlnaReader::fetchAssetUrl", false);
}

int DlnaReader::sendPlaybackInfoAction(const Object&, unsigned int, PlaybackInfo*) {
    return NotBuiltYet("DlnaReader::sendPlaybackInfoAction", 0);
}

}  // namespace cds
