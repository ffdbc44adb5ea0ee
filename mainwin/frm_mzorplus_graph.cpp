// The real-time graph and its graph file. The graph is a picture kept off
// screen (mainwin/graph_picture.h): the plotting step draws each sample into
// it and a paint only copies it. The graph file holds the points of the
// present sweep, so the picture can be drawn again from it after a new
// size, new limits, colours or view, never from inside a paint.
#include "common/layout.h"
#include "common/passwordzorplus.h"
#include "common/tolz_files.h"
#include "common/tolz_settings.h"
#include "common/tolz_text.h"
#include "common/tolz_time.h"
#include "link/modelzorp.h"
#include "link/szor.h"
#include "mainwin/control_colors.h"
#include "mainwin/frm_mzorplus.h"
#include "mainwin/graph_picture.h"
#include "mainwin/recording_files.h"
#include "mainwin/view_settings.h"
#include "platform/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace graph = mainwin::graph;
namespace paint = mainwin::paint;
namespace recording = mainwin::recording;

namespace {

// The erase bar, the sweep cursor and the saved-sample mark.
constexpr Long kCursor = 0x0000FF;
constexpr Long kSavedMark = 0x00FF00;
// The graph is drawn with a pen one pixel wide.
constexpr int kPenWidth = 1;
// A replay lets the window system have its turn every this many lines.
constexpr int kReplayYieldLines = 100;

// The modifier keys as a shift state: Shift 1, Ctrl 2, Alt 4.
int shift_state(Qt::KeyboardModifiers m) {
    // The values add up and callers compare the whole sum, so Ctrl with Shift gives 3 and matches
    // neither the Ctrl case (2) nor the Shift case (1); all three keys give 7.
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

graph::Button button_of(Qt::MouseButton b) {
    if (b == Qt::LeftButton) return graph::Button::Left;
    if (b == Qt::RightButton) return graph::Button::Right;
    return graph::Button::Other;
}

// Mouse presses on controls that have no signal for them.
class PressFilter : public QObject {
public:
    using Handler = std::function<void(QObject*, QMouseEvent*)>;
    PressFilter(QObject* parent, Handler h) : QObject(parent), handler_(std::move(h)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // The handler sees the press first, and the base class then lets the event go on to the
        // control. The second press of a double click arrives as another event type and is not
        // reported.
        if (e->type() == QEvent::MouseButtonPress) handler_(watched, static_cast<QMouseEvent*>(e));
        return QObject::eventFilter(watched, e);
    }

private:
    Handler handler_;
};

} // namespace

// ---- Controls -----------------------------------------------------------------------------------

void frm_mzorplus::connect_graph_controls() {
    // The ticks object doubles as the mark that the connections are made. A second run would
    // install a second filter, and one press would then step a colour twice.
    if (graph_ticks_) return;
    graph_ticks_ = new mainwin::GraphTicks(client);
    // The click only leaves a request; restart_screen acts on it and takes it down.
    connect(btn_clrscrn, &QPushButton::clicked, this, [this] { sweep_.clear_request = true; });
    // A state set by the program counts as a click, as the settings load it.
    connect(cb_single_screen, &QCheckBox::toggled, this, [this] { single_screen_changed(); });
    // toggled fires on a change only, so the caption is matched to the present state once by hand.
    single_screen_changed();
    auto* presses = new PressFilter(this, [this](QObject* watched, QMouseEvent* e) {
        if (watched == pic) {
            graph_mouse_down(e->button(), e->modifiers(), pic->position_at(e->position()));
            return;
        }
        // Labels count from 0 and channels from 1, so lb_data[0] reports channel 1. The bound of 3
        // keeps the number within view_.channels.
        for (size_t i = 0; i < lb_data.size() && i < 3; ++i)
            if (watched == lb_data[i])
                value_label_mouse_down(static_cast<Integer>(i + 1), e->button(), e->modifiers());
    });
    // Labels must exist by now: one added later gets no filter, because further calls return at
    // the top.
    pic->installEventFilter(presses);
    for (QLabel* l : lb_data)
        l->installEventFilter(presses);
}

void frm_mzorplus::single_screen_changed() {
    const bool on = layout::check_is_on(cb_single_screen);
    btn_clrscrn->setText(on ? QStringLiteral("Start S&can") : QStringLiteral("&Clear Screen"));
    tolz::save_int_setting(szor::port_settings_app(), mainwin::view::kSection,
                           mainwin::view::kSingleScreenKey, on ? 1 : 0);
}

// A back colour set on the picture itself wins; the palette entry is used only when there is none.
Long frm_mzorplus::graph_back_color() const {
    return paint::back_color(pic).value_or(mainwin::view::palette_colour(view_.graph_colour));
}

// ---- The plotting step --------------------------------------------------------------------------

void frm_mzorplus::plot_sample(const mainwin::live::EcReply& sample, bool saved) {
    // Noted even while graphing is stopped, because restart_screen copies it into sweep_.started.
    sweep_.counter_read = true;
    if (layout::check_is_on(cb_stop_graphing)) return;
    const bool time_axis = view_.time_axis();
    const bool no_erase = layout::check_is_on(cb_no_erase);
    const graph::Restart r = graph::restart_decision(sweep_, time_axis, tick_counter_,
                                                     layout::check_is_on(cb_single_screen));
    if (r == graph::Restart::SingleScreenEnd) return;
    if (r != graph::Restart::None) restart_screen(graph::honours_clear(r, no_erase), true);

    // Read after the possible restart, which puts sweep_.x back to 0. Read earlier, the new
    // sweep's time would be measured against the old sweep's last position.
    const double x_prev = sweep_.x;
    if (time_axis) {
        // The erase bar below starts one column past the last point, so it never reaches the
        // column at 0.
        wipe_first_column(x_prev);
        const double e = graph::sweep_seconds(tick_counter_, sweep_.start_ticks,
                                              static_cast<double>(modelzorp::tick_rate()));
        if (graph::advances(e, x_prev, sweep_.x_step)) {
            sweep_.x = e;
            // One pen width ahead of the last point and of the new one.
            const int from = pic->column_of(x_prev) + kPenWidth;
            // If the last point is in column 40 and the new one in 43, columns 41 to 44 are wiped
            // and the cursor goes to 44. The next advance starts its wipe at 44 and so removes
            // that cursor.
            const int to = pic->column_of(sweep_.x) + kPenWidth;
            if (!no_erase || !sweep_.erase_remembered)
                pic->fill_columns(from, to, graph_back_color());
            if (!no_erase) pic->draw_column(to, kCursor);
            // With "Don't erase" just switched on, this is still false from the advance before, so
            // the bar is filled once more and the last cursor goes. After that the old traces
            // stay.
            sweep_.erase_remembered = no_erase;
        }
    } else {
        // On a channel axis an unreadable X value drops the whole sample: nothing is drawn,
        // written or counted.
        const auto v = tolz::to_double(sample.values[static_cast<size_t>(view_.x_axis_channel)]);
        if (!v) return;
        sweep_.x = *v;
    }
    // Drawn before the traces so that they lie on top. It covers the lowest hundredth of the
    // graph, as 1 is the bottom. The graph file does not record it, so a replay does not bring it
    // back.
    if (saved) pic->draw_line(sweep_.x, 1, sweep_.x, 0.99, kSavedMark);
    draw_channels(sample.values, x_prev, sweep_.x, points_plotted_ == 0);
    pic->flush();

    // Tested with the count before this point is added. A point whose row is not kept is still on
    // the picture, but a replay will lack it.
    if (graph_file_number_ != 0 && graph::keeps_graph_row(txt_time->text(), points_plotted_))
        recording::print_retrying(graph_file_number_,
                                  graph::graph_row_text({tick_counter_, sample.values}));
    ++points_plotted_;
    ++points_since_status_;
}

// The exact test against 0 works because a new sweep and a replay both set sweep_.x to a literal
// 0. It does not look at "Don't erase".
void frm_mzorplus::wipe_first_column(double x_prev) {
    if (view_.time_axis() && x_prev == 0) pic->fill_box(0, 0, 0, 1, graph_back_color());
}

void frm_mzorplus::draw_channels(const std::array<QString, 3>& fields, double x_prev, double x,
                                 bool first_point) {
    // Shared by live plotting and replay. A channel's current value is updated even if it is not
    // plotted or serves as the X axis; a channel with span 0 is passed over entirely.
    for (size_t i = 0; i < 3; ++i) {
        mainwin::ChannelView& c = view_.channels[i];
        if (c.span == 0) continue;
        Single v = 0;
        // An empty answer means the text was read into v. After an unreadable value last_plotted_y
        // stays, so the next line starts from the height of the last good one.
        if (!tolz::check_single_text(fields[i], v, tolz::kAnySign, QString()).isEmpty()) continue;
        c.current_value = v;
        if (static_cast<int>(i) == view_.x_axis_channel || !c.plot) continue;
        const Single y = graph::value_y(c.upper, v, c.span);
        if (view_.dots != 0)
            pic->fill_box(x - sweep_.pixel_width, y, x, y, c.trace_colour);
        else if (!first_point)
            pic->draw_line(x_prev, c.last_plotted_y, x, y, c.trace_colour);
        // Kept in dots mode too, so a change to lines in mid-sweep has a height to start from.
        c.last_plotted_y = y;
    }
}

// ---- Sweeps
// ---------------------------------------------------------------------------------------

void frm_mzorplus::restart_screen(bool honour_clear, bool new_start) {
    // With new_start a sweep begins at the present tick and the graph file is started afresh.
    // Without it the start is kept, the scale is worked out again and the picture is redrawn from
    // the file.
    const double sps = view_.seconds_per_screen;
    const QDateTime now = QDateTime::currentDateTime();
    if (new_start) {
        sweep_.start_ticks = tick_counter_;
        sweep_.started = sweep_.counter_read;
        sweep_started_at_ = now;
    }
    sweep_.end_ticks =
        graph::end_ticks_of(sweep_.start_ticks, sps, static_cast<double>(modelzorp::tick_rate()));
    // Must come before set_scale and before sweep_.x is reset: it wipes from the old position
    // onward in the old scale. What lies to the left is left for the erase bar.
    if (!layout::check_is_on(cb_no_erase))
        pic->fill_box(sweep_.x, 0, sweep_.x + sps, 1, graph_back_color());
    // An X channel that is no longer present gives way to the time axis. This is settled before
    // the time labels and the scale, which both depend on it.
    if (!view_.time_axis() && !view_.channels[static_cast<size_t>(view_.x_axis_channel)].present)
        view_.x_axis_channel = -1;

    if (view_.time_axis()) {
        // A redraw that keeps the sweep keeps its start; only the end moves
        // with the seconds per screen.
        const QDateTime begin = sweep_started_at_.isValid() ? sweep_started_at_ : now;
        paint::set_caption(lb_graph_time_beg, tolz::date_time_stamp(begin, QStringLiteral("T")));
        paint::set_caption(lb_graph_time_end,
                           tolz::date_time_stamp(begin.addMSecs(static_cast<qint64>(sps * 1000)),
                                                 QStringLiteral("T")));
        lb_graph_time_beg->show();
        lb_graph_time_end->show();
    } else {
        lb_graph_time_beg->hide();
        lb_graph_time_end->hide();
    }
    // 1 falls on the last pixel row.
    const double pixel_height = 1.0 / std::max(1, pic->rows() - 1);
    // With 401 rows pixel_height is 1/400 = 0.0025 and the height 1.0025, which is 0.0025 a row,
    // so y = 1 lands on row 400. The max keeps a picture of one row from dividing by 0.
    if (view_.time_axis()) {
        pic->set_scale(0, sps, 0, 1 + pixel_height);
    } else {
        const mainwin::ChannelView& xc = view_.channels[static_cast<size_t>(view_.x_axis_channel)];
        // A span of 0 is replaced by 1, as the pixel width and the step are derived from this
        // width.
        pic->set_scale(xc.lower, xc.span != 0 ? xc.span : 1, 0, 1 + pixel_height);
    }
    // If the clear is not honoured now, the request stays for a later restart. In single-screen
    // mode it is used up without a new frame.
    if (honour_clear) {
        if (sweep_.clear_request && !layout::check_is_on(cb_single_screen)) draw_graph_frame();
        sweep_.clear_request = false;
    }
    sweep_.pixel_width = pic->scale_width() / pic->columns();
    sweep_.pixel_height = pixel_height;
    // Taken from the scale just set: 60 seconds over 600 columns gives a step of 0.1 s.
    sweep_.x_step = kPenWidth * sweep_.pixel_width;
    if (!new_start) {
        replay_graph_file();
        return;
    }

    // Remembered in guard so that the gate is restored exactly when it was closed here, and left
    // alone during a poll.
    const bool guard = !poll_running_;
    if (guard) set_graphing_gate(mainwin::GraphingGate::kSaveAndClose);
    // Without a graph file (Cancel at its prompt) the graph goes on live only.
    if (graph_file_number_ != 0) {
        recording::close_quietly(graph_file_number_, QStringLiteral("GRAPH FILE"));
        graph_file_number_ =
            recording::open_retrying(graph_file_path_, tolz::kOutput, tolz::AtEnd::Delete);
    }
    // A replay under way reads the file afresh.
    if (sweep_.replay_counter > 0) ++sweep_.replay_counter;
    sweep_.x = 0;
    points_plotted_ = 0;
    if (guard) set_graphing_gate(mainwin::GraphingGate::kRestore);
    pic->flush();
}

// The old file is closed before it is deleted. The sweep's start is not touched here; only the
// point count is, so the next sample draws no line back to the old trace.
void frm_mzorplus::replace_graph_file(const QString& path) {
    recording::close_quietly(graph_file_number_, QStringLiteral("GRAPH FILE"));
    graph_file_number_ = 0;
    if (!graph_file_path_.isEmpty() && QFileInfo::exists(graph_file_path_)) {
        try {
            tolz::delete_file(graph_file_path_);
        } catch (const tolz::FileError&) {
            // The old sweep is of no use any more.
        }
    }
    graph_file_path_ = path;
    graph_file_number_ = recording::open_retrying(path, tolz::kOutput, tolz::AtEnd::Delete);
    points_plotted_ = 0;
}

// ---- Replay -------------------------------------------------------------------------------------

void frm_mzorplus::request_replay() {
    // Several requests before the event loop runs become one replay. The timer tests the flag
    // again because a direct call to replay_graph_file may have done the work already.
    if (replay_pending_) return;
    replay_pending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (replay_pending_) replay_graph_file();
    });
}

// Closes the graph file, reads it from the top through draw_channels and reopens it for appending.
// The counter is 0 when idle and 1 while running; a nested call only raises it to 2 and returns,
// which the running replay notices.
void frm_mzorplus::replay_graph_file() {
    // A replay already running further up (the window system re-entered
    // through its yield) starts over at its next check.
    if (++sweep_.replay_counter != 1) return;
    replay_pending_ = false;
    // The counter must go back to 0 here too, or each later call would take itself for a nested
    // one and return.
    if (graph_file_number_ == 0) {
        // No graph file: the picture stays as it was drawn live.
        sweep_.replay_counter = 0;
        return;
    }
    // The counter is 1 by now, so drawing the frame does not ask for yet another replay.
    draw_graph_frame();
    set_graphing_gate(mainwin::GraphingGate::kSaveAndClose);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const double rate = static_cast<double>(modelzorp::tick_rate());
    for (bool again = true; again && graph_file_number_ != 0;) {
        again = false;
        recording::close_quietly(graph_file_number_, QStringLiteral("GRAPH FILE"));
        graph_file_number_ =
            recording::open_retrying(graph_file_path_, tolz::kInput, tolz::AtEnd::Delete);
        // The replay moves the live position itself and leaves it at the last row drawn, where
        // plotting goes on.
        sweep_.x = 0;
        bool first = true;
        long lines = 0;
        try {
            while (graph_file_number_ != 0 && !tolz::at_end(graph_file_number_)) {
                const auto row = graph::parse_graph_row(tolz::read_line(graph_file_number_));
                if (row) {
                    const double x_prev = sweep_.x;
                    bool drawn = true;
                    if (view_.time_axis()) {
                        // Samples within one step share a position, as they did live.
                        const double e = graph::sweep_seconds(row->ticks, sweep_.start_ticks, rate);
                        if (graph::advances(e, x_prev, sweep_.x_step)) sweep_.x = e;
                        wipe_first_column(x_prev);
                    } else {
                        const auto v =
                            tolz::to_double(row->values[static_cast<size_t>(view_.x_axis_channel)]);
                        if (v)
                            sweep_.x = *v;
                        else
                            drawn = false;
                    }
                    // first stays true until a row is really drawn, so skipped rows at the top
                    // cause no line from the sweep's start.
                    if (drawn) {
                        draw_channels(row->values, x_prev, sweep_.x, first);
                        first = false;
                    }
                }
                // Rows 1 to 99 go straight on; at 100, 200 and so on the picture is shown and
                // events run, during which a replay or restart may be asked for.
                if (++lines % kReplayYieldLines != 0) continue;
                pic->flush();
                tolz::pause_ms(-1);
                // Set to 1, not 0, because this replay is still running. However many requests
                // came in, one fresh pass answers them.
                if (sweep_.replay_counter != 1) {
                    // Asked again meanwhile: start over, on a fresh frame.
                    sweep_.replay_counter = 1;
                    draw_graph_frame();
                    again = true;
                    break;
                }
            }
        } catch (const tolz::FileError& e) {
            // A read error ends the pass: the rows drawn so far stay, and the file is still
            // reopened below.
            tolz::debug_trace(QStringLiteral("GRAPH FILE REPLAY: ") + e.description, false);
        }
    }
    recording::close_quietly(graph_file_number_, QStringLiteral("GRAPH FILE"));
    // Append keeps the rows just read and puts new samples after them. A number of 0 means that
    // opening for reading gave no file, and the graph goes on without one.
    graph_file_number_ =
        graph_file_number_ != 0
            ? recording::open_retrying(graph_file_path_, tolz::kAppend, tolz::AtEnd::Delete)
            : 0;
    QApplication::restoreOverrideCursor();
    sweep_.replay_counter = 0;
    set_graphing_gate(mainwin::GraphingGate::kRestore);
    pic->flush();
}

// ---- Frame
// ----------------------------------------------------------------------------------------

void frm_mzorplus::draw_graph_frame() {
    pic->clear(graph_back_color());
    // The grid is for a channel axis only. Its lines stand at each tenth: from 0 with width 10, at
    // 1 to 9. Each dash is as long as the gap after it, 50 dashes down and 100 across.
    if (!view_.time_axis() && view_.show_grid) {
        const double left = pic->scale_left(), width = pic->scale_width();
        const double top = pic->scale_top(), height = pic->scale_height();
        for (int g = 1; g <= 9; ++g) {
            const double x = left + g * width / 10;
            for (int d = 0; d < 50; ++d) {
                const double y = top + d * 2 * height / 100;
                pic->draw_inverted_line(x, y, x, y + height / 100);
            }
            const double y = top + g * height / 10;
            for (int d = 0; d < 100; ++d) {
                const double x0 = left + d * width / 100;
                pic->draw_inverted_line(x0, y, x0 + width / 200, y);
            }
        }
    }
    // Null until connect_graph_controls has run.
    if (graph_ticks_)
        graph_ticks_->surround(pic, platform::twips::to_pixels_x(layout::layout_gap()));
    pic->flush();
    // Drawn anew from the graph file once the present work is done.
    if (sweep_.replay_counter == 0) request_replay();
}

// ---- Graphing limits ----------------------------------------------------------------------------

void frm_mzorplus::set_graph_limits(double factor, Integer mode) {
    fill_flag_ = true;
    for (Integer n = 1; n <= 3; ++n) {
        const size_t i = static_cast<size_t>(n - 1);
        mainwin::ChannelView& c = view_.channels[i];
        std::optional<double> shown;
        if (mode == 1) shown = tolz::to_double(lb_data[i]->text());
        double full_scale = 0;
        // Only a factor of 0 or less asks the instrument for its full scale, once per channel; no
        // readable answer counts as 0.
        if (factor <= 0)
            full_scale = tolz::to_double_dot(
                             modelzorp::query_text(QStringLiteral("FS") + QString::number(n), 0.2))
                             .value_or(0);
        const graph::Limits l =
            graph::graph_limits(c.upper, c.lower, factor, mode, shown, full_scale);
        c.upper = l.upper;
        c.lower = l.lower;
        // Must follow each change of the limits, since draw_channels and the X scale work from the
        // span.
        c.span = c.upper - c.lower;
        txt_graph_limits[i]->setText(tolz::single_text(c.upper));
        // Boxes 0 to 2 hold the upper limits and 3 to 5 the lower ones, so channel 2 uses boxes 1
        // and 4.
        txt_graph_limits[i + 3]->setText(tolz::single_text(c.lower));
    }
    fill_flag_ = false;
    // A new sweep, not a redraw: the points taken under the old limits leave the graph file.
    restart_screen(true, true);
    save_channel_graph_settings();
}

// ---- Gestures
// -------------------------------------------------------------------------------------

void frm_mzorplus::graph_mouse_down(Qt::MouseButton button, Qt::KeyboardModifiers mods,
                                    QPointF at) {
    switch (shift_state(mods)) {
    case 2: // Ctrl: the graph's back colour
        view_.graph_colour = graph::step_colour(view_.graph_colour, button_of(button));
        apply_graph_colors();
        break;
    case 1: // Shift: no readout
        paint::set_caption(lb_mouse_data, QString());
        break;
    case 0:
        paint::set_caption(lb_mouse_data, graph::mouse_readout(view_, at.x(), at.y()));
        break;
    default:
        break;
    }
}

void frm_mzorplus::value_label_mouse_down(Integer n, Qt::MouseButton button,
                                          Qt::KeyboardModifiers mods) {
    set_graphing_gate(mainwin::GraphingGate::kSaveAndClose);
    const int state = shift_state(mods);
    // Only all three modifiers with the right button lead here; with another button 7 matches no
    // colour case either.
    if (state == 7 && button == Qt::RightButton) {
        passwordzorplus::enter_tech_mode(true);
        apply_graph_colors();
    } else {
        mainwin::ChannelView& c = view_.channels[static_cast<size_t>(n - 1)];
        if (state == 2) {
            c.channel_colour = graph::step_colour(c.channel_colour, button_of(button));
            apply_graph_colors();
        } else if (state == 4) {
            c.text_colour = graph::step_colour(c.text_colour, button_of(button));
            apply_graph_colors();
        }
        // An empty selection is -1 and leaves the stored type as it was.
        if (cmb_displayed_type->currentIndex() >= 0)
            view_.displayed_type = static_cast<Integer>(cmb_displayed_type->currentIndex());
    }
    // Runs for every press, even one that changed no colour.
    tolz::save_int_setting(szor::port_settings_app(), mainwin::view::kSection,
                           mainwin::view::kDataTypeKey, view_.displayed_type);
    set_graphing_gate(mainwin::GraphingGate::kRestore);
}
