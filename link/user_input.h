#pragma once
// The data of the generic input dialog: up to 50 labelled text fields with
// comments, two button captions, a title and a cancelled flag. The form
// frm_user_input is its view: it builds its rows from this data whenever it
// is laid out and copies the typed texts back when the user accepts. One
// dialog at a time.
#include "common/types.h"

#include <QSizeF>
#include <QString>
#include <vector>

namespace user_input {

struct InputField {
    QString label;       // trimmed of blanks; an empty label marks the end of the rows
    QString comment;     // right of the text box
    QString text;        // contents of the text box
    bool enabled = true; // false: the text box cannot be edited
};

inline constexpr Integer kMaxFields = 50;

// The default of setup_input_dialog's buttons: "no captions given". It never
// reaches the screen.
inline const QString kNoButtons = QStringLiteral("<<no-buttons>>");

// Fills the dialog from separator-delimited lists, shows it modally and
// returns true when the user accepted. Without buttons the captions are "Ok"
// and "Cancel". Texts set here are stored as given (no lock prefix).
bool setup_input_dialog(const QString& separator, const QString& labels, const QString& texts,
                        const QString& title, const QString& comments,
                        const QString& buttons = kNoButtons);
// Shows the dialog modally again with its present data; true when accepted.
bool show_input_dialog_again();

// The row's text or enabled flag and true for a valid index; "" or false and
// false otherwise.
bool input_text(Integer index, QString& text);
bool input_enabled(Integer index, bool& enabled);
// "" for an invalid index.
QString input_label(Integer index);
QString input_comment(Integer index);
Integer input_field_count();
QString input_title();

// Stores a row's text; a text that begins ")", "]" or "}" loses that
// character and makes the row read-only.
void set_input_text(Integer index, const QString& text);
void set_input_comment(Integer index, const QString& text);
// Index 0 (accept) or 1 (cancel); any other index is ignored, or gives "".
void set_input_button(Integer index, const QString& caption);
QString input_button(Integer index);
void cancel_input();
bool input_cancelled();

bool input_index_valid(Integer index, Integer count);

// ---- The dialog's layout, worked out without a window ---------------------------

// What the dialog shows of the module's data.
struct InputFormPlan {
    QString title;
    std::vector<InputField> rows;
    QString accept_caption, cancel_caption; // "OK" and "Cancel" when none is given
    bool accept_enabled = false;            // some row can be edited
    bool has_comments = false;              // the comments are the right-hand column
};
InputFormPlan plan_of(const QString& title, const std::vector<InputField>& rows,
                      const QString& accept_caption, const QString& cancel_caption);
// The plan of the module's present data.
InputFormPlan input_form_plan();

// The columns from the measured texts, in twips: labels and text boxes 1.1
// times the widest of the sample and the labels, comments 1.1 times the
// widest comment, every row 1.2 times the tallest of them all.
struct InputColumns {
    double label_width = 0, input_width = 0, comment_width = 0, row_height = 0;
};
InputColumns input_columns(QSizeF sample, const std::vector<QSizeF>& labels,
                           const std::vector<QSizeF>& comments);
// When the text begins with a lock character, removes it and returns false;
// otherwise true.
bool take_lock_prefix(QString& text);
InputField new_input_field(const QString& label);

} // namespace user_input
