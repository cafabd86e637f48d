// The demultiplexer's task state: one per task, on the task's own stack. It
// holds the current input buffer, the routing snapshot and the parser, and
// answers the parser's questions from the snapshot.
#pragma once

#include "cPEStreamMessage.h"
#include "demux/demux.h"
#include "demux/demux_output_message.h"
#include "demux/ps_parser.h"

class cDemuxTask final : public cPSParserHost {
public:
    explicit cDemuxTask(cDemux& demux)
        : demux_(demux), parser_(*this, gDemuxCounters, demux.type_ == DEMUX_STREAM_MPEG1) {}
    void Run();

    bool HasStreamId(u8 streamId) override;
    bool HasSubStreamId(u8 subStreamId) override;
    bool Running() override { return demux_.state_ == cDemux::kRunning; }
    void BeforeSearch() override;

private:
    using tEntry = cDemux::tOutputEntry;

    // The task loop's three steps.
    void AcknowledgeStop();
    void Idle();
    void Parse();

    // Reading input.
    void FinishBuffer();
    void FetchInput();
    bool Accept(cStream* input, u8* slot);
    void Forward(const cPEStreamMessage& input);
    void FlushOutputs(const cPEStreamMessage& input);
    void Broadcast(const tDemuxOutputMessage& message, cPayload* payload, bool bypassOnly, u32 sender);

    // Delivery.
    void Deliver();
    void DeliverNavigation(const tEntry& entry);
    void DeliverSlice(const tEntry& entry);
    bool SendSlice(const tEntry& entry, u8* slot, tDemuxOutputMessage& message, u32 from, u32 to);
    void Bypass(u32 from, u32 to);

    // Snapshot and remap.
    void Refresh();
    void RemapCheck();

    // Messages and payloads.
    u8* FreeMessage(cStream* output);
    u8* FreeMessagePolled(cStream* output);
    bool Routes(const cStream* output) const;
    static bool Post(cStream* output, u8* slot, const tDemuxOutputMessage& message);
    static bool PostLogged(cStream* output, u8* slot, const tDemuxOutputMessage& message);
    cPayload* Slice(u32 from, u32 to);
    cPayload* Duplicate(cPayload* source);
    void AwaitAcknowledgements(u32 count);
    void ReturnHeld();
    [[nodiscard]] u8* DrainOne(cStream* input);
    static void Discard(cStream* input, u8* slot);

    cDemux& demux_;
    cPSParser parser_;
    i32 count_ = 0;
    tEntry outputs_[kDemuxMaxOutputs] = {};
    cPEStreamMessage held_ = {};  // the current input message; its payload is ours until the buffer is done
    bool bypassStarted_ = false;  // the buffer's first bypass slice went out
    u32 bypassPos_ = 0;           // how far the buffer went to the bypass output
    u32 owed_ = 0;                // "DmxSyncPin" gives still due from earlier synchronisations
};
