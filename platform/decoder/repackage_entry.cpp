// The repackager's entry points. A file that starts with the scripted
// engine's control header plays its script; any other file is refused until
// the demuxing engine takes it.
#include <cstring>

#include "decoder/bdvd_repackage.h"
#include "decoder/repackage_control_script.h"

extern "C" {

void bdvd_repackage_init_bmedia_open_params(bdvd_repackage_bmedia_open_params* params) {
    if (params) std::memset(params, 0, sizeof *params);
}

void bdvd_repackage_init_multiplex_open_params(bdvd_repackage_multiplex_open_params* params) {
    if (params) std::memset(params, 0, sizeof *params);
}

void bdvd_repackage_init_parse_params(bdvd_repackage_parse_params* params) {
    if (params) std::memset(params, 0, sizeof *params);
}

bdvd_result bdvd_repackage_parse_header(const bdvd_repackage_parse_params* params,
                                        bdvd_repackage_header* header) {
    if (params && standin::RepackageScriptDetect(params->io, params->file_name))
        return standin::RepackageScriptParseHeader(params, header);
    return bdvd_err_failed;
}

bdvd_repackage_api* bdvd_repackage_api_bmedia_open(const bdvd_repackage_bmedia_open_params* params) {
    if (params && standin::RepackageScriptDetect(params->io.read ? &params->io : nullptr, params->file_name))
        return standin::RepackageScriptOpen(params);
    return nullptr;
}

bdvd_repackage_api* bdvd_repackage_api_multiplex_open(const bdvd_repackage_multiplex_open_params* params) {
    return standin::RepackageScriptMultiplexOpen(params);
}

}  // extern "C"
