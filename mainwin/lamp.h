#pragma once
// A lamp of the main window: a square of solid colour with a thin black
// border, as the status lamps of the channels and the logic I/O
// indicators are drawn. It repaints only when its colour changes, and a
// click on it is reported.
#include "common/types.h"

#include <QWidget>
#include <optional>

namespace mainwin {

class Lamp : public QWidget {
    Q_OBJECT
public:
    explicit Lamp(QWidget* parent = nullptr);

    // BGR; nullopt is the system's window colour. False (and nothing
    // repainted) when the lamp already has it.
    bool set_fill_color(std::optional<Long> bgr);
    std::optional<Long> fill_color() const { return fill_; }
    // Times the colour changed: a steady display keeps it still.
    int changes() const { return changes_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    std::optional<Long> fill_;
    bool painted_once_ = false;
    int changes_ = 0;
};

} // namespace mainwin
