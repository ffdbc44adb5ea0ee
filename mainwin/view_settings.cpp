/*
 * Converts channel graph settings between their stored text and the view state, and derives menu
 * states and axis captions from that state. Stored text goes through parse_channel_settings, which
 * falls back on the channel's defaults, and then apply_settings; settings_of and
 * format_channel_settings lead the other way. The functions keep no changing state of their own,
 * and apply_settings alone alters a view.
 */
#include "mainwin/view_settings.h"

#include "common/names.h"
#include "common/tolz_text.h"
#include "platform/twips.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace mainwin::view {

namespace {

using platform::twips::rgb;

constexpr std::array<Long, kPaletteSize> kPalette = {
    rgb(0, 0, 0),       rgb(0, 0, 128),   rgb(0, 128, 0),   rgb(0, 128, 128),
    rgb(128, 0, 0),     rgb(128, 0, 128), rgb(128, 128, 0), rgb(192, 192, 192),
    rgb(128, 128, 128), rgb(0, 0, 255),   rgb(0, 255, 0),   rgb(0, 255, 255),
    rgb(255, 0, 0),     rgb(255, 0, 255), rgb(255, 255, 0), rgb(255, 255, 255),
};

// Channel colour indexes of the defaults: cyan, magenta, green.
constexpr Integer kDefaultChannelColour[3] = {11, 13, 10};

Integer clamped_index(double x) {
    // Clamping while the value is still a double keeps a huge number from overflowing the cast;
    // 2.5 gives 2 and 99 gives 15.
    return static_cast<Integer>(std::clamp(tolz::round_half_even(x), 0.0, 15.0));
}

std::optional<double> number(const QString& field) {
    return tolz::to_double_dot(field.trimmed());
}

std::optional<Single> single_limit(const QString& field) {
    const auto x = number(field);
    // The range is checked before the cast because a double beyond the range of Single has no
    // defined conversion.
    if (!x || !std::isfinite(*x) || std::fabs(*x) > std::numeric_limits<Single>::max())
        return std::nullopt;
    return static_cast<Single>(*x);
}

} // namespace

Long palette_colour(Integer index) {
    // The remainder of a negative number is negative in C++, so 16 is added before the second
    // modulo: -1 gives 15 and 17 gives 1.
    return kPalette[static_cast<size_t>(((index % kPaletteSize) + kPaletteSize) % kPaletteSize)];
}

QString channel_key(const QString& id, Integer channel) {
    return id + QStringLiteral("-CHANNEL") + QString::number(channel);
}

ChannelGraphSettings default_channel_settings(Integer channel) {
    ChannelGraphSettings s;
    // A channel outside 1 to 3 takes the colour of the nearest one, so the array index stays
    // within 0 to 2.
    s.channel_colour = kDefaultChannelColour[std::clamp<Integer>(channel, 1, 3) - 1];
    return s;
}

QString default_channel_text(Integer channel) {
    return format_channel_settings(default_channel_settings(channel));
}

ChannelGraphSettings parse_channel_settings(const QString& text, Integer channel) {
    const ChannelGraphSettings d = default_channel_settings(channel);
    const QStringList f = text.split(u',');
    if (f.size() != 6) return d;
    // Starting from the defaults lets each unreadable field keep its own: for channel 1,
    // "99,x,-5,5,0,1" gives colour 15, text colour 0, limits -5 and 5, not plotted but displayed.
    ChannelGraphSettings s = d;
    if (const auto x = number(f[0])) s.channel_colour = clamped_index(*x);
    if (const auto x = number(f[1])) s.text_colour = clamped_index(*x);
    if (const auto x = single_limit(f[2])) s.lower = *x;
    if (const auto x = single_limit(f[3])) s.upper = *x;
    if (const auto x = number(f[4])) s.plot = *x != 0;
    if (const auto x = number(f[5])) s.display = *x != 0;
    return s;
}

QString format_channel_settings(const ChannelGraphSettings& s) {
    const QChar c = u',';
    return QString::number(s.channel_colour) + c + QString::number(s.text_colour) + c +
           tolz::single_text(s.lower) + c + tolz::single_text(s.upper) + c +
           QString::number(s.plot ? 1 : 0) + c + QString::number(s.display ? 1 : 0);
}

ChannelGraphSettings settings_of(const ChannelView& c) {
    // The values are matched by position, so this order must follow the fields of
    // ChannelGraphSettings; swapped flags would still compile.
    return {c.channel_colour, c.text_colour, c.lower, c.upper, c.plot, c.display};
}

// Leaves span and trace_colour as they were, although they depend on the limits and the colour
// index set here.
void apply_settings(ChannelView& c, const ChannelGraphSettings& s) {
    c.channel_colour = s.channel_colour;
    c.text_colour = s.text_colour;
    c.lower = s.lower;
    c.upper = s.upper;
    c.plot = s.plot;
    c.display = s.display;
}

const std::array<DisplayedDataType, kDisplayedTypes>& displayed_data_types() {
    // The row order is part of the contract, since ViewState::displayed_type holds a row number.
    static const std::array<DisplayedDataType, kDisplayedTypes> table = {{
        {QStringLiteral("EC0"), QStringLiteral("Current")},
        {QStringLiteral("DX0"), QStringLiteral("Max")},
        {QStringLiteral("DN0"), QStringLiteral("Min")},
        {QStringLiteral("DS0"), QStringLiteral("Spread")},
        {QStringLiteral("DH0"), QStringLiteral("Held")},
        {QStringLiteral("DT0"), QStringLiteral("Tare")},
    }};
    return table;
}

QString displayed_type_entry(int index) {
    if (index < 0 || index >= kDisplayedTypes) return QString();
    return displayed_data_types()[static_cast<size_t>(index)].caption +
           QStringLiteral(" Data is Displayed");
}

ViewMenuState view_menu_state(const ViewState& v) {
    ViewMenuState m;
    const bool time = v.time_axis();
    m.checked[0] = time;
    int plotted = 0;
    for (int i = 0; i < 3; ++i)
        plotted += v.channels[static_cast<size_t>(i)].plot ? 1 : 0;
    for (int n = 1; n <= 3; ++n) {
        const ChannelView& c = v.channels[static_cast<size_t>(n - 1)];
        const bool is_x = !time && v.x_axis_channel == n - 1;
        m.checked[static_cast<size_t>(n)] = is_x;
        m.checked[static_cast<size_t>(4 + n)] = c.plot;
        m.checked[static_cast<size_t>(8 + n)] = c.display;
        bool plot_item = true;
        // With channel 1 on the X axis and all three plotted, channels 2 and 3 can both be
        // switched off. Once channel 2 is off, plotted is 2, so channel 3 is locked on and only
        // channel 2 can be switched.
        if (!time) plot_item = !is_x && (plotted == 3 || !c.plot);
        m.enabled[static_cast<size_t>(4 + n)] = plot_item;
        // The count includes this channel, so two plotted channels leave one for the Y axis when
        // this one becomes X.
        m.enabled[static_cast<size_t>(n)] = plotted >= 2 && c.plot;
    }
    m.checked[13] = v.show_grid;
    return m;
}

AxisCaptions axis_captions(const ViewState& v) {
    AxisCaptions a;
    a.x_bold = !v.time_axis();
    for (int n = 1; n <= 3; ++n) {
        const ChannelView& c = v.channels[static_cast<size_t>(n - 1)];
        const QString caption = QStringLiteral("CH") + QString::number(n) + u':' + c.unit;
        // The X channel is captioned even when its plot flag is off, and it never appears among
        // the Y captions.
        if (!v.time_axis() && v.x_axis_channel == n - 1)
            a.x = caption;
        else if (c.plot)
            a.y += caption + names::kCrLf;
    }
    return a;
}

} // namespace mainwin::view
