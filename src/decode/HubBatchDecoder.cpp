/*
 * Builds, once, the table that lets the batch decoder handle a hub byte with a lookup. Each state
 * is unpacked into two frame positions and a delimiter flag, moved on by one byte class, then
 * packed again with flags for the caller to act on. The rules repeat those of HubDecoder and
 * HubFrameFinder, so a change there is needed here too.
 */
#include "HubBatchDecoder.h"

namespace {

// HubDecoder's two frames and the delimiter flag, packed into a table state.
struct Frames
{
    static constexpr int MaxHubPos = 45; // HubDecoder::HubFrameSize: a store at it overflows
    static constexpr int FinderStates = 5;
    static constexpr int Count = (MaxHubPos + 1) * FinderStates * 2;
    // With the pending 0x5D: state * 2 + 1 while one is.
    static constexpr int WithEscape = Count * 2;

    int hubPos = 0;     // 0 to 45
    int finderPos = -1; // -1 to 3
    bool prevWasDelimiter = false;

    static Frames of(int state)
    {
        return {state / (FinderStates * 2), state / 2 % FinderStates - 1, state % 2 == 1};
    }
    // The + 1 maps finderPos -1 to 0, so the start values pack to state 0. Positions 2 and 1
    // without the flag give (10 + 1 + 1) * 2 = 24, which of() unpacks again.
    int state() const { return (hubPos * FinderStates + finderPos + 1) * 2 + (prevWasDelimiter ? 1 : 0); }
};

constexpr int FirstNonDataId = 0x32;
constexpr int LastFinderId = 0x3F;
constexpr int ClosingPos = 5;

} // namespace

quint32 HubBatchDecoder::transition(int state, int byteClass)
{
    // No next state is given: the caller steps back one row, to the even state, and looks up
    // there.
    if (state % 2 == 1)
        return AfterEscape;
    if (byteClass == EscapeByte)
        return quint32((state + 1) * ClassCount) | EscapeOpen;
    Frames f = Frames::of(state / 2);
    quint32 flags = 0;
    const auto entry = [&] { return quint32(f.state() * 2 * ClassCount) | flags; };
    // A store that would overflow drops the frame and throws before anything after it.
    const auto store = [&] {
        if (f.hubPos >= Frames::MaxHubPos) {
            f.hubPos = 0;
            flags |= Overflow;
            return false;
        }
        ++f.hubPos;
        return true;
    };
    if (byteClass == DelimiterByte) {
        if (f.finderPos == 3)
            flags |= Found;
        f.finderPos = 0;
        // On overflow the delimiter flag keeps its old value, as HubDecoder throws before setting
        // it.
        if (f.hubPos > 0 && !store())
            return entry();
        f.prevWasDelimiter = true;
        if (f.hubPos == ClosingPos) {
            f.hubPos = 0;
            flags |= Closed;
        }
        return entry();
    }
    const int byte = byteClass == RecordId ? 0 : byteClass == FinderId ? FirstNonDataId : LastFinderId + 1;
    if (unsigned(f.finderPos) < 3)
        f.finderPos = f.finderPos == 0 && byte > LastFinderId ? -1 : f.finderPos + 1;
    else
        f.finderPos = -1;
    // store() moves this on to 2, so two value bytes and a delimiter reach ClosingPos.
    if (byte < FirstNonDataId && f.prevWasDelimiter)
        f.hubPos = 1;
    if (f.hubPos > 0 && !store())
        return entry();
    f.prevWasDelimiter = false;
    return entry();
}

const HubBatchDecoder::Tables HubBatchDecoder::Table = [] {
    // 920 states times 5 classes make 4600 entries, so offsets stay clear of the flag bits from
    // 8192 up.
    static_assert(Frames::WithEscape * ClassCount <= StateMask + 1);
    Tables made;
    for (int b = 0; b < 256; ++b) {
        made.classOf[b] = b == Delimiter        ? DelimiterByte
                          : b == HubEscape      ? EscapeByte
                          : b < FirstNonDataId ? RecordId
                          : b <= LastFinderId  ? FinderId
                                               : OtherData;
    }
    for (int state = 0; state < Frames::WithEscape; ++state) {
        for (int c = 0; c < ClassCount; ++c)
            made.next[state * ClassCount + c] = transition(state, c);
    }
    return made;
}();
