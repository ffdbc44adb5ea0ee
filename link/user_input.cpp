/*
 * Holds the contents of one input dialog in a static State and works out what its form shows.
 * setup_input_dialog fills State, then opens the form; input_form_plan gives a copy of the rows
 * and captions for drawing, the setters change single entries, and cancel_input records a refusal.
 * The show functions clear the cancelled flag before opening, because their result is that flag's
 * opposite after the form closes. A second dialog opened meanwhile would overwrite the first one's
 * data.
 */
#include "link/user_input.h"

#include "common/tolz_text.h"
#include "common/tolz_time.h"
#include "link/frm_user_input.h"

#include <algorithm>
#include <array>
#include <vector>

namespace user_input {
namespace {

struct State {
    // One slot more than kMaxFields, because the empty row that ends the list is stored at index
    // count, which can be 50.
    std::array<InputField, kMaxFields + 1> fields;
    Integer count = 0;
    QString title;
    std::array<QString, 2> buttons;
    bool cancelled = false;
};

State& state() {
    static State s;
    return s;
}

// Up to 50 entries, the last taking the rest.
std::vector<QString> split_fields(const QString& text, const QString& separator, Integer& n) {
    std::vector<QString> parts(kMaxFields + 1); // the upper bound plus one
    n = tolz::split_into(text, separator, parts);
    return parts;
}

bool show_modal() {
    // The form is modal, so the flag is read only after it has closed. Callers clear the flag
    // first; one left set would turn an accept into a cancel.
    frm_user_input form;
    form.show_modal();
    return !state().cancelled;
}

} // namespace

bool setup_input_dialog(const QString& separator, const QString& labels, const QString& texts,
                        const QString& title, const QString& comments, const QString& buttons) {
    State& s = state();
    s.cancelled = false;
    // Wipes all rows, so a shorter dialog keeps no text, comment or read-only state from a longer
    // one before it.
    s.fields.fill(InputField{});

    Integer n_labels = 0, n_texts = 0, n_comments = 0;
    const std::vector<QString> label_list = split_fields(labels, separator, n_labels);
    const std::vector<QString> text_list = split_fields(texts, separator, n_texts);
    const std::vector<QString> comment_list = split_fields(comments, separator, n_comments);
    // The labels alone set the number of rows: with three labels and one text, rows 1 and 2 keep
    // an empty text, and a fourth comment is ignored.
    s.count = n_labels;
    for (Integer i = 0; i < s.count; ++i) {
        const auto u = static_cast<size_t>(i);
        s.fields[u] = new_input_field(label_list[u]);
        if (i < n_texts) s.fields[u].text = text_list[u];
        if (i < n_comments) s.fields[u].comment = comment_list[u];
    }

    if (buttons == kNoButtons) {
        s.buttons = {QStringLiteral("Ok"), QStringLiteral("Cancel")};
    } else {
        Integer nb = 0;
        const std::vector<QString> b = split_fields(buttons, separator, nb);
        // With only one caption given the second stays empty, and plan_of later shows it as
        // "Cancel".
        s.buttons = {nb > 0 ? b[0] : QString(), nb > 1 ? b[1] : QString()};
    }
    s.title = title;
    s.fields[static_cast<size_t>(s.count)] = new_input_field(QString());
    return show_modal();
}

bool show_input_dialog_again() {
    // A cancel of an earlier show must not answer this one.
    state().cancelled = false;
    return show_modal();
}

bool input_text(Integer index, QString& text) {
    if (!input_index_valid(index, state().count)) {
        text.clear();
        return false;
    }
    text = state().fields[static_cast<size_t>(index)].text;
    return true;
}

bool input_enabled(Integer index, bool& enabled) {
    if (!input_index_valid(index, state().count)) {
        enabled = false;
        return false;
    }
    enabled = state().fields[static_cast<size_t>(index)].enabled;
    return true;
}

QString input_label(Integer index) {
    if (!input_index_valid(index, state().count)) return QString();
    return state().fields[static_cast<size_t>(index)].label;
}

QString input_comment(Integer index) {
    if (!input_index_valid(index, state().count)) return QString();
    return state().fields[static_cast<size_t>(index)].comment;
}

Integer input_field_count() {
    return state().count;
}

QString input_title() {
    return state().title;
}

void set_input_text(Integer index, const QString& text) {
    if (!input_index_valid(index, state().count)) {
        tolz::debug_trace(QStringLiteral("User-Input Index Bad:") + QString::number(index), false);
        tolz::debug_trace(QStringLiteral("User-Input Data     :") + text, false);
        return;
    }
    // Works on a copy, since take_lock_prefix edits its argument. The flag is set either way:
    // "]12" stores "12" and locks the row, a later "12" unlocks it.
    QString t = text;
    const bool enabled = take_lock_prefix(t);
    InputField& f = state().fields[static_cast<size_t>(index)];
    f.text = t;
    f.enabled = enabled;
}

void set_input_comment(Integer index, const QString& text) {
    if (!input_index_valid(index, state().count)) {
        tolz::debug_trace(QStringLiteral("User-Input Index Bad:") + QString::number(index), false);
        tolz::debug_trace(QStringLiteral("User-Input Comment  :") + text, false);
        return;
    }
    state().fields[static_cast<size_t>(index)].comment = text;
}

void set_input_button(Integer index, const QString& caption) {
    if (index == 0 || index == 1) state().buttons[static_cast<size_t>(index)] = caption;
}

QString input_button(Integer index) {
    if (index == 0 || index == 1) return state().buttons[static_cast<size_t>(index)];
    return QString();
}

void cancel_input() {
    state().cancelled = true;
}

bool input_cancelled() {
    return state().cancelled;
}

bool input_index_valid(Integer index, Integer count) {
    return 0 <= index && index < count;
}

bool take_lock_prefix(QString& text) {
    if (!text.isEmpty() &&
        tolz::is_in_list(text.left(1), QStringLiteral(")|]|}"), QStringLiteral("|"))) {
        // Only one character goes: "))x" gives ")x", so a locked text can still begin with a
        // bracket.
        text.remove(0, 1);
        return false;
    }
    return true;
}

InputFormPlan plan_of(const QString& title, const std::vector<InputField>& rows,
                      const QString& accept_caption, const QString& cancel_caption) {
    InputFormPlan plan;
    plan.title = title;
    plan.rows = rows;
    // Without rows, or with every row locked, accept_enabled stays false. One non-empty comment is
    // enough for has_comments.
    for (const InputField& f : rows) {
        plan.accept_enabled = plan.accept_enabled || f.enabled;
        plan.has_comments = plan.has_comments || !f.comment.isEmpty();
    }
    plan.accept_caption = accept_caption.isEmpty() ? QStringLiteral("OK") : accept_caption;
    plan.cancel_caption = cancel_caption.isEmpty() ? QStringLiteral("Cancel") : cancel_caption;
    return plan;
}

InputFormPlan input_form_plan() {
    const State& s = state();
    const std::vector<InputField> rows(s.fields.begin(), s.fields.begin() + s.count);
    return plan_of(s.title, rows, s.buttons[0], s.buttons[1]);
}

InputColumns input_columns(QSizeF sample, const std::vector<QSizeF>& labels,
                           const std::vector<QSizeF>& comments) {
    // For a 1000 x 200 sample, a 1500 x 240 label and an 800 x 300 comment the results are 1650,
    // 1650, 880 and 360. Without comments c stays 0, while the sample gives the other columns and
    // the row height a minimum.
    double w = sample.width(), h = sample.height(), c = 0;
    for (const QSizeF& l : labels) {
        w = std::max(w, l.width());
        h = std::max(h, l.height());
    }
    for (const QSizeF& m : comments) {
        c = std::max(c, m.width());
        h = std::max(h, m.height());
    }
    return {1.1 * w, 1.1 * w, 1.1 * c, 1.2 * h};
}

InputField new_input_field(const QString& label) {
    InputField f;
    f.label = label.trimmed();
    return f;
}

} // namespace user_input
