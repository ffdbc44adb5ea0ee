/*
 * Lays out and runs a modal dialog whose rows come from the user_input module. Each show or resize
 * event runs form_resize, which fetches a fresh plan and passes it through five steps in a fixed
 * order: make the rows, size row 0, place the rows, place the buttons, fit the window. Row 0
 * exists from the constructor on and is the pattern for font, alignment and size of the later
 * rows. The accept path writes the texts of enabled boxes back to the module before closing, while
 * the cancel path tells the module to cancel. An event filter on the text boxes adds arrow and
 * Enter handling.
 */
#include "link/frm_user_input.h"

#include "common/layout.h"
#include "common/numz.h"
#include "link/user_input.h"
#include "platform/twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace {

const QString kBoldFace = QString::fromLatin1(platform::fonts::kFormFont.face);
constexpr Single kBoldSize = 13.5f;
constexpr Single kFormSize = 8.25f;
// Measured in the title font, this gives input_columns a reference text size that does not depend
// on the rows' own texts.
const QString kSample = QStringLiteral("j234567890");
constexpr double kSizeTolerance = 10; // twips

} // namespace

frm_user_input::frm_user_input(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_user_input"));
    setWindowTitle(QStringLiteral("Identifiers"));
    platform::twips::set_fixed_border(this);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    layout::set_font(this, kBoldFace, kFormSize, 0);

    // Row 0 is made hidden and without text or position. It must exist before the first layout,
    // because the layout steps read lb_title[0], txt_input[0] and lb_uicomment[0] even for a plan
    // without rows.
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("lb_title_0"));
    title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout::set_font(title, kBoldFace, kBoldSize, layout::kFontBold);
    title->hide();
    lb_title.push_back(title);

    auto* text = new QLineEdit(this);
    text->setObjectName(QStringLiteral("txt_input_0"));
    layout::set_font(text, kBoldFace, kBoldSize, layout::kFontBold);
    text->hide();
    txt_input.push_back(text);

    auto* comment = new QLabel(this);
    comment->setObjectName(QStringLiteral("lb_uicomment_0"));
    comment->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    comment->hide();
    lb_uicomment.push_back(comment);

    btn_exit = new QPushButton(QStringLiteral("OK"), this);
    btn_exit->setObjectName(QStringLiteral("btn_exit"));
    btn_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    for (QPushButton* b : {btn_exit, btn_cancel}) {
        layout::set_font(b, kBoldFace, kBoldSize, layout::kFontBold);
        // An auto-default button would let QDialog press it when Enter is typed elsewhere in the
        // dialog. Enter in a row goes through txt_input_KeyDown instead.
        b->setAutoDefault(false);
        layout::set_width(b, 1455);
        layout::set_height(b, 495);
    }
    connect(btn_exit, &QPushButton::clicked, this, &frm_user_input::btn_exit_Click);
    connect(btn_cancel, &QPushButton::clicked, this, &frm_user_input::btn_cancel_Click);
}

frm_user_input::~frm_user_input() = default;

void frm_user_input::show_modal() {
    exec();
}

void frm_user_input::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    form_resize();
}

void frm_user_input::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    form_resize();
}

void frm_user_input::form_resize() {
    // fit_window changes the window's size, which can send another resizeEvent while this layout
    // is still running. The flag turns that nested call into a no-op.
    if (laying_out_) return;
    laying_out_ = true;
    // The destructor clears the flag on every way out of the function, so an early return added
    // later cannot block all further layouts.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{laying_out_};

    // The steps depend on each other: load_rows makes the controls that the others index,
    // size_columns sets the row 0 sizes that place_rows copies, and fit_window reads the final
    // positions of the last row and the accept button.
    const user_input::InputFormPlan plan = user_input::input_form_plan();
    setWindowTitle(plan.title);
    load_rows(plan);
    size_columns(plan);
    place_rows(plan);
    place_buttons(plan);
    fit_window(plan);
}

void frm_user_input::load_rows(const user_input::InputFormPlan& plan) {
    for (int i = 0; i < static_cast<int>(plan.rows.size()); ++i) {
        // The kit copies font, geometry and colours; the alignment is the form's.
        if (QLabel* title = layout::load_show_label(this, lb_title, i))
            title->setAlignment(lb_title[0]->alignment());
        if (QLabel* comment = layout::load_show_label(this, lb_uicomment, i))
            comment->setAlignment(lb_uicomment[0]->alignment());
        QLineEdit* box = layout::load_show_text_box(this, txt_input, i);
        // Layouts run repeatedly, so the property marks a box that already has the filter. A box
        // without the filter would get neither the arrow and Enter keys nor the selection on
        // focus.
        if (box && box->property("vrk_row_filter").isNull()) {
            box->installEventFilter(this);
            box->setProperty("vrk_row_filter", true);
        }
    }
    btn_exit->setText(plan.accept_caption);
    btn_cancel->setText(plan.cancel_caption);
}

void frm_user_input::size_columns(const user_input::InputFormPlan& plan) {
    // measure_text_in_font fills the height before the width, while QSizeF takes the width first,
    // hence the swapped order.
    const auto measured = [this](const QWidget* control, const QString& text) {
        double h = 0, w = 0;
        layout::measure_text_in_font(this, control, text, h, w);
        return QSizeF(w, h);
    };
    std::vector<QSizeF> labels, comments;
    for (const user_input::InputField& f : plan.rows) {
        labels.push_back(measured(lb_title[0], f.label));
        // Empty comments are left out, so this list can be shorter than the labels and its indexes
        // do not match the row numbers.
        if (!f.comment.isEmpty()) comments.push_back(measured(lb_uicomment[0], f.comment));
    }
    const user_input::InputColumns c =
        user_input::input_columns(measured(lb_title[0], kSample), labels, comments);
    // Only row 0 gets the computed sizes here. place_rows copies them to the other rows, so a size
    // set directly on a later row is lost at the next layout.
    layout::set_width(lb_title[0], c.label_width);
    layout::set_width(txt_input[0], c.input_width);
    layout::set_width(lb_uicomment[0], c.comment_width);
    for (QWidget* m : {static_cast<QWidget*>(lb_title[0]), static_cast<QWidget*>(txt_input[0]),
                       static_cast<QWidget*>(lb_uicomment[0])})
        layout::set_height(m, c.row_height);
    lb_uicomment[0]->setAutoFillBackground(true);
    lb_uicomment[0]->setBackgroundRole(QPalette::Window);
}

void frm_user_input::place_rows(const user_input::InputFormPlan& plan) {
    // Row 0 is the anchor. Each later label hangs below the one before it, and within a row the
    // box is placed from the label and the comment from the box, so the order inside the loop
    // matters.
    layout::start_layout(lb_title[0], -1, -1, -1);
    for (size_t u = 0; u < plan.rows.size(); ++u) {
        const user_input::InputField& f = plan.rows[u];
        if (u > 0) {
            layout::place_below(lb_title[u], lb_title[u - 1], layout::kLeftsAligned, 1);
            layout::copy_size(lb_title[u], lb_title[0]);
        }
        lb_title[u]->setText(f.label);

        layout::place_right_of(txt_input[u], lb_title[u], layout::kTopsAligned, 1);
        if (u > 0) layout::copy_size(txt_input[u], txt_input[0]);
        // The rows take their texts once: a later resize never overwrites typing.
        if (!rows_filled_) txt_input[u]->setText(f.text);
        // Unlike the box's text, the enabled state is taken from the plan at every layout, as are
        // the label and the comment.
        txt_input[u]->setEnabled(f.enabled);

        layout::place_right_of(lb_uicomment[u], txt_input[u], layout::kTopsAligned, 1);
        if (u > 0) layout::copy_size(lb_uicomment[u], lb_uicomment[0]);
        lb_uicomment[u]->setText(f.comment);
    }
    rows_filled_ = true;
}

void frm_user_input::place_buttons(const user_input::InputFormPlan& plan) {
    // With three rows the buttons hang below box 2. With none the index falls back to 0, the box
    // made by the constructor, which also avoids the wrap-around of 0 - 1 in an unsigned type.
    const size_t last = plan.rows.empty() ? 0 : plan.rows.size() - 1;
    layout::place_below(btn_exit, txt_input[last], layout::kRightsAligned, 1);
    layout::place_left_of(btn_cancel, btn_exit, layout::kTopsAligned, 1);
    // Tab order: the rows, then Cancel, then the accept button.
    QWidget* previous = nullptr;
    // Links each box to the one before it. The first pass has no predecessor, and with no rows at
    // all only the two buttons are linked.
    for (size_t u = 0; u < plan.rows.size(); ++u) {
        QWidget* box = txt_input[u];
        if (previous) QWidget::setTabOrder(previous, box);
        previous = box;
    }
    if (previous) QWidget::setTabOrder(previous, btn_cancel);
    QWidget::setTabOrder(btn_cancel, btn_exit);
    btn_exit->setEnabled(plan.accept_enabled);
}

void frm_user_input::fit_window(const user_input::InputFormPlan& plan) {
    const size_t last = plan.rows.empty() ? 0 : plan.rows.size() - 1;
    // A maximized or minimized window keeps the size its state gives it.
    if (windowState() == Qt::WindowNoState) {
        const Integer g = layout::layout_gap();
        const QWidget* right_column =
            plan.has_comments ? static_cast<QWidget*>(lb_uicomment[last]) : txt_input[last];
        const double right = layout::left(right_column) + layout::width(right_column);
        const double bottom = layout::top(btn_exit) + layout::height(btn_exit);
        // Outer size minus inner size is the frame, to which the content's far edge and one gap
        // are added. For example, an outer width of 6000, an inner width of 5900, a right edge of
        // 4000 and a gap of 100 give 100 + 100 + 4000 = 4200.
        const double new_width = layout::width(this) - layout::scale_width(this) + g + right;
        const double new_height = layout::height(this) - layout::scale_height(this) + g + bottom;
        // Differences within the tolerance are ignored, so that rounding between twips and pixels
        // does not cause another resize. At 96 dpi one pixel is 15 twips.
        if (!numz::is_within(layout::width(this), new_width, kSizeTolerance))
            layout::set_width(this, new_width);
        if (!numz::is_within(layout::height(this), new_height, kSizeTolerance))
            layout::set_height(this, new_height);
    }
    // Centring waits until the window is visible and happens once, so a later layout does not pull
    // back a window that the user has moved.
    if (!centred_ && isVisible()) {
        centred_ = true;
        layout::centre_on_screen(this);
    }
}

void frm_user_input::btn_exit_Click() {
    // The fields end at the first empty label. A disabled box is skipped, which leaves the
    // module's value for that field as it was. The texts are stored before done() lets exec()
    // return, so the caller of show_modal finds them in place.
    for (int i = 0; !user_input::input_label(i).isEmpty(); ++i) {
        const auto u = static_cast<size_t>(i);
        if (u < txt_input.size() && txt_input[u] && txt_input[u]->isEnabled())
            user_input::set_input_text(i, txt_input[u]->text());
    }
    done(QDialog::Accepted);
}

void frm_user_input::btn_cancel_Click() {
    user_input::cancel_input();
    done(QDialog::Rejected);
}

// Esc and the window's close button.
void frm_user_input::reject() {
    // Ends through done() rather than QDialog::reject(), so that the module hears of the
    // cancellation however the dialog is dismissed.
    btn_cancel_Click();
}

int frm_user_input::row_of(const QObject* o) const {
    for (size_t i = 0; i < txt_input.size(); ++i)
        if (txt_input[i] == o) return static_cast<int>(i);
    // Marks an object that is not a row's text box; eventFilter then leaves its events to the base
    // class.
    return -1;
}

bool frm_user_input::eventFilter(QObject* watched, QEvent* e) {
    const int row = row_of(watched);
    if (row >= 0) {
        if (e->type() == QEvent::FocusIn) {
            txt_input_GotFocus(row);
        } else if (e->type() == QEvent::KeyPress) {
            // Returning true consumes the key, so neither the line edit nor the dialog acts on it
            // as well. Focus events are only observed and still reach the box.
            if (txt_input_KeyDown(row, static_cast<QKeyEvent*>(e)->key())) return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void frm_user_input::txt_input_GotFocus(int index) {
    // After the focus event, so that a mouse click does not undo the selection.
    QLineEdit* box = txt_input[static_cast<size_t>(index)];
    // Naming the box as context object drops the pending call if the box is destroyed before the
    // timer fires.
    QTimer::singleShot(0, box, [box] { box->selectAll(); });
}

// Returns true when the key was used up. Disabled rows are skipped: with rows 0 to 2 and row 1
// disabled, Down in row 0 goes to row 2, and Down there goes to Cancel. Up in row 0 finds no
// earlier row and goes to the accept button.
bool frm_user_input::txt_input_KeyDown(int index, int key) {
    const int count = user_input::input_field_count();
    const auto usable = [this](int i) {
        return txt_input[static_cast<size_t>(i)] && txt_input[static_cast<size_t>(i)]->isEnabled();
    };
    switch (key) {
    case Qt::Key_Down:
        // Bounded by both the module's field count and the boxes that exist, since the two can
        // differ between layouts.
        for (int i = index + 1; i < count && i < static_cast<int>(txt_input.size()); ++i)
            if (usable(i)) {
                txt_input[static_cast<size_t>(i)]->setFocus();
                return true;
            }
        btn_cancel->setFocus();
        return true;
    case Qt::Key_Up:
        for (int i = std::min(index, static_cast<int>(txt_input.size())) - 1; i >= 0; --i)
            if (usable(i)) {
                txt_input[static_cast<size_t>(i)]->setFocus();
                return true;
            }
        btn_exit->setFocus();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        btn_exit_Click();
        return true;
    default:
        return false;
    }
}
