// Placeholders until the DVD-family work lands; the branch that builds these deletes this file.
#include "pe/pe_consumer_dvd/cPEConsumer_DVD.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "util/log.h"

#define NOT_BUILT(name) (AppLog("%s: not built yet", name), PE_FAILURE)

// Static members need one definition outside the class. Each consumer class has its own value,
// shared by its instances and starting at 0.
std::atomic<i64> cPEConsumer_DVD::s_PrevDecoderPts{0};
std::atomic<i64> cPEConsumer_VRM::s_PrevDecoderPts{0};
u32 cPEConsumer_DVD::NavPackTask(void*) { return NOT_BUILT("NavPackTask"); }
// A void method has no result to carry PE_FAILURE, so the cast drops it. The call logs and returns
// without any wait.
void cPEConsumer_DVD::NavPackAVSync(long long, unsigned int, int) { (void)NOT_BUILT("NavPackAVSync"); }
u32 cPEConsumer_NavPackTaskEntry(void*) { return NOT_BUILT("cPEConsumer_NavPackTaskEntry"); }
u32 cPEConsumer_VRM::RdiPackTask(void*) { return NOT_BUILT("RdiPackTask"); }
void cPEConsumer_VRM::RdiPackAVSync(long long, unsigned int, int) { (void)NOT_BUILT("RdiPackAVSync"); }
u32 cPEConsumer_VRM_RdiPackTaskEntry(void*) { return NOT_BUILT("cPEConsumer_VRM_RdiPackTaskEntry"); }
