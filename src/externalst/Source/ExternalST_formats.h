// The format operations ExternalSTAddData installs, one set per file type,
// in slot order: parse-init, parse-uninit, parse, draw, skip, skip-init.
// Each reader's file defines its own set.
#pragma once

#include "externalst/Source/ExternalST_api.h"

extern "C" {

// Type 0: bracketed text.
i32 ExternalSTParseTXT_Init(tagEXTERNALST_INFO* handle);
i32 ExternalSTParseTXT_UnInit(tagEXTERNALST_INFO* handle);
i32 ExternalSTParseTXT(tagEXTERNALST_INFO* handle);
i32 ExternalSTRenderTXT(tagEXTERNALST_INFO* handle);
i32 ExternalSTSkipTXT(tagEXTERNALST_INFO* handle, u32 time45k);
i32 ExternalSTSkipTXTInit(tagEXTERNALST_INFO* handle);

// Type 1: SSA/ASS.
i32 ExternalSTParseSSA_Init(tagEXTERNALST_INFO* handle);
i32 ExternalSTParseSSA_UnInit(tagEXTERNALST_INFO* handle);
i32 ExternalSTParseSSA(tagEXTERNALST_INFO* handle);
i32 ExternalSTRenderSSA(tagEXTERNALST_INFO* handle);
i32 ExternalSTSkipSSA(tagEXTERNALST_INFO* handle, u32 time45k);
i32 ExternalSTSkipSSAInit(tagEXTERNALST_INFO* handle);

// Type 2: SAMI.
i32 ExternalSTParseSMI_Init(tagEXTERNALST_INFO* handle);
i32 ExternalSTParseSMI_UnInit(tagEXTERNALST_INFO* handle);
i32 ExternalSTParseSMI(tagEXTERNALST_INFO* handle);
i32 ExternalSTRenderSMI(tagEXTERNALST_INFO* handle);
i32 ExternalSTSkipSMI(tagEXTERNALST_INFO* handle, u32 time45k);
i32 ExternalSTSkipSMIInit(tagEXTERNALST_INFO* handle);

// Type 3: SRT.
i32 ExternalSTParseSRT_Init(tagEXTERNALST_INFO* handle);
i32 ExternalSTParseSRT_UnInit(tagEXTERNALST_INFO* handle);
i32 ExternalSTParseSRT(tagEXTERNALST_INFO* handle);
i32 ExternalSTRenderSRT(tagEXTERNALST_INFO* handle);
i32 ExternalSTSkipSRT(tagEXTERNALST_INFO* handle, u32 time45k);
i32 ExternalSTSkipSRTInit(tagEXTERNALST_INFO* handle);

// Type 4: MicroDVD and SubViewer.
i32 ExternalSTParseSUB_Init(tagEXTERNALST_INFO* handle);
i32 ExternalSTParseSUB_UnInit(tagEXTERNALST_INFO* handle);
i32 ExternalSTParseSUB(tagEXTERNALST_INFO* handle);
i32 ExternalSTRenderSUB(tagEXTERNALST_INFO* handle);
i32 ExternalSTSkipSUB(tagEXTERNALST_INFO* handle, u32 time45k);
i32 ExternalSTSkipSUBInit(tagEXTERNALST_INFO* handle);

}  // extern "C"
