#pragma once
// A label of the bus monitor's window that reports clicks and, where
// enabled, can be dragged onto another such label (the instrument names,
// which reorder the instruments).
#include <QLabel>
#include <QPoint>

class BusLabel : public QLabel {
    Q_OBJECT
public:
    explicit BusLabel(QWidget* parent = nullptr);

    // The label's index in its control array.
    int index = 0;
    // Dragging starts from this label and other labels of the kind take drops.
    void set_draggable(bool on);

    static constexpr char kMimeType[] = "application/x-vrk-busmon-label";

signals:
    void clicked(int index);
    // A label with this index of the same kind was dropped here.
    void dropped(int source_index, int target_index);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    bool draggable_ = false;
    bool pressed_ = false;
    QPoint press_pos_;
};
