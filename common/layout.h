#pragma once
// The form layout kit. Windows lay out their controls at run time: a pass
// starts with start_layout, places each further control against one already
// placed, copies or scales sizes, and ends with fit_form. Every position and
// size is in twips, read and written through the helpers below; the spacing
// unit is the layout gap (60 twips).
//
// A control's Left/Top/Width/Height are its position in its parent and its
// size. A form (a top-level widget) has its frame's position and outer size as
// Left/Top/Width/Height and its drawing area as ScaleWidth/ScaleHeight. The
// kit reads back exactly the twips it set as long as the widget's pixels still
// agree with them.
#include "common/types.h"
#include "platform/fonts.h"

#include <QString>
#include <optional>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QWidget;

namespace layout {

// ---- Geometry in twips -----------------------------------------------------------

double left(const QWidget* w);
double top(const QWidget* w);
double width(const QWidget* w);
double height(const QWidget* w);
// The drawing area of a form, or the inside of a control's border.
double scale_width(const QWidget* w);
double scale_height(const QWidget* w);

void set_left(QWidget* w, double twips);
void set_top(QWidget* w, double twips);
void set_width(QWidget* w, double twips);
void set_height(QWidget* w, double twips);

// ---- Layout pass -------------------------------------------------------------------

// The gap of every window, in twips.
inline constexpr Integer kDefaultGap = 60;
// The current gap in twips; 60 before the first pass.
Integer layout_gap();
// Pushes a gap that holds for the rest of the pass; returns it.
Integer push_layout_gap(Integer gap);
// Empties the gap stack and pushes gap (60 when negative); then the control's
// Top := top and Left := left, where exactly -1 stands for one gap.
void start_layout(QWidget* first, Integer gap, int top, int left);

// Keeps the layout pass in progress: a window laid out within the scope
// (a message box, the splash) runs a pass of its own, and the caller's gaps
// come back when the scope ends.
class GapScope {
public:
    GapScope();
    ~GapScope();
    GapScope(const GapScope&) = delete;
    GapScope& operator=(const GapScope&) = delete;

private:
    std::vector<Integer> saved_;
};

// Top and Left; Height only when height > 0 and Width only when width > 0.
void set_bounds(QWidget* w, int top, int left, int height, int width);

// Placement codes, one for each axis.
using HorizontalPlacement = Long;
using VerticalPlacement = Long;
inline constexpr HorizontalPlacement kLeftOf = 12803;        // f gaps between
inline constexpr HorizontalPlacement kLeftsAligned = 12804;  // moved (1 - f) gaps inward
inline constexpr HorizontalPlacement kRightAtCentre = 12805; // right edge at the centre
inline constexpr HorizontalPlacement kCentredAcross = 12806; // centred on the reference
inline constexpr HorizontalPlacement kLeftAtCentre = 12807;  // left edge at the centre
inline constexpr HorizontalPlacement kRightsAligned = 12808; // moved (1 - f) gaps inward
inline constexpr HorizontalPlacement kRightOf = 12809;       // f gaps between
inline constexpr HorizontalPlacement kLeftUnchanged = 12810; // Left stays
inline constexpr VerticalPlacement kAbove = 17564;           // f gaps between
inline constexpr VerticalPlacement kTopsAligned = 17565;     // moved (1 - f) gaps inward
inline constexpr VerticalPlacement kBottomAtCentre = 17566;  // bottom edge at the centre
inline constexpr VerticalPlacement kCentredDown = 17567;     // centred on the reference
inline constexpr VerticalPlacement kTopAtCentre = 17568;     // top edge at the centre
inline constexpr VerticalPlacement kBottomsAligned = 17569;  // moved (1 - f) gaps inward
inline constexpr VerticalPlacement kBelow = 17570;           // f gaps between
inline constexpr VerticalPlacement kTopUnchanged = 17571;    // Top stays

// Sets the control's Top from the vertical code, then its Left from the
// horizontal one; the fractions count gaps. A code outside the tables shows
// "OOPS:JUSTIFTTB=<code>" or "OOPS:JUSTIFTLR=<code>" and puts that edge at
// the reference's.
void place_relative(QWidget* control, const QWidget* reference, HorizontalPlacement h,
                    VerticalPlacement v, double h_fraction, double v_fraction);
void place_left_of(QWidget* control, const QWidget* reference, VerticalPlacement v,
                   double h_fraction);
void place_right_of(QWidget* control, const QWidget* reference, VerticalPlacement v,
                    double h_fraction);
void place_below(QWidget* control, const QWidget* reference, HorizontalPlacement h,
                 double v_fraction);
void place_above(QWidget* control, const QWidget* reference, HorizontalPlacement h,
                 double v_fraction);

// Puts the form's frame at the centre of the screen.
void centre_on_screen(QWidget* form);

// Sizes the form so that one gap is left below and right of the lower and the
// further of the two controls, then lets the window system catch up. A call
// made while one runs (from the resize it causes) returns at once.
void fit_form(QWidget* form, const QWidget* a, const QWidget* b);

// target Height := source Height, then target Width := source Width.
void copy_size(QWidget* target, const QWidget* source);
// As wide (high) as factor sources side by side with the gaps between them.
void scale_width_from(QWidget* target, const QWidget* source, double factor);
void scale_height_from(QWidget* target, const QWidget* source, double factor);
// One gap from the right and bottom edges of the form's drawing area.
void dock_bottom_right(QWidget* control, const QWidget* form);

// ---- Fonts and tooltips ---------------------------------------------------------------

// FontStyleBits; other bits are ignored.
inline constexpr Integer kFontBold = 1;
inline constexpr Integer kFontItalic = 2;
inline constexpr Integer kFontUnderline = 4;

void set_font(QWidget* w, const QString& name, Single size, Integer style_bits);
void set_font(QWidget* w, const platform::fonts::FontSpec& font, Integer style_bits = 0);
// Name, size, bold, italic and underline of the source.
void copy_font(QWidget* target, const QWidget* source);
void set_tool_tip(QWidget* w, const QString& text);

// ---- Control arrays ---------------------------------------------------------------------
// A control array is a vector whose member i is the widget named <name>_i.
// Member 0 is the design member, made with the form; members not loaded are
// nullptr. A new member is a widget of the array's kind with the design
// member's parent, object name pattern, font, position, size, colours and
// enabled state; like the design member it starts hidden.

namespace detail {
void copy_design(const QWidget* design, QWidget* member, int index);
}

// The member, created when it does not exist yet; nullptr for a negative index
// or an array without its design member.
template <class W> W* load_member(std::vector<W*>& array, int index) {
    if (index < 0 || array.empty() || !array[0]) return nullptr;
    const auto i = static_cast<size_t>(index);
    if (i >= array.size()) array.resize(i + 1, nullptr);
    if (!array[i]) {
        W* member = new W(array[0]->parentWidget());
        detail::copy_design(array[0], member, index);
        array[i] = member;
    }
    return array[i];
}

// Creates the member when needed and makes it visible. The form is not used.
template <class W> W* load_show(QWidget* form, std::vector<W*>& array, int index) {
    (void)form;
    W* member = load_member(array, index);
    if (member) member->setVisible(true);
    return member;
}
template <class W> W* load_show_label(QWidget* form, std::vector<W*>& array, int index) {
    return load_show(form, array, index);
}
template <class W> W* load_show_text_box(QWidget* form, std::vector<W*>& array, int index) {
    return load_show(form, array, index);
}
template <class W> W* load_show_check_box(QWidget* form, std::vector<W*>& array, int index) {
    return load_show(form, array, index);
}
template <class W> W* load_show_button(QWidget* form, std::vector<W*>& array, int index) {
    return load_show(form, array, index);
}
template <class W> W* load_show_picture_box(QWidget* form, std::vector<W*>& array, int index) {
    return load_show(form, array, index);
}
template <class W> W* load_show_list_box(QWidget* form, std::vector<W*>& array, int index) {
    return load_show(form, array, index);
}
template <class W> W* load_show_shape(QWidget* form, std::vector<W*>& array, int index) {
    return load_show(form, array, index);
}

// ---- Check boxes as flags ----------------------------------------------------------------
// Value 0 is clear, 1 ticked, 2 grey (Qt::PartiallyChecked). Readers count any
// non-zero value as on; writers store 1 for any non-zero flag.

void set_check_int(QCheckBox* box, Integer flag);
void set_check_long(QCheckBox* box, Long flag);
bool check_is_on(const QCheckBox* box);
Integer check_bit(const QCheckBox* box);
Long check_value_if(const QCheckBox* box, Long value);

// ---- Colours, drawing and measuring ----------------------------------------------------------

Long color_or_default(Long colour, Long default_colour);

// The back colour of a command button as a BGR Long, kept in every style;
// nothing gives the system's button face again.
void set_back_color(QAbstractButton* button, std::optional<Long> bgr);
std::optional<Long> back_color(const QAbstractButton* button);

// Drawing on a form or picture box is kept in memory and repainted by itself.
// Its coordinates are twips from the drawing area's top left corner unless a
// scale is set: (x1, y1) is then the top left corner and (x2, y2) the bottom
// right one (so (0, 1)-(1, 0) runs 0 to 1 left to right and bottom to top).
void set_drawing_scale(QWidget* w, double x1, double y1, double x2, double y2);
// A filled rectangle from (x1, y1) to (x2, y2); colour -1 is the box's text colour.
void fill_box(QWidget* box, double x1, double y1, double x2, double y2, Long colour);
// Four lines round the rectangle, width pixels wide (to the nearest whole
// number); colour -1 is the form's text colour.
void draw_frame(QWidget* form, double x1, double y1, double x2, double y2, Long colour,
                double width);

// Height and width of a text in the form's font with the control's bold, name,
// weight and size; the form's font is left as it was.
void measure_text_in_font(const QWidget* form, const QWidget* control, const QString& text,
                          double& height, double& width);
// The text's width (widest line) and height (all lines) in the form's font, in twips.
double text_width_of(const QWidget* form, const QString& text);
double text_height_of(const QWidget* form, const QString& text);

} // namespace layout
