/*
 * Binds an interface object to one clip record of the clip database and hands out pointers into
 * that record. Load must succeed first: it stores the address of the matching entry's data, and
 * the getters return addresses inside it, not copies. The private helpers check the binding, the
 * map type and the indices, so the search methods can work on plain references.
 */
#include "core/bdav/database/bdav_clpi_internal.h"

namespace {

template <class T>
int Give(T* record, T** out, int line) {
    if (!out) {
        bdavclpiError(line, "NULL pointer\n");
        return -2;
    }
    *out = record;
    return 0;
}

}  // namespace

int BDAV_ClpInfo::bound() const {
    if (data_) return 0;
    bdavclpiError(__LINE__, "There is not a loaded clip for this interface\n");
    return -5;
}

int BDAV_ClpInfo::epMapped() const {
    if (const int rc = bound(); rc != 0) return rc;
    if (data_->cpi.CPI_type == kBdavCpiEpMap) return 0;
    bdavclpiError(__LINE__, "There is not an EP Map\n");
    return -6;
}

// Reads data_ without a check, so callers run bound() or epMapped() first. A stream with no coarse
// entries also gives nullptr, which lets callers use entry 0 and count - 1 freely.
const tagBDAV_CLPI_EP_MAP_STREAM* BDAV_ClpInfo::stream(unsigned int k) const {
    const tagBDAV_CLPI_CPI& cpi = data_->cpi;
    if (cpi.CPI_type != kBdavCpiEpMap || k >= cpi.number_of_EP_map_streams) return nullptr;
    const tagBDAV_CLPI_EP_MAP_STREAM* s = &cpi.EP_map_streams[k];
    return s->number_of_coarse_entries == 0 ? nullptr : s;
}

const tagBDAV_CLPI_STC_SEQUENCE* BDAV_ClpInfo::stc(unsigned char atc, unsigned char s) const {
    const tagBDAV_CLPI_SEQUENCE_INFO& seq = data_->sequence_info;
    if (atc >= seq.number_of_ATC_sequences || s >= seq.ATC_sequences[atc].number_of_STC_sequences)
        return nullptr;
    return &seq.ATC_sequences[atc].STC_sequences[s];
}

// The entry stays owned by the database, so the binding lasts only until the database is reset or
// deleted. When no entry matches, -6 is returned and an earlier binding stays in place.
int BDAV_ClpInfo::Load(unsigned char directory, unsigned int clip) {
    const tagBDAV_CLPI_DB* db = hClpiDB;
    if (!db) {
        bdavclpiError(__LINE__, "Clipinfo database not initialized\n");
        return -5;
    }
    for (u32 i = 0; i < db->count; ++i) {
        tagBDAV_CLPI_DB_ENTRY* e = db->entries[i];
        if (e->directory_number == directory && e->clip_number == clip) {
            data_ = &e->data;
            clipNum_ = clip;
            return 0;
        }
    }
    return -6;
}

// Works without a binding check and reports whatever number is stored.
int BDAV_ClpInfo::GetClipNum(unsigned int& clip) {
    clip = clipNum_;
    return 0;
}

int BDAV_ClpInfo::GetClipInfo(tagBDAV_CLPI_CLIP_INFO** out) {
    if (const int rc = bound(); rc != 0) return rc;
    return Give(&data_->clip_info, out, __LINE__);
}
int BDAV_ClpInfo::GetSequenceInfo(tagBDAV_CLPI_SEQUENCE_INFO** out) {
    if (const int rc = bound(); rc != 0) return rc;
    return Give(&data_->sequence_info, out, __LINE__);
}
int BDAV_ClpInfo::GetProgramInfo(tagBDAV_CLPI_PROGRAM_INFO** out) {
    if (const int rc = bound(); rc != 0) return rc;
    return Give(&data_->program_info, out, __LINE__);
}
int BDAV_ClpInfo::GetCPI(tagBDAV_CLPI_CPI** out) {
    if (const int rc = bound(); rc != 0) return rc;
    return Give(&data_->cpi, out, __LINE__);
}
int BDAV_ClpInfo::GetClipMark(tagBDAV_CLPI_CLIP_MARK_TABLE** out) {
    if (const int rc = bound(); rc != 0) return rc;
    return Give(&data_->clip_marks, out, __LINE__);
}
int BDAV_ClpInfo::GetMakersPrivateData(tagBDAV_MAKERS_PRIVATE_DATA** out) {
    if (const int rc = bound(); rc != 0) return rc;
    return Give(&data_->makers_private_data, out, __LINE__);
}
