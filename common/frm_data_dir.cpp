/*
 * Shows the "Save Options" dialog and writes its values back through data_dir. The constructor
 * creates the controls without positions, connects them, loads the stored values and then lays
 * everything out in two columns under a description. The chosen folder and base name are held
 * together in data_path_, which the directory button changes and OK splits again. Nothing reaches
 * the store before OK, which first checks the rate and the folder. The description's width follows
 * the path, and the columns follow the description, so a new path leads to a new layout.
 */
#include "common/frm_data_dir.h"
#include "common/names.h"

#include "common/data_dir.h"
#include "common/layout.h"
#include "common/tolz_files.h"
#include "common/tolz_text.h"
#include "common/tolz_time.h"
#include "platform/prompter.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace {
namespace tw = platform::twips;

const QString kQuote = QStringLiteral("\"");

// A check box whose caption wraps onto further lines within its width, as
// the captions of this dialog need.
class WrappingCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // Lets the style draw the box without a caption and then draws the caption itself, wrapped, in
    // the area the style reserves for it.
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        const QString caption = opt.text;
        opt.text.clear();
        p.drawControl(QStyle::CE_CheckBox, opt);
        // The caption goes back into the option before the style is asked for the contents area,
        // so that the style sees the complete check box.
        opt.text = caption;
        const QRect area = style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, this);
        QString shown = caption;
        // Removes the mnemonic marks as a button caption would: "&&" is parked as a private-use
        // character, single "&" are dropped, and the parked one comes back as "&". "A && &B" is
        // thus drawn as "A & B".
        shown.replace(QStringLiteral("&&"), QString(QChar(0xE000)));
        shown.remove(u'&');
        shown.replace(QChar(0xE000), u'&');
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::WindowText));
        p.drawText(area.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                   shown);
    }
    // Makes the whole widget clickable, so that a click on any wrapped line of the caption counts.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

QCheckBox* make_check_box(QWidget* parent, const char* name, double w, double h) {
    auto* box = new WrappingCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    layout::set_width(box, w);
    layout::set_height(box, h);
    return box;
}

// Sets a name and a size but no position; form_resize places the controls later.
template <class W> W* make(QWidget* parent, const char* name, double w, double h) {
    auto* c = new W(parent);
    c->setObjectName(QString::fromLatin1(name));
    layout::set_width(c, w);
    layout::set_height(c, h);
    return c;
}

} // namespace

frm_data_dir::frm_data_dir(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_data_dir"));
    setWindowTitle(QStringLiteral("Save Options"));
    layout::set_font(this, platform::fonts::kFormFont);

    lb_desc = make<QLabel>(this, "lb_desc", 6855, 1215);
    lb_desc->setWordWrap(true);
    lb_desc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lb_desc->setTextFormat(Qt::PlainText);
    btn_fn = make<QPushButton>(this, "btn_fn", 3255, 615);
    btn_fn->setText(QStringLiteral("Change Save Directory"));
    // With auto-default off on all three buttons, Enter in the save rate field does not press one
    // of them.
    btn_fn->setAutoDefault(false);
    lb_save_rate = make<QLabel>(this, "lb_save_rate", 2655, 315);
    lb_save_rate->setAlignment(Qt::AlignCenter);
    lb_save_rate->setText(QStringLiteral("Save Rate (Sec/Sample)"));
    txt_save_rate = make<QLineEdit>(this, "txt_save_rate", 2655, 360);
    cb_specify = make_check_box(this, "cb_specify", 2655, 375);
    cb_specify->setText(QStringLiteral("Specify File Name"));
    cb_event_save = make_check_box(this, "cb_event_save", 2655, 1155);
    cb_logic_io = make_check_box(this, "cb_logic_io", 2655, 735);
    btn_cancel = make<QPushButton>(this, "btn_cancel", 1335, 495);
    btn_cancel->setText(QStringLiteral("Cancel"));
    btn_cancel->setAutoDefault(false);
    btn_exit = make<QPushButton>(this, "btn_exit", 1155, 495);
    btn_exit->setText(QStringLiteral("O&K"));
    btn_exit->setAutoDefault(false);

    connect(btn_fn, &QPushButton::clicked, this, &frm_data_dir::btn_fn_click);
    // A value set in code runs the same rule as a click.
    connect(cb_event_save, &QCheckBox::toggled, this, &frm_data_dir::cb_event_save_click);
    connect(cb_logic_io, &QCheckBox::toggled, this, &frm_data_dir::cb_logic_io_click);
    connect(btn_exit, &QPushButton::clicked, this, &frm_data_dir::btn_exit_click);
    connect(btn_cancel, &QPushButton::clicked, this, &frm_data_dir::btn_cancel_click);

    form_load();
    tw::set_fixed_border(this);
    // Set only after form_load, because show_save_description and resizeEvent lay the form out
    // once this is true. The explicit form_resize that follows makes the first layout.
    loaded_ = true;
    form_resize();
    layout::centre_on_screen(this);
}

void frm_data_dir::form_load() {
    txt_save_rate->setText(tolz::single_text(data_dir::dtdr_save_rate()));

    // The toggled signals are already connected, so ticking a box here also runs its handler. A
    // stored false needs no call, since the box starts unticked.
    if (data_dir::dtdr_event_save()) cb_event_save->setChecked(true);
    cb_event_save->setText(QStringLiteral("Event Save (1 slice when ") + kQuote +
                           QStringLiteral("Save") + kQuote + QStringLiteral(" is pressed)"));
    if (data_dir::dtdr_specify_file_name()) cb_specify->setChecked(true);
    if (data_dir::dtdr_logic_io_save()) cb_logic_io->setChecked(true);
    cb_logic_io->setText(QStringLiteral("Save data when IM2 is on ") +
                         QStringLiteral("(new file on rising edge)"));

    // Holds the folder and the base name without number or ending, such as "/data/run";
    // btn_exit_click takes the two apart again.
    data_path_ = data_dir::dtdr_data_dir() + u'/' + data_dir::dtdr_basename();

    const bool event_save = cb_event_save->isChecked();
    txt_save_rate->setEnabled(!event_save);
    layout::set_tool_tip(txt_save_rate, QStringLiteral("Seconds per sample ") +
                                            QStringLiteral("(0 means as fast as possible)"));
    cb_event_save->setEnabled(true);
    cb_logic_io->setEnabled(true);
    btn_fn->setEnabled(true);
    cb_specify->setEnabled(!event_save);

    // Visibility comes from the flags last given to dtdr_options_dialog. A hidden control still
    // holds its loaded value, and OK writes it back unchanged.
    lb_save_rate->setVisible(data_dir::dtdr_show_save_rate());
    txt_save_rate->setVisible(data_dir::dtdr_show_save_rate());
    cb_specify->setVisible(data_dir::dtdr_show_specify());
    cb_event_save->setVisible(data_dir::dtdr_show_event_save());
    cb_logic_io->setVisible(data_dir::dtdr_show_logic_io());
    btn_fn->setVisible(true);
    lb_desc->setVisible(true);
    btn_cancel->setVisible(true);
    btn_exit->setVisible(true);

    // Comes last because the text needs data_path_ and the label is sized to fit it.
    show_save_description();
}

void frm_data_dir::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (loaded_) form_resize();
}

// Arranges two equal columns below the description. Sizes are set first, because each control is
// then placed against one that already has its position and size.
void frm_data_dir::form_resize() {
    const Integer g = layout::layout_gap();
    layout::start_layout(lb_desc, -1, -1, -1);
    // Two columns and the gap between them fill the description's width: with a gap of 105, a
    // width of 6855 gives (6855 - 105) / 2 = 3375 for each.
    const double w = (layout::width(lb_desc) - g) / 2;
    for (QWidget* c : {static_cast<QWidget*>(btn_fn), static_cast<QWidget*>(lb_save_rate),
                       static_cast<QWidget*>(txt_save_rate), static_cast<QWidget*>(cb_specify),
                       static_cast<QWidget*>(cb_event_save), static_cast<QWidget*>(cb_logic_io)})
        layout::set_width(c, w);
    // The captions of these two boxes wrap, so they get twice the height of the one-line box.
    layout::set_height(cb_event_save, 2 * layout::height(cb_specify));
    layout::set_height(cb_logic_io, 2 * layout::height(cb_specify));
    // Cancel and OK share the left column in the same way: 3375 with a gap of 105 gives 1635 for
    // each.
    layout::set_width(btn_cancel, (w - g) / 2);
    layout::set_width(btn_exit, (w - g) / 2);

    layout::place_below(btn_fn, lb_desc, layout::kLeftsAligned, 1);
    layout::place_below(lb_save_rate, btn_fn, layout::kLeftsAligned, 1);
    layout::place_below(txt_save_rate, lb_save_rate, layout::kLeftsAligned, 1);
    layout::place_right_of(cb_specify, btn_fn, layout::kTopsAligned, 1);
    layout::place_below(cb_event_save, cb_specify, layout::kLeftsAligned, 1);
    layout::place_below(cb_logic_io, cb_event_save, layout::kLeftsAligned, 1);
    layout::place_below(btn_cancel, txt_save_rate, layout::kLeftsAligned, 1);
    layout::place_right_of(btn_exit, btn_cancel, layout::kTopsAligned, 1);
    layout::fit_form(this, lb_desc, cb_logic_io);
}

// Event save excludes the other choices: while it is ticked, the rate, the file name option and
// the logic option are disabled, and the file name tick is removed. After unticking, the file name
// option comes back only if the logic option is off.
void frm_data_dir::cb_event_save_click() {
    const bool event_save = cb_event_save->isChecked();
    txt_save_rate->setEnabled(!event_save);
    cb_specify->setEnabled(!(cb_logic_io->isChecked() || event_save));
    cb_logic_io->setEnabled(!event_save);
    if (event_save) cb_specify->setChecked(false);
}

// Ticking the logic option disables the file name option but leaves its tick alone; the tick is
// removed here only when event save is on as well.
void frm_data_dir::cb_logic_io_click() {
    const bool event_save = cb_event_save->isChecked();
    txt_save_rate->setEnabled(!event_save);
    cb_specify->setEnabled(!(cb_logic_io->isChecked() || event_save));
    if (event_save) cb_specify->setChecked(false);
}

void frm_data_dir::show_save_description() {
    lb_desc->setText(QStringLiteral("Data will be saved in a *.csv") +
                     QStringLiteral(" format in a file named like: ") + names::kCrLf +
                     QStringLiteral("   ") + data_path_ + QStringLiteral(".0000.csv") +
                     names::kCrLf + QStringLiteral("These files can be easily imported into ") +
                     QStringLiteral("most spreadsheet programs for further analysis."));
    // The path cannot wrap: the description is as wide as its path line
    // needs (within the screen) and as high as its wrapped text.
    const QFontMetrics fm(lb_desc->font());
    // Counts the label's margin and frame on both sides, plus 4 pixels to spare.
    const int margin = 2 * lb_desc->margin() + 2 * lb_desc->frameWidth() + 4;
    const double path_line = tw::from_pixels_x(
        fm.horizontalAdvance(QStringLiteral("   ") + data_path_ + QStringLiteral(".0000.csv")) +
        margin);
    const double widest = tw::screen_width() - 8 * layout::layout_gap();
    // The width is at least 6855 and otherwise follows the path, up to the screen width less eight
    // gaps. A path line of 5000 gives 6855, and one of 9000 gives 9000 where the screen allows it.
    // The lower bound wins on a very narrow screen.
    layout::set_width(lb_desc, std::max(6855.0, std::min(path_line, widest)));
    // The height of wrapped text depends on the width, so the width has to be set first.
    // heightForWidth works in pixels, hence the conversion there and back.
    const int px_width = tw::to_pixels_x(layout::width(lb_desc));
    layout::set_height(lb_desc,
                       std::max(1215.0, tw::from_pixels_y(lb_desc->heightForWidth(px_width))));
    // The column widths derive from the label's width, so they have to be worked out again.
    if (loaded_) form_resize();
}

// Changes data_path_ and the description but stores nothing; the new path is saved when OK is
// pressed. The save dialog serves to pick a folder and a base name together.
void frm_data_dir::btn_fn_click() {
    platform::FileDialogRequest req;
    req.kind = platform::FileDialogRequest::Kind::Save;
    req.path_must_exist = true;
    req.title = QStringLiteral("Save data in file ") + data_path_ + QStringLiteral(".000.cvs");
    req.initial_dir = data_dir::dtdr_data_dir();
    req.initial_name = data_dir::dtdr_data_dir() + u'/' + data_dir::dtdr_basename();
    // Cancel leaves the initial file name as the dialog's answer.
    const QString chosen = platform::prompter().file_dialog(req).value_or(req.initial_name);
    // The choice is checked itself, so that a directory can replace an
    // unwritable one.
    if (check_save_options(chosen).isEmpty()) data_path_ = chosen;
    show_save_description();
}

// Returns the message for the first check that fails, or an empty string when the values can be
// saved. The order is rate numeric, rate not negative, folder writable.
QString frm_data_dir::check_save_options(const QString& path) const {
    const QString rate = txt_save_rate->text();
    if (!tolz::is_numeric(rate)) return QStringLiteral("Save Rate must be numeric");
    // A rate of 0 passes, as it means as fast as possible; -1 is refused.
    if (tolz::to_double(rate).value_or(0) < 0) return QStringLiteral("Save Rate must be positive");
    // The last part of the path is the base name, so "/data/run" has "/data" tested.
    const QString dir = tolz::dir_part(path);
    if (!tolz::dir_is_writable(dir))
        return QStringLiteral("Unable to write to directory ") + kQuote + dir + kQuote +
               names::kCrLf + QStringLiteral("Choose another directory");
    return QString();
}

void frm_data_dir::btn_exit_click() {
    // Checked again here because the rate may have been edited, or the folder may have changed,
    // since the path was chosen. A failure keeps the dialog open with its entries.
    const QString failure = check_save_options(data_path_);
    if (!failure.isEmpty()) {
        platform::prompter().message_box(
            {failure, QString(), platform::MsgButtons::Ok, platform::MsgIcon::Critical});
        return;
    }
    // A variable of its own, because dtdr_save_options writes the application name into it when it
    // is empty.
    QString basename = tolz::file_part(data_path_);
    data_dir::dtdr_save_options(tolz::dir_part(data_path_), txt_save_rate->text(),
                                cb_event_save->isChecked(), cb_specify->isChecked(),
                                cb_logic_io->isChecked(), basename);
    tolz::pause_ms(0);
    // Reached only after the options are stored, so a caller that sees Accepted can read the new
    // values from data_dir.
    accept();
}

void frm_data_dir::btn_cancel_click() {
    reject();
}
