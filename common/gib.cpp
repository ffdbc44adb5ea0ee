#include "common/gib.h"

#include "common/frm_gib.h"
#include "common/tolz_time.h"
#include "platform/prompter.h"

#include <QPointer>

namespace gib {
namespace {

bool loaded = false;
bool has_title = false;
QPointer<frm_gib> current;

} // namespace

namespace detail {

bool is_current(const QObject* box) {
    return box && current.data() == box;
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

    // Each call has a window of its own, so that a box shown from a handler
    // while another waits never hands its answer to the other's caller.
    auto* box = new frm_gib;
    box->gmb_init(prompt_text, pipe_delimited_button_text, window_style, window_title, font_name,
                  wait_time_sec, min_font_size, max_font_size);
    loaded = true;
    current = box;
    box->build_box();
    if (!(window_style & kStyleModeless)) {
        box->exec();
        const Integer result = box->gmb_ret();
        if (current == box) {
            current = nullptr;
            loaded = false;
        }
        delete box;
        return result;
    }
    const QPointer<frm_gib> shown = box;
    box->show();
    tolz::pause_ms(0);
    return shown ? shown->gmb_ret() : Integer(-1);
}

} // namespace detail

Integer gmb_warn(const QString& prompt_text, const QString& pipe_delimited_button_text,
                 const QString& window_title) {
    if (prompt_text.isEmpty()) return -1;
    QString buttons = pipe_delimited_button_text;
    QString font = QString::fromLatin1(kDefaultFont);
    return gmb_show(prompt_text, buttons, kSchemeYellow, window_title, font, 0, 8, 36);
}

void gmb_unload() {
    if (!loaded) return;
    loaded = false;
    frm_gib* box = current.data();
    current = nullptr;
    if (!box) return;
    box->take_down();
    // A modal box belongs to the call that waits on it; a modeless one to nobody.
    if (box->style() & kStyleModeless) box->deleteLater();
}

bool gmb_has_title() {
    return has_title;
}

} // namespace gib
