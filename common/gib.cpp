/*
 * Keeps track of the suite's single message box. detail::show tidies the arguments, offers the
 * request to the prompter and, when that gives no answer, hands it to the window installed with
 * set_box_window. The flag loaded is set for that call and cleared by box_gone or gmb_unload, so
 * that a box already gone is not taken down again.
 */
#include "common/gib.h"

#include "platform/prompter.h"

namespace gib {
namespace {

bool loaded = false;
bool has_title = false;
detail::BoxWindow* window = nullptr;

} // namespace

namespace detail {

BoxWindow* set_box_window(BoxWindow* w) {
    BoxWindow* old = window;
    window = w;
    return old;
}

void box_gone() {
    loaded = false;
}

Integer show(const QString& prompt_text, QString& pipe_delimited_button_text, Long window_style,
             const QString& window_title, QString& font_name, double wait_time_sec,
             Long min_font_size, Long max_font_size) {
    if (loaded) gmb_unload();
    if (font_name.isEmpty()) font_name = QString::fromLatin1(kDefaultFont);
    if (wait_time_sec != 0) pipe_delimited_button_text = QString();
    has_title = !window_title.isEmpty();

    platform::GmbRequest req;
    req.prompt = prompt_text;
    req.buttons = pipe_delimited_button_text;
    req.style = window_style;
    req.title = window_title;
    req.font = font_name;
    req.wait_s = wait_time_sec;
    req.min_font = min_font_size;
    req.max_font = max_font_size;
    if (const std::optional<int> answer = platform::prompter().gmb(req))
        return static_cast<Integer>(*answer);
    if (!window) return -1;
    // Set before the call, because a modal box returns only when it is down; set afterwards, the
    // flag would claim a box that has already gone.
    loaded = true;
    return window->show(req);
}

} // namespace detail

Integer gmb_show(const GmbShow& box) {
    return gmb_show(box.prompt, box.buttons, box.style, box.title, box.font, box.wait_s,
                    box.min_font, box.max_font);
}

Integer gmb_warn(const QString& prompt_text, const QString& pipe_delimited_button_text,
                 const QString& window_title) {
    if (prompt_text.isEmpty()) return -1;
    return gmb_show({prompt_text, pipe_delimited_button_text, kSchemeYellow, window_title,
                     QString::fromLatin1(kDefaultFont)});
}

void gmb_unload() {
    if (!loaded) return;
    // Cleared first, so a call that comes back here during take_down returns at once.
    loaded = false;
    if (window) window->take_down();
}

bool gmb_has_title() {
    return has_title;
}

} // namespace gib
