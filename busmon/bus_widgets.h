#pragma once
// What the bus monitor's window and dialogs share: controls made at their
// designed place and size, and backgrounds in a record's colour with text
// that stays readable on them.
#include "common/types.h"

#include <QString>

class QWidget;

namespace bus_widgets {

// Puts a control at its place and size, in twips.
void place(QWidget* w, double left, double top, double width, double height);

// A new control of the kind, named, at its designed place and size (twips).
template <class W>
W* make_control(QWidget* parent, const QString& name, double left, double top, double width,
                double height) {
    auto* w = new W(parent);
    w->setObjectName(name);
    place(w, left, top, width, height);
    return w;
}

// The control's background (BGR) and, on a dark one, white text.
void paint_back(QWidget* w, Long bgr);
// The control's background and text as the application's palette has them
// for a button (the system's button face).
void paint_button_face(QWidget* w);
// The background and text of the control's window (a dialog's own colour).
void paint_window_face(QWidget* w);

} // namespace bus_widgets
