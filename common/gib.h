#pragma once
// The suite's own message box: a prompt, a "|"-separated list of button
// captions (with "?" codes for rows, colours, focus, spacers, italics and
// disabled buttons), a window style, a title and a font; the box picks the
// largest font size at which it fits on the screen and returns the 0-based
// index of the clicked button. It can also be shown without waiting, with a
// count-down that closes it by itself, or with an endless progress bar. There
// is one box at a time: showing one takes down any box still open.
//
// Every box is first offered to the prompter (platform/prompter.h); a scripted
// prompter answers it there and no window is shown. The box's window comes
// from common_ui::install(); a headless program has none.
#include "common/types.h"
#include "platform/fonts.h"
#include "platform/prompter.h"

#include <QString>
#include <type_traits>
#include <utility>

namespace gib {

// Bits of the window style.
inline constexpr Long kStyleSchemeMask = 0xFFFFFF; // colour scheme number
inline constexpr Long kStyleCentred = 0x1000000;   // text centred
inline constexpr Long kStyleBorder = 0x2000000;    // text box with a border
inline constexpr Long kStyleModeless = 0x4000000;  // shown without waiting
inline constexpr Long kStyleVerbatim = 0x8000000;  // no backslash escapes
// Colour schemes (any other number: the window's own colours).
inline constexpr Long kSchemeRed = 16;
inline constexpr Long kSchemeYellow = 48;
inline constexpr Long kSchemeGreen = 64;
inline constexpr Long kSchemeRedYellow = 96;

inline constexpr const char* kDefaultFont = platform::fonts::kFixedFont;

namespace detail {
// The window of the box (frm_gib), installed by common_ui::install().
class BoxWindow {
public:
    virtual ~BoxWindow() = default;
    // Builds and shows the box of req (its font and buttons already
    // adjusted). Modal: returns its result once it is taken down. Modeless:
    // returns at once, -1 or the result of a box already taken down.
    virtual Integer show(const platform::GmbRequest& req) = 0;
    // Takes down the box shown, if any.
    virtual void take_down() = 0;
};
// Installs the window (nullptr: none) and returns the previous one.
BoxWindow* set_box_window(BoxWindow* window);
// The window tells the module that its box went away without gmb_unload.
void box_gone();

Integer show(const QString& prompt_text, QString& pipe_delimited_button_text, Long window_style,
             const QString& window_title, QString& font_name, double wait_time_sec,
             Long min_font_size, Long max_font_size);

// The caller's own QString variable, or a copy of anything else (a literal,
// a temporary, a constant), so that only a caller's variable is written to.
template <class T> QString& in_out(T&& arg, QString& copy) {
    if constexpr (std::is_same_v<T, QString&>) {
        return arg;
    } else {
        copy = QString(std::forward<T>(arg));
        return copy;
    }
}
} // namespace detail

// Shows the box and returns the index of the clicked button among the
// non-empty entries (spacers count), 0 when a count-down ran out, -1 when the
// box is shown without waiting or was taken down without a click.
// wait_time_sec: 0 none, positive a count-down, negative an endless bar (a
// magnitude below 0.05 s counts as a count-down of one tenth). Font sizes of
// 0 or less search 6 to 36 points.
// Written back when the caller passes QString variables: an empty font_name
// becomes "Courier New", and pipe_delimited_button_text becomes "" whenever
// wait_time_sec is not 0 (a timed box has no buttons).
template <class Buttons, class Font>
Integer gmb_show(const QString& prompt_text, Buttons&& pipe_delimited_button_text,
                 Long window_style, const QString& window_title, Font&& font_name,
                 double wait_time_sec, Long min_font_size, Long max_font_size) {
    QString buttons_copy, font_copy;
    return detail::show(
        prompt_text,
        detail::in_out(std::forward<Buttons>(pipe_delimited_button_text), buttons_copy),
        window_style, window_title, detail::in_out(std::forward<Font>(font_name), font_copy),
        wait_time_sec, min_font_size, max_font_size);
}

// The parameters of one box by name, for callers that have no variable to
// write back to.
struct GmbShow {
    QString prompt{}, buttons{};
    Long style = 0;
    QString title{}, font{};
    double wait_s = 0;
    Integer min_font = 8, max_font = 36;
};
Integer gmb_show(const GmbShow& box);

// A warning in yellow, font "Courier New" 8 to 36 points; an empty prompt
// shows nothing and returns -1.
Integer gmb_warn(const QString& prompt_text, const QString& pipe_delimited_button_text,
                 const QString& window_title);

// Takes down the box that is shown, if any.
void gmb_unload();

// Whether the last box shown has a title.
bool gmb_has_title();

} // namespace gib
