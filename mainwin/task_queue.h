#pragma once
// The main window's task queue and graphing gate: plain state, no widgets.
//
// Nearly every user action of the main window becomes a task code that
// waits in a circular queue of 200 slots until the main loop takes it, one
// per pass. The graphing gate decides whether the loop may poll at all; it
// is one flag with a small stack of saved values, so that an operation can
// close it for a while and put back what it found.
#include "common/types.h"

#include <array>

namespace mainwin {

// ---- Task codes ----------------------------------------------------------------------
namespace task {

inline constexpr Long kNone = 0;
// Front-panel keys: code 1 to 3 send "KYD" to "KYF", 4 to 6 "ASA" to "ASC".
inline constexpr Long kKeyTare = 1;
inline constexpr Long kKeyHold = 2;
inline constexpr Long kKeyReset = 3;
inline constexpr Long kShuntOff = 4;
inline constexpr Long kShuntPositive = 5;
inline constexpr Long kShuntNegative = 6;
inline constexpr Long kTestMode = 7;
inline constexpr Long kToggleSaving = 8;
inline constexpr Long kPauseSaving = 9;
inline constexpr Long kDisplayedType = 20;
inline constexpr Long kGraphStyle = 21;
// View menu: member i posts 100 + i.
inline constexpr Long kViewFirst = 100;
inline constexpr Long kViewTime = 100;
inline constexpr Long kViewXChannel1 = 101; // 101..103: a channel on the X axis
inline constexpr Long kViewPlot1 = 105;     // 105..107: plot flag of a channel
inline constexpr Long kViewDisplay1 = 109;  // 109..111: display flag of a channel
inline constexpr Long kViewGrid = 113;
inline constexpr Long kViewFullScale = 115;
inline constexpr Long kViewCentreZero = 116;
inline constexpr Long kViewCentreData = 117;
inline constexpr Long kViewZoomIn = 118;
inline constexpr Long kViewZoomOut = 119;
inline constexpr Long kViewTailLast = 119; // 100..119 end with the common View tail
inline constexpr Long kViewDataFiles = 121;
inline constexpr Long kViewTechnicalInfo = 122;
inline constexpr Long kViewAbout = 124;
inline constexpr Long kViewLast = 124;
// Menus: member i of the File, Misc and Edit menus posts 500 + i, 600 + i,
// 700 + i; a click on logic I/O lamp i posts 800 + i.
inline constexpr Long kFileFirst = 500;
inline constexpr Long kFileLast = 599;
inline constexpr Long kMiscFirst = 600;
inline constexpr Long kMiscNoiseRaw = 600;
inline constexpr Long kMiscNoiseEngineering = 601;
inline constexpr Long kMiscSendMessage = 602;
inline constexpr Long kMiscPersonality = 603;
inline constexpr Long kMiscZeroCals = 604;
inline constexpr Long kMiscGainTest = 605;
inline constexpr Long kMiscLast = 605;
inline constexpr Long kEditFirst = 700;
inline constexpr Long kEditLast = 799;
inline constexpr Long kForcedOutputFirst = 800;
inline constexpr Long kForcedOutputLast = 899;
inline constexpr Long kShutdown = 900;
// A change of graphing-limit box i posts 1000 + i.
inline constexpr Long kGraphLimitFirst = 1000;
inline constexpr Long kGraphLimitLast = 1010;
inline constexpr Long kRelayout = 1100;

} // namespace task

// ---- The queue -----------------------------------------------------------------------

class TaskQueue {
public:
    // Slots 1 to 200 hold codes; slot 0 is never used.
    static constexpr Integer kSlots = 200;
    // With 200 waiting the two positions would be equal again, as if empty.
    static constexpr int kCapacity = kSlots - 1;

    // Appends a code and traces it. A full queue refuses it (and traces
    // that) rather than overwrite the codes that wait; one slot is kept for
    // the shutdown code, whose close request has already been cancelled, so
    // that it always finds room. False when refused.
    bool post(Long code);
    // Removes and returns the oldest waiting code; task::kNone when empty.
    Long next();
    // The code next() would return, without removing it.
    Long peek() const;

    int waiting() const;
    bool empty() const { return write_ == read_; }
    // The slot of the last code posted and of the last code taken.
    Integer write_position() const { return write_; }
    Integer read_position() const { return read_; }

    // The slot after p: from 200, or from anything outside 1 to 200, to 1.
    static Integer advance(Integer p);

private:
    std::array<Long, kSlots + 1> slots_{};
    Integer write_ = 0;
    Integer read_ = 0;
};

// ---- The graphing gate -----------------------------------------------------------------

class GraphingGate {
public:
    static constexpr int kStackSize = 11;

    enum Op : Long {
        kOpen = 0,
        kClose = 1,
        kRestore = 2,      // the state saved last
        kSaveAndClose = 3, // saves the present state, then closes
    };

    // Applies an operation; any other value does nothing. Callers pair their
    // saves and restores. A save on a full stack remembers nothing and its
    // restore closes the gate, the safe state (nothing polls); a restore
    // with nothing saved leaves the gate as it is. Both are traced.
    void apply(Long op);

    bool is_open() const { return open_; }
    Integer depth() const { return depth_; }

private:
    bool open_ = false;
    std::array<bool, kStackSize> stack_{};
    Integer depth_ = 0;
    // Saves made on a full stack and not yet restored.
    Integer lost_ = 0;
};

} // namespace mainwin
