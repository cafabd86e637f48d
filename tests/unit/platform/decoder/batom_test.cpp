// The stand-in's buffer atoms: bytes are never copied (cursors point into
// the caller's buffers, extracts into the atoms they span), a free callback
// runs where the last reference goes and may free further atoms, cursors
// stop at their end, pipes keep order, and every object and block goes back.
#include "decoder/batom.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <vector>

#include "decoder/standin_batom.h"
#include "decoder/standin_bkni.h"

namespace {

// Checks that a test gives back every factory, atom, accumulator, pipe and
// BKNI block it made.
class BatomTest : public ::testing::Test {
protected:
    // The counts are taken before the factory exists, so the comparison in TearDown covers the
    // factory and its table too. The table has 16 entries, a number that the test of the full
    // factory relies on.
    void SetUp() override {
        atomsBefore_ = standin::batom::LiveObjects();
        blocksBefore_ = standin::bkni::LiveObjects().blocks;
        factory_ = batom_factory_create(&bkni_alloc, 16);
        ASSERT_NE(factory_, nullptr);
        EXPECT_GT(standin::bkni::LiveObjects().blocks, blocksBefore_) << "the table comes from BKNI_Malloc";
    }
    // The factory must go before the counts are compared, since it is itself a live object with a
    // block. A test that forgets to release one atom fails here.
    void TearDown() override {
        batom_factory_destroy(factory_);
        EXPECT_EQ(standin::batom::LiveObjects(), atomsBefore_);
        EXPECT_EQ(standin::bkni::LiveObjects().blocks, blocksBefore_);
    }
    batom_factory* factory_ = nullptr;

private:
    standin::batom::Live atomsBefore_;
    u32 blocksBefore_ = 0;
};

// Free callbacks record which atom went, by a tag in its user data.
struct Tag {
    std::vector<int>* freed;
    int id;
};
// The user data must still be reachable through the atom while its callback runs, and be the same
// pointer that the callback was given.
void RecordFree(batom_t atom, void* user_data) {
    auto* tag = static_cast<Tag*>(user_data);
    EXPECT_EQ(batom_userdata(atom), user_data);
    tag->freed->push_back(tag->id);
}
// The size tells the factory how many bytes of user data to keep with the atom. Tests pass tags
// that are gone by the time of the callback, so the atom must hold its own copy.
const batom_user kTagged{RecordFree, sizeof(Tag)};

// Counts up from first, so with the default each byte's value is its offset, and a value read
// tells where it came from. Values wrap after 255.
std::vector<u8> Bytes(size_t n, u8 first = 0) {
    std::vector<u8> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

// Takes the cursor by value, so the caller's stays where it is. The result of each read is held in
// an int, to keep the end marker apart from the byte values.
std::vector<u8> ReadAll(batom_cursor cursor) {
    std::vector<u8> out;
    for (int b; (b = batom_cursor_next(&cursor)) != BATOM_EOF;) out.push_back(static_cast<u8>(b));
    return out;
}

// Ten bytes 0..9 through every kind of source a cursor reads: each row
// builds its source from `data`, hands a cursor over it to the checks and
// releases what it made.
struct SourceCase {
    const char* name;
    // The check is run from within build because the cursor points into atoms that build releases
    // before it returns.
    std::function<void(batom_factory*, const std::vector<u8>& data,
                       const std::function<void(batom_cursor)>& check)>
        build;
};

const SourceCase kSources[] = {
    {"one atom",
     [](batom_factory* f, const std::vector<u8>& d, const auto& check) {
         batom_t a = batom_from_range(f, d.data(), d.size(), nullptr, nullptr);
         batom_cursor c;
         batom_cursor_from_atom(&c, a);
         check(c);
         batom_release(a);
     }},
    {"accumulator of 1 + 4 + 5 bytes",
     [](batom_factory* f, const std::vector<u8>& d, const auto& check) {
         batom_accum* acc = batom_accum_create(f);
         // Offset and length of each piece. The cuts fall after bytes 1 and 5, inside words that
         // the check reads: the first 16-bit word spans bytes 0 and 1, the first 32-bit word bytes
         // 4 to 7.
         for (auto [at, n] : {std::pair{0, 1}, {1, 4}, {5, 5}}) {
             batom_t a = batom_from_range(f, d.data() + at, n, nullptr, nullptr);
             batom_accum_add_atom(acc, a);
             // The accumulator holds a reference of its own, so the creation reference can go at
             // once.
             batom_release(a);
         }
         batom_cursor c;
         batom_cursor_from_accum(&c, acc);
         check(c);
         batom_accum_destroy(acc);
     }},
    {"accumulator trimmed inside its second atom",
     [](batom_factory* f, const std::vector<u8>& d, const auto& check) {
         // Two atoms lie over these same bytes; the value differs from all of the data, so a trim
         // that is off by one shows up in the check.
         static const u8 kJunk[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
         batom_accum* acc = batom_accum_create(f);
         batom_t junk = batom_from_range(f, kJunk, 4, nullptr, nullptr);
         batom_t a = batom_from_range(f, kJunk, 2, nullptr, nullptr);
         batom_t b = batom_from_range(f, d.data(), d.size(), nullptr, nullptr);
         batom_accum_add_atom(acc, junk);
         batom_accum_add_atom(acc, a);
         batom_accum_add_atom(acc, b);
         for (batom_t x : {junk, a, b}) batom_release(x);
         batom_cursor c;
         batom_cursor_from_accum(&c, acc);
         // 4 + 2 + 10 bytes are 16. Skipping 5 passes the first atom and one byte of the second,
         // so the trim drops one atom whole, cuts the next and leaves 11.
         ASSERT_EQ(batom_cursor_skip(&c, 5), 5u);  // inside the second atom
         batom_accum_trim(acc, &c);
         EXPECT_EQ(batom_accum_len(acc), 11u);
         batom_cursor_from_accum(&c, acc);
         // The accumulator now begins in the middle of an atom. Trimming this one byte more checks
         // that a second trim counts on from there, and leaves just the ten bytes.
         ASSERT_EQ(batom_cursor_next(&c), 0xEE);
         batom_accum_trim(acc, &c);
         batom_cursor_from_accum(&c, acc);
         check(c);
         batom_accum_destroy(acc);
     }},
    {"extract across three atoms",
     [](batom_factory* f, const std::vector<u8>& d, const auto& check) {
         // 2 bytes before and after the ten, so the extract cuts two atoms.
         static std::vector<u8> padded;
         padded.assign(2, 0xAA);
         padded.insert(padded.end(), d.begin(), d.end());
         padded.insert(padded.end(), 2, 0xBB);
         batom_accum* acc = batom_accum_create(f);
         // The 14 padded bytes are cut into atoms of 5, 3 and 6. The extract of bytes 2 to 11
         // takes the last 3 of the first atom, all 3 of the second and the first 4 of the third.
         for (auto [at, n] : {std::pair{0, 5}, {5, 3}, {8, 6}}) {
             batom_t a = batom_from_range(f, padded.data() + at, n, nullptr, nullptr);
             batom_accum_add_atom(acc, a);
             batom_release(a);
         }
         batom_cursor first, last;
         batom_cursor_from_accum(&first, acc);
         batom_cursor_skip(&first, 2);
         // Copying first and moving the copy on by the length wanted gives both ends on the same
         // accumulator; the last cursor stands just past the final byte.
         last = first;
         batom_cursor_skip(&last, 10);
         batom_t x = batom_accum_extract(acc, &first, &last, nullptr, nullptr);
         batom_accum_destroy(acc);  // the extract alone keeps the bytes' atoms now
         ASSERT_NE(x, nullptr);
         batom_cursor c;
         batom_cursor_from_atom(&c, x);
         check(c);
         batom_release(x);
     }},
    {"accumulator of an extract and an atom",
     [](batom_factory* f, const std::vector<u8>& d, const auto& check) {
         batom_accum* acc = batom_accum_create(f);
         for (auto [at, n] : {std::pair{0, 3}, {3, 3}}) {
             batom_t a = batom_from_range(f, d.data() + at, n, nullptr, nullptr);
             batom_accum_add_atom(acc, a);
             batom_release(a);
         }
         batom_cursor first, last;
         batom_cursor_from_accum(&first, acc);
         last = first;
         batom_cursor_skip(&last, 6);
         batom_t x = batom_accum_extract(acc, &first, &last, nullptr, nullptr);
         // Empties the accumulator for reuse while x keeps its two atoms alive. Without it the
         // bytes 0 to 5 would come twice.
         batom_accum_clear(acc);
         batom_t tail = batom_from_range(f, d.data() + 6, 4, nullptr, nullptr);
         // An extract is added like any other atom, so the cursor has to walk the two ranges
         // inside it, 3 + 3 bytes, and then the 4 of tail.
         batom_accum_add_atom(acc, x);
         batom_accum_add_atom(acc, tail);
         batom_release(x);
         batom_release(tail);
         batom_cursor c;
         batom_cursor_from_accum(&c, acc);
         check(c);
         batom_accum_destroy(acc);
     }},
};

TEST_F(BatomTest, EverySourceReadsTheSameBytesAndStopsAtItsEnd) {
    const std::vector<u8> data = Bytes(10);
    for (const SourceCase& row : kSources) {
        SCOPED_TRACE(row.name);
        // Runs once for each source. The cursor is a value, so each group of checks below works on
        // its own copy and starts again at byte 0.
        row.build(factory_, data, [&](batom_cursor c) {
            EXPECT_EQ(batom_cursor_size(&c), 10u);
            EXPECT_EQ(ReadAll(c), data);

            // Words over range boundaries, then the end: missing bytes read as
            // zeros and the cursor never passes its end.
            batom_cursor w = c;
            EXPECT_EQ(batom_cursor_uint16_be(&w), 0x0001);
            // Bytes 2 and 3 with the low one first: 0x0302, where the big-endian read of bytes 0
            // and 1 gave 0x0001.
            EXPECT_EQ(batom_cursor_uint16_le(&w), 0x0302);
            EXPECT_EQ(batom_cursor_uint32_be(&w), 0x04050607u);
            EXPECT_EQ(batom_cursor_uint32_be(&w), 0x08090000u);
            EXPECT_TRUE(batom_cursor_eof(&w));
            EXPECT_EQ(batom_cursor_pos(&w), 10u);
            EXPECT_EQ(batom_cursor_next(&w), BATOM_EOF);
            EXPECT_EQ(batom_cursor_skip(&w, 1), 0u);

            // Skip and copy report what they did; a copy stops at the end.
            batom_cursor s = c;
            EXPECT_EQ(batom_cursor_skip(&s, 3), 3u);
            batom_checkpoint mark;
            // Remembers position 3, so the rollback after the copy can read byte 3 again.
            batom_cursor_save(&s, &mark);
            u8 buffer[16] = {};
            // Asks for 16 with 7 left; the result says how many bytes of the buffer are good.
            EXPECT_EQ(batom_cursor_copy(&s, buffer, sizeof buffer), 7u);
            EXPECT_EQ(std::vector<u8>(buffer, buffer + 7), std::vector<u8>(data.begin() + 3, data.end()));
            EXPECT_EQ(batom_cursor_distance(&c, &s), 10u);
            batom_cursor_rollback(&s, &mark);
            EXPECT_EQ(batom_cursor_pos(&s), 3u);
            EXPECT_EQ(batom_cursor_next(&s), 3);
            // The read of byte 3 moved the cursor to 4, so 6 of the 100 bytes can be skipped.
            EXPECT_EQ(batom_cursor_skip(&s, 100), 6u);
            EXPECT_EQ(batom_cursor_size(&s), 0u);

            // Compare does not move and fails when fewer bytes are left.
            batom_cursor k = c;
            batom_cursor_skip(&k, 4);
            const u8 want[] = {4, 5, 6, 7, 8, 9};
            EXPECT_EQ(batom_cursor_compare(&k, want, 6), 0);
            // Enough bytes are left for this one, so it fails on content: the cursor stands at 4
            // and the bytes wanted start with 5.
            EXPECT_NE(batom_cursor_compare(&k, want + 1, 5), 0);
            // Agrees with all six bytes left and then wants a seventh, so only the length can make
            // it fail.
            const u8 longer[] = {4, 5, 6, 7, 8, 9, 10};
            EXPECT_NE(batom_cursor_compare(&k, longer, 7), 0);
            EXPECT_EQ(batom_cursor_pos(&k), 4u);
        });
    }
}

TEST_F(BatomTest, AnExtractLiesOverTheInputBytesAndHoldsTheAtomsItSpans) {
    std::vector<int> freed;
    const std::vector<u8> data = Bytes(30);
    batom_accum* acc = batom_accum_create(factory_);
    for (int i = 0; i < 3; ++i) {
        const Tag tag{&freed, i};
        batom_t a = batom_from_range(factory_, data.data() + 10 * i, 10, &kTagged, &tag);
        batom_accum_add_atom(acc, a);
        // From here on the accumulator's reference is the only one, so the atom's fate depends on
        // the accumulator and on extracts over it.
        batom_release(a);
    }
    batom_cursor first, last;
    batom_cursor_from_accum(&first, acc);
    batom_cursor_skip(&first, 8);
    last = first;
    batom_cursor_skip(&last, 4);  // bytes 8 to 11: the ends of atoms 0 and 1
    // The extract gets a tag of its own, so that its end can be told from those of the atoms below
    // it, 0 to 2.
    const Tag frameTag{&freed, 100};
    batom_t frame = batom_accum_extract(acc, &first, &last, &kTagged, &frameTag);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(batom_len(frame), 4u);
    EXPECT_EQ(static_cast<Tag*>(batom_userdata(frame))->id, 100);

    batom_cursor c;
    batom_cursor_from_atom(&c, frame);
    EXPECT_EQ(c.cached, data.data() + 8) << "the extract must point into the caller's bytes";
    batom_cursor_skip(&c, 2);
    // Two bytes on, the cursor leaves atom 0 and reads the first byte of atom 1, at offset 10 of
    // the input.
    EXPECT_EQ(batom_cursor_next(&c), 10);
    EXPECT_EQ(c.cached, data.data() + 11);

    // A trim past all three lets go of them, but the extract keeps 0 and 1.
    batom_cursor end;
    batom_cursor_from_accum(&end, acc);
    batom_cursor_skip(&end, 30);
    batom_accum_trim(acc, &end);
    EXPECT_EQ(batom_accum_len(acc), 0u);
    // Atom 2 lies outside bytes 8 to 11, so nothing holds it after the trim.
    EXPECT_EQ(freed, (std::vector<int>{2}));
    batom_release(frame);
    EXPECT_EQ(freed, (std::vector<int>{2, 100, 0, 1})) << "the callback first, then the atoms held, in order";

    // A zero-length extract is an atom of its own; a reversed or too long one is refused.
    for (int i = 0; i < 2; ++i) {
        batom_t a = batom_from_range(factory_, data.data(), 10, nullptr, nullptr);
        batom_accum_add_atom(acc, a);
        batom_release(a);
    }
    batom_cursor_from_accum(&first, acc);
    last = first;
    // Both cursors stand at the same place, which is allowed and gives a length of 0 and not null.
    batom_t empty = batom_accum_extract(acc, &first, &last, nullptr, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(batom_len(empty), 0u);
    batom_release(empty);
    batom_cursor_skip(&last, 5);
    // The cursors are swapped here, the start at 5 and the end at 0.
    EXPECT_EQ(batom_accum_extract(acc, &last, &first, nullptr, nullptr), nullptr);
    batom_cursor beyond = last;
    // Skipping stops at the end, so the position is set by hand to get a cursor past the 20 bytes
    // held.
    beyond.position = 21;
    EXPECT_EQ(batom_accum_extract(acc, &first, &beyond, nullptr, nullptr), nullptr);
    batom_accum_destroy(acc);
}

// The container-subtitle manager's scheme: each input atom's creation
// reference is parked with its predecessor and released by its free
// callback, so the caller's buffers go back strictly in order whichever
// frame goes first. This needs callbacks that free further atoms.
struct Chain {
    std::vector<int> returned;
    batom_t parked[8] = {};
};
struct Piece {
    Chain* chain;
    int index;
};
// Runs as a chain: releasing the next piece may free it at once, which enters this function again
// for that piece before the first call has returned.
void PieceFree(batom_t, void* user_data) {
    auto* p = static_cast<Piece*>(user_data);
    p->chain->returned.push_back(p->index);
    if (batom_t next = p->chain->parked[p->index]) {
        // The slot is cleared before the release, because that release can run further callbacks
        // on the same chain and the reference must be given up only once.
        p->chain->parked[p->index] = nullptr;
        batom_release(next);
    }
}

TEST_F(BatomTest, FreeCallbacksReleasingTheirSuccessorsGiveBuffersBackInOrder) {
    const std::vector<u8> data = Bytes(40);
    const batom_user pieceUser{PieceFree, sizeof(Piece)};
    Chain chain;
    batom_accum* acc = batom_accum_create(factory_);
    for (int i = 0; i < 4; ++i) {
        const Piece piece{&chain, i};
        batom_t a = batom_from_range(factory_, data.data() + 10 * i, 10, &pieceUser, &piece);
        ASSERT_NE(a, nullptr);
        batom_accum_add_atom(acc, a);
        // The first piece has no predecessor to wait for, so it is held only by the accumulator
        // and the frames. Every later one also waits in its predecessor's slot.
        if (i == 0)
            batom_release(a);
        else
            chain.parked[i - 1] = a;
    }
    // Frames: bytes 5..14 (pieces 0, 1), 30..39 (piece 3), then the accumulator is emptied.
    auto extract = [&](size_t from, size_t to) {
        batom_cursor first, last;
        batom_cursor_from_accum(&first, acc);
        batom_cursor_skip(&first, from);
        last = first;
        batom_cursor_skip(&last, to - from);
        return batom_accum_extract(acc, &first, &last, nullptr, nullptr);
    };
    batom_t early = extract(5, 15);
    batom_t late = extract(30, 40);
    // Afterwards pieces 0 and 1 are held by early, piece 3 by late, and pieces 1 to 3 also by
    // their slots. Piece 2 lies in no frame and lives through its slot alone.
    batom_accum_clear(acc);
    EXPECT_TRUE(chain.returned.empty()) << "the frame over pieces 0 and 1 still holds them";
    // Takes away the frame's hold on piece 3, which is still parked with piece 2.
    batom_release(late);
    EXPECT_TRUE(chain.returned.empty()) << "piece 3 must wait for the pieces before it";
    // Piece 0 goes first and releases the parked reference of 1. Once the frame lets go of 1 as
    // well, its callback frees 2, and that of 2 frees 3.
    batom_release(early);
    EXPECT_EQ(chain.returned, (std::vector<int>{0, 1, 2, 3}));
    batom_accum_destroy(acc);
}

TEST_F(BatomTest, TheFactoryRefusesPastItsTableAndLargeUserDataComesFromItsAllocator) {
    const std::vector<u8> data = Bytes(4);
    std::vector<batom_t> atoms;
    // Fills each of the 16 entries that SetUp asked for.
    for (int i = 0; i < 16; ++i)
        atoms.push_back(batom_from_range(factory_, data.data(), 4, nullptr, nullptr));
    for (batom_t a : atoms) ASSERT_NE(a, nullptr);
    EXPECT_EQ(standin::batom::LiveObjects().atoms, 16u);
    // A full table gives null and not a larger table, so callers have to check the result.
    EXPECT_EQ(batom_from_range(factory_, data.data(), 4, nullptr, nullptr), nullptr);

    // An extract needs an entry too.
    batom_accum* acc = batom_accum_create(factory_);
    batom_accum_add_atom(acc, atoms[0]);
    batom_cursor first, last;
    batom_cursor_from_accum(&first, acc);
    last = first;
    batom_cursor_skip(&last, 4);
    EXPECT_EQ(batom_accum_extract(acc, &first, &last, nullptr, nullptr), nullptr);
    batom_accum_destroy(acc);

    // Frees one entry, which the atom with the large user data then takes.
    batom_release(atoms.back());
    atoms.pop_back();
    const u32 blocks = standin::bkni::LiveObjects().blocks;
    std::vector<u8> big(200, 0x5C);
    // User data without a free callback is allowed; the bytes are kept all the same.
    const batom_user bigUser{nullptr, big.size()};
    batom_t withBig = batom_from_range(factory_, data.data(), 4, &bigUser, big.data());
    ASSERT_NE(withBig, nullptr);
    // The 200 bytes take a block of their own, counted against the number just before. It goes
    // back together with the atom.
    EXPECT_EQ(standin::bkni::LiveObjects().blocks, blocks + 1);
    EXPECT_EQ(std::vector<u8>(static_cast<u8*>(batom_userdata(withBig)),
                              static_cast<u8*>(batom_userdata(withBig)) + 200),
              big);
    // Locks and releases balance: two locks, three releases free it.
    batom_lock(withBig);
    batom_lock(withBig);
    // Creation gave one reference and the two locks made three. After two releases one is left, so
    // the block must still be there.
    batom_release(withBig);
    batom_release(withBig);
    EXPECT_EQ(standin::bkni::LiveObjects().blocks, blocks + 1);
    batom_release(withBig);
    EXPECT_EQ(standin::bkni::LiveObjects().blocks, blocks);
    for (batom_t a : atoms) batom_release(a);
    EXPECT_EQ(standin::batom::LiveObjects().atoms, 0u);
}

TEST_F(BatomTest, APipeGivesAtomsBackOldestFirstAndFlushReleasesTheRest) {
    std::vector<int> freed;
    std::vector<u8> data = Bytes(1);
    // The fixture's 16 entries would not do: after the second push, 34 atoms are alive at once.
    batom_factory* big = batom_factory_create(&bkni_alloc, 64);
    batom_pipe* pipe = batom_pipe_create(big);
    EXPECT_EQ(batom_pipe_peek(pipe), nullptr);
    EXPECT_EQ(batom_pipe_pop(pipe), nullptr);
    std::vector<batom_t> pushed;
    // 40 atoms: past the first ring's room, with pops in between so that
    // the ring has wrapped when it grows.
    int next = 0;
    // Pushing passes the creation reference to the pipe, so there is no release here. A pop passes
    // it to the caller, who then has to release the atom.
    auto push = [&](int n) {
        for (int i = 0; i < n; ++i, ++next) {
            const Tag tag{&freed, next};
            batom_t a = batom_from_range(big, data.data(), 1, &kTagged, &tag);
            pushed.push_back(a);
            batom_pipe_push(pipe, a);
        }
    };
    push(10);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(batom_pipe_peek(pipe), pushed[i]);
        batom_t a = batom_pipe_pop(pipe);
        EXPECT_EQ(a, pushed[i]);
        batom_release(a);
    }
    // Four atoms are left from the first ten, so the pipe now holds 34, and the oldest is number
    // 6.
    push(30);
    EXPECT_EQ(batom_pipe_peek(pipe), pushed[6]);
    EXPECT_EQ(freed.size(), 6u) << "peek takes no reference";
    for (int i = 6; i < 20; ++i) {
        batom_t a = batom_pipe_pop(pipe);
        ASSERT_EQ(a, pushed[i]);
        batom_release(a);
    }
    // Fourteen more were popped, numbers 6 to 19. The flush releases the remaining 20 to 39,
    // oldest first, so the whole record runs from 0 to 39.
    batom_pipe_flush(pipe);
    std::vector<int> order(40);
    std::iota(order.begin(), order.end(), 0);
    EXPECT_EQ(freed, order);
    push(3);
    // Numbers 40 to 42 are still inside. The pipe must go before its factory does.
    batom_pipe_destroy(pipe);  // releases what it holds
    EXPECT_EQ(freed.size(), 43u);
    batom_factory_destroy(big);
}

TEST(BatomBits, ReadsMostSignificantBitFirstAndZerosPastTheEnd) {
    static const u8 kBytes[] = {0xA5, 0x0F, 0xF0, 0x81};
    batom_factory* f = batom_factory_create(&bkni_alloc, 2);
    batom_t a = batom_from_range(f, kBytes, sizeof kBytes, nullptr, nullptr);
    batom_cursor c;
    batom_cursor_from_atom(&c, a);
    batom_bitstream bits;
    batom_bitstream_init(&bits, &c);
    // The first byte, 0xA5, is 1010 0101 in bits and is read in pieces of 1, 3 and 4: 1, 010 and
    // 0101.
    EXPECT_EQ(batom_bitstream_bits(&bits, 1), 1u);
    EXPECT_EQ(batom_bitstream_bits(&bits, 3), 0b010u);
    EXPECT_EQ(batom_bitstream_bits(&bits, 4), 0b0101u);
    // Crosses a byte boundary: all of 0x0F and the upper half of 0xF0 give 0x0FF.
    EXPECT_EQ(batom_bitstream_bits(&bits, 12), 0x0FFu);
    EXPECT_EQ(batom_bitstream_bits(&bits, 2), 0b00u);
    // 22 bits have been read by now. Aligning drops the last two of the third byte, so reading
    // goes on at 0x81.
    batom_bitstream_align(&bits);
    EXPECT_FALSE(batom_bitstream_eof(&bits));
    EXPECT_EQ(batom_bitstream_bits(&bits, 6), 0b100000u);
    // Two bits are left, 01. They stay at the top of the result and six zeros fill the rest, so
    // the value is 0x40 and not 1.
    EXPECT_EQ(batom_bitstream_bits(&bits, 8), 0b01000000u) << "the last two bits, then zeros";
    EXPECT_TRUE(batom_bitstream_eof(&bits));
    EXPECT_EQ(batom_bitstream_bits(&bits, 32), 0u);

    // 32 bits at once, and a 32-bit read that runs off the end.
    batom_cursor_from_atom(&c, a);
    // The stream is set up again from a fresh cursor to start over at the first bit.
    batom_bitstream_init(&bits, &c);
    EXPECT_EQ(batom_bitstream_bits(&bits, 32), 0xA50FF081u);
    batom_cursor_from_atom(&c, a);
    batom_bitstream_init(&bits, &c);
    EXPECT_EQ(batom_bitstream_bits(&bits, 4), 0xAu);
    // After the first 4 bits, 28 are left. They fill the top of the result and the missing 4 come
    // as zeros, hence the 0 at its end.
    EXPECT_EQ(batom_bitstream_bits(&bits, 32), 0x50FF0810u);
    batom_release(a);
    batom_factory_destroy(f);
}

}  // namespace
