#pragma once
// The message box's button list read without a window: the "|"-separated
// entries (at most 100, the last keeping the rest), tooltips after "?:", and
// the "?" codes for italics, disabled buttons, focus, colours, spacers and
// rows. The box's window lays the result out.
#include "common/types.h"

#include <QString>
#include <optional>
#include <vector>

namespace gib {

struct GmbButton {
    QString caption;
    QString tooltip;            // "" without "?:"
    std::optional<Long> colour; // BGR; nothing: the default button face
    bool italic = false;        // captions are always bold, italic with "?/"
    bool disabled = false;
    bool spacer = false; // hidden, but keeps its place and its index
    int row = 0;
};

struct GmbRow {
    QString align;     // "" or "?." centred, "?<" left, "?>" right, "? " centred
    bool half = false; // a half-height row ("? ")
};

struct GmbButtonList {
    std::vector<GmbButton> buttons; // the non-empty entries, in order
    std::vector<GmbRow> rows;       // at least the first row
    Integer focus_index = 0;        // the last button marked "?!", else 0
};

// The buttons of a box with this list and window style (exactly the
// modeless style shows none).
GmbButtonList parse_button_list(const QString& list, Long window_style);

} // namespace gib
