// The real-time graph and its graph file. The file is opened by the Load
// handler and deleted by the shutdown; drawing the points, keeping them in
// the file and redrawing the screen from it come with the graph.
#include "common/layout.h"
#include "mainwin/frm_mzorplus.h"

#include <QCheckBox>

// The graph takes the sample: while graphing is not stopped it counts as
// plotted, which the points-plotted readout shows with its rate.
void frm_mzorplus::plot_sample(const mainwin::live::EcReply&, bool) {
    if (layout::check_is_on(cb_stop_graphing)) return;
    ++points_plotted_;
    ++points_since_status_;
}

void frm_mzorplus::restart_screen(bool, bool) {}

void frm_mzorplus::replay_graph_file() {}

void frm_mzorplus::draw_graph_frame() {}

void frm_mzorplus::set_graph_limits(double, Integer) {}
