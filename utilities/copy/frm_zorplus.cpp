/*
 * Runs one configuration transfer, to or from the instrument, within a single form_load call while
 * a small window offers a stop button. The path comes from the command line or, if that is empty,
 * from a file dialog. The transfer's result and a stop click are kept as two separate texts, which
 * warning_text joins for the message box and succeeded reads afterwards. The direction is fixed at
 * construction and picks the dialog, the captions and the transfer call.
 */
#include "utilities/copy/frm_zorplus.h"

#include "common/layout.h"
#include "common/tolz_files.h"
#include "common/tolz_time.h"
#include "link/modelzorp.h"
#include "link/zorp_config.h"
#include "platform/env.h"
#include "platform/prompter.h"
#include "platform/twips.h"

#include <QCloseEvent>
#include <QPushButton>

namespace {

namespace tw = platform::twips;

const QString kStopText = QStringLiteral("User interrupted transfer!");
const QString kFilterName = QStringLiteral("Model Zor+ configurations");
const QString kFilterPattern = QStringLiteral("*.zorp");
const QString kStartFolder = QStringLiteral("./");

// The window as it was designed, in twips.
constexpr int kFormWidth = 4215;
constexpr int kFormHeight = 1095;
constexpr int kButtonWidth = 1935;
constexpr int kButtonHeight = 495;

} // namespace

frm_zorplus::frm_zorplus(Direction direction, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      direction_(direction) {
    setObjectName(QStringLiteral("frm_zorplus"));
    setWindowTitle(QStringLiteral("Download Configuration"));
    layout::set_font(this, QStringLiteral("MS Sans Serif"), 8.25f, 0);

    btn_stop = new QPushButton(this);
    btn_stop->setObjectName(QStringLiteral("btn_stop"));
    // Top comes before left and height before width: the button is centred at top (1095 - 495) / 2
    // = 300 and left (4215 - 1935) / 2 = 1140 twips.
    layout::set_bounds(btn_stop, (kFormHeight - kButtonHeight) / 2, (kFormWidth - kButtonWidth) / 2,
                       kButtonHeight, kButtonWidth);
    connect(btn_stop, &QPushButton::clicked, this, &frm_zorplus::btn_stop_Click);

    resize(tw::to_pixels_x(kFormWidth), tw::to_pixels_y(kFormHeight));
    tw::set_fixed_border(this);
    // Centred on the screen.
    move(tw::to_pixels_x((tw::screen_width() - kFormWidth) / 2),
         tw::to_pixels_y((tw::screen_height() - kFormHeight) / 2));
}

frm_zorplus::~frm_zorplus() = default;

void frm_zorplus::form_load() {
    const bool from = direction_ == Direction::FromZor;
    // Cleared first, so that a second load does not report the outcome of an earlier one.
    stop_text_.clear();
    result_text_.clear();
    transferred_ = false;

    path_ = platform::app::command_line();
    if (path_.isEmpty()) {
        QString error;
        path_ = tolz::file_dialog(this, from ? tolz::kOutput : tolz::kInput,
                                  kFilterName + QChar(0) + kFilterPattern + QChar(0), kStartFolder,
                                  QString(), error,
                                  from ? QStringLiteral("Download configuration from Zor+ Series")
                                       : QStringLiteral("Upload file to Zor+ Series"));
    }

    btn_stop->setText(from ? QStringLiteral("Stop Download") : QStringLiteral("Stop Upload"));
    show();
    tolz::pause_ms(0);

    const auto warn = [this] {
        const QString warning = warning_text();
        if (!warning.isEmpty())
            platform::prompter().message_box(
                {warning, QString(), platform::MsgButtons::Ok, platform::MsgIcon::Warning});
    };
    // A file the uploader would refuse needs no instrument: it is reported
    // before any port is opened.
    if (!from && !path_.isEmpty()) result_text_ = modelzorp::check_configuration_file(path_);
    // With an empty path neither branch runs: the window just hides, transferred_ stays false and
    // no message appears.
    if (!result_text_.isEmpty()) {
        hide();
        warn();
    } else if (!path_.isEmpty()) {
        working_ = true;
        // The destructor clears working_ however the block is left, even by an exception;
        // otherwise the window could no longer be closed. It runs after the port is closed, so
        // closing is refused during the warning too.
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{working_};
        modelzorp::connect_instrument();
        setWindowTitle(from ? QStringLiteral("zorp => ") + path_
                            : path_ + QStringLiteral(" => zorp"));
        // A click on Stop is seen while the transfer waits for the
        // instrument: the link lets input through after every exchange.
        result_text_ = from ? modelzorp::download_configuration(path_, true)
                            : modelzorp::upload_configuration(path_, true);
        // Means only that the transfer call returned; whether it went well is told by the two
        // texts.
        transferred_ = true;
        hide();
        warn();
        modelzorp::close_instrument_port();
    }
    hide();
}

void frm_zorplus::closeEvent(QCloseEvent* e) {
    if (working_)
        e->ignore();
    else
        QWidget::closeEvent(e);
}

// Only records the click. The text alone makes succeeded false, even when the transfer returns no
// error.
void frm_zorplus::btn_stop_Click() {
    stop_text_ = kStopText;
}

bool frm_zorplus::succeeded() const {
    return transferred_ && warning_text().isEmpty();
}

// Empty means nothing to report. A stop without an error gives "User interrupted transfer!:", a
// carriage return, then "Configuration file:" and the path.
QString frm_zorplus::warning_text() const {
    if (result_text_.isEmpty() && stop_text_.isEmpty()) return QString();
    return result_text_ + stop_text_ + QStringLiteral(":") + u'\r' +
           QStringLiteral("Configuration file:") + path_;
}
